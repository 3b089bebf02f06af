#pragma once

#include "sheet/read_error.hpp"
#include "sheet/zip_archive.hpp"

#include <cstdint>
#include <string_view>

namespace vorlane::sheet {

// The namespaces the readers look for; a URI is told apart once, where it
// is declared, so that matching an element costs no string comparison.
enum class XmlNs : uint8_t {
    None,          // no namespace declared for it: taken as the one expected
    Other,         // a namespace the readers do not read
    Spreadsheet,   // the spreadsheet main namespace, transitional or strict
    Relationships, // package relationships
};

// An element's name: its namespace and its name without the prefix.
struct XmlName {
    XmlNs ns;
    std::string_view local;

    bool is(XmlNs space, std::string_view name) const {
        return (ns == space || ns == XmlNs::None) && local == name;
    }
    bool sheet(std::string_view name) const { return is(XmlNs::Spreadsheet, name); }
};

// Element events of one XML part.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(const XmlName &name, const char **attributes) = 0;
    virtual void end(const XmlName &name) = 0;
    virtual void text(std::string_view) {}
    // True once the handler will take no more: parsing ends as too large.
    virtual bool full() const { return false; }
};

// A name without its namespace prefix.
std::string_view localName(const char *name);

// The value of the attribute with this local name, or nullptr.
const char *attribute(const char **attributes, std::string_view name);

// Parses a zip entry as it inflates, without holding the whole part.
Status parseXmlPart(const ZipArchive &zip, const std::string &path, InflateBudget &budget,
                    XmlHandler &handler);

} // namespace vorlane::sheet
