#include "xml_stream.hpp"

#include <expat.h>

#include <cstring>
#include <memory>

namespace vorlane::sheet {

namespace {

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using ParserPtr = std::unique_ptr<XML_ParserStruct, ParserFree>;

std::string_view localName(const char *name) {
    const char *colon = std::strchr(name, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(name);
}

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
    auto status = zip.read(*index, budget, [&](std::string_view chunk) -> Status {
        if (XML_Parse(parser.get(), chunk.data(), static_cast<int>(chunk.size()), XML_FALSE) ==
            XML_STATUS_ERROR)
            return ReadError::Corrupt;
        return ok();
    });
    if (!status)
        return status;
    if (XML_Parse(parser.get(), nullptr, 0, XML_TRUE) == XML_STATUS_ERROR)
        return ReadError::Corrupt;
    return ok();
}

} // namespace vorlane::sheet
