#pragma once

#include "sheet/read_error.hpp"
#include "sheet/zip_archive.hpp"

#include <string_view>

namespace vorlane::sheet {

// Element events of one XML part, with names stripped of their namespace
// prefix ("x:c" and "c" alike).
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(std::string_view name, const char **attributes) = 0;
    virtual void end(std::string_view name) = 0;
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
