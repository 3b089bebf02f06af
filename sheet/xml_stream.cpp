#include "sheet/xml_stream.hpp"

#include <expat.h>

#include <memory>

namespace vorlane::sheet {

namespace {

constexpr int kChunk = 1 << 16;

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using ParserPtr = std::unique_ptr<XML_ParserStruct, ParserFree>;

void XMLCALL onStart(void *data, const XML_Char *name, const XML_Char **attributes) {
    static_cast<XmlHandler *>(data)->start(localName(name), attributes);
}

void XMLCALL onEnd(void *data, const XML_Char *name) {
    static_cast<XmlHandler *>(data)->end(localName(name));
}

void XMLCALL onText(void *data, const XML_Char *text, int length) {
    static_cast<XmlHandler *>(data)->text(std::string_view(text, static_cast<size_t>(length)));
}

} // namespace

// In one pass over the name.
std::string_view localName(const char *name) {
    const char *local = name;
    const char *end = name;
    for (; *end; ++end)
        if (*end == ':')
            local = end + 1;
    return std::string_view(local, static_cast<size_t>(end - local));
}

const char *attribute(const char **attributes, std::string_view name) {
    for (; attributes[0]; attributes += 2)
        if (localName(attributes[0]) == name)
            return attributes[1];
    return nullptr;
}

Status parseXmlPart(const ZipArchive &zip, const std::string &path, InflateBudget &budget,
                    XmlHandler &handler) {
    const auto index = zip.locate(path);
    if (!index)
        return ReadError::Corrupt;
    ParserPtr parser(XML_ParserCreate(nullptr));
    if (!parser)
        return ReadError::CannotOpen;
    XML_SetUserData(parser.get(), &handler);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onText);
    auto entry = zip.openEntry(*index, budget);
    if (!entry)
        return entry.error();
    // Inflated straight into the parser's own buffer.
    for (;;) {
        void *buffer = XML_GetBuffer(parser.get(), kChunk);
        if (!buffer)
            return ReadError::TooLarge;
        const auto n = entry->read(static_cast<char *>(buffer), kChunk);
        if (!n)
            return n.error();
        if (XML_ParseBuffer(parser.get(), static_cast<int>(*n), *n == 0) == XML_STATUS_ERROR)
            return ReadError::Corrupt;
        if (handler.full())
            return ReadError::TooLarge;
        if (*n == 0)
            return ok();
    }
}

} // namespace vorlane::sheet
