/*
 * Drives expat over one zip entry as it inflates and turns its element events into calls on an
 * XmlHandler keyed by XmlName. The parser is made without namespace processing, so Scope tracks
 * xmlns declarations itself, classifying each URI once where it is declared and resolving prefixed
 * and unprefixed names against the bindings in scope. parseXmlPart feeds the parser in fixed
 * chunks and asks the handler's full() after each one.
 */
#include "sheet/xml_stream.hpp"

#include <expat.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vorlane::sheet {

namespace {

// 64 KiB asked of the parser for each read.
constexpr int kChunk = 1 << 16;

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using ParserPtr = std::unique_ptr<XML_ParserStruct, ParserFree>;

// Both spellings of the spreadsheet namespace map to one value, so handlers match either with a
// single comparison.
XmlNs classify(std::string_view uri) {
    if (uri == "http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
        uri == "http://purl.oclc.org/ooxml/spreadsheetml/main")
        return XmlNs::Spreadsheet;
    if (uri == "http://schemas.openxmlformats.org/package/2006/relationships")
        return XmlNs::Relationships;
    return XmlNs::Other;
}

// The prefixes in scope, each with its namespace already classified.
class Scope {
public:
    explicit Scope(XmlHandler &handler) : handler_(handler) {}

    void start(const char *name, const char **attributes) {
        // Raised before declarations are bound, so an element's own xmlns attributes bind at its
        // depth and apply to its own name.
        ++depth_;
        bool declared = false;
        for (const char **a = attributes; a[0]; a += 2) {
            const char *key = a[0];
            // Accepts "xmlns" and "xmlns:p" only; the leading 'x' test rejects most attributes
            // before strncmp, and the key[5] test skips names such as "xmlnsx".
            if (key[0] != 'x' || std::strncmp(key, "xmlns", 5) != 0 ||
                (key[5] != '\0' && key[5] != ':'))
                continue;
            bindings_.push_back({key[5] ? key + 6 : "", classify(a[1]), depth_});
            declared = true;
        }
        if (declared)
            findDefault();
        handler_.start(resolve(name), attributes);
    }

    void end(const char *name) {
        // The handler sees the end before this element's bindings are popped, so the name resolves
        // as it did at the start.
        handler_.end(resolve(name));
        bool undeclared = false;
        // Bindings are stacked in document order, so this element's own are the ones on top
        // carrying its depth.
        while (!bindings_.empty() && bindings_.back().depth == depth_) {
            bindings_.pop_back();
            undeclared = true;
        }
        if (undeclared)
            findDefault();
        --depth_;
    }

    XmlHandler &handler() { return handler_; }

private:
    struct Binding {
        std::string prefix; // "" for the default namespace
        XmlNs ns;
        size_t depth; // of the element that declared it
    };

    // Only where a namespace is declared or goes out of scope, so that an
    // element without a prefix, the common case, finds its own at once.
    void findDefault() {
        default_ = XmlNs::None;
        for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
            if (it->prefix.empty()) {
                default_ = it->ns;
                break;
            }
    }

    XmlName resolve(const char *name) const {
        const std::string_view local = localName(name);
        // localName returns the whole name when there is no colon, so equal pointers mean an
        // unprefixed name.
        if (local.data() == name)
            return {default_, local};
        const std::string_view prefix(name, static_cast<size_t>(local.data() - name - 1));
        // Searched newest first, so an inner declaration of a prefix hides an outer one; an
        // undeclared prefix gives None, which XmlName::is accepts as any namespace.
        for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
            if (it->prefix == prefix)
                return {it->ns, local};
        return {XmlNs::None, local};
    }

    XmlHandler &handler_;
    std::vector<Binding> bindings_;
    XmlNs default_ = XmlNs::None;
    size_t depth_ = 0;
};

void XMLCALL onStart(void *data, const XML_Char *name, const XML_Char **attributes) {
    static_cast<Scope *>(data)->start(name, attributes);
}

void XMLCALL onEnd(void *data, const XML_Char *name) {
    static_cast<Scope *>(data)->end(name);
}

void XMLCALL onText(void *data, const XML_Char *text, int length) {
    static_cast<Scope *>(data)->handler().text(std::string_view(text, static_cast<size_t>(length)));
}

} // namespace

// In one pass over the name.
std::string_view localName(const char *name) {
    // Keeps what follows the last colon; a name without one is returned whole.
    const char *local = name;
    const char *end = name;
    for (; *end; ++end)
        if (*end == ':')
            local = end + 1;
    return std::string_view(local, static_cast<size_t>(end - local));
}

const char *attribute(const char **attributes, std::string_view name) {
    // Attributes are expat's name/value pairs ending in a null name; prefixes are ignored and the
    // first local-name match wins.
    for (; attributes[0]; attributes += 2)
        if (localName(attributes[0]) == name)
            return attributes[1];
    return nullptr;
}

Status parseXmlPart(const ZipArchive &zip, const std::string &path, InflateBudget &budget,
                    XmlHandler &handler) {
    const auto index = zip.locate(path);
    // A path missing from the archive counts as corrupt data.
    if (!index)
        return ReadError::Corrupt;
    ParserPtr parser(XML_ParserCreate(nullptr));
    if (!parser)
        return ReadError::CannotOpen;
    Scope scope(handler);
    XML_SetUserData(parser.get(), &scope);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onText);
    auto entry = zip.openEntry(*index, budget);
    if (!entry)
        return entry.error();
    // Inflated straight into the parser's own buffer.
    for (;;) {
        // Inflating into the parser's own buffer spares a second copy of every chunk.
        void *buffer = XML_GetBuffer(parser.get(), kChunk);
        if (!buffer)
            return ReadError::TooLarge;
        const auto n = entry->read(static_cast<char *>(buffer), kChunk);
        if (!n)
            return n.error();
        // A read of 0 marks the final call, so expat reports a truncated document as an error.
        if (XML_ParseBuffer(parser.get(), static_cast<int>(*n), *n == 0) == XML_STATUS_ERROR)
            return ReadError::Corrupt;
        // Checked once per chunk, so a handler may take up to a chunk's worth of events past its
        // limit before parsing stops.
        if (handler.full())
            return ReadError::TooLarge;
        if (*n == 0)
            return ok();
    }
}

} // namespace vorlane::sheet
