#include "sheet/code_page.hpp"

#include "base/utf16.hpp"

namespace vorlane::sheet {

namespace {

bool isAscii(Bytes text) {
    for (uint8_t byte : text)
        if (byte >= 0x80)
            return false;
    return true;
}

} // namespace

std::string iconvName(uint16_t codePage) {
    switch (codePage) {
    case 367:
        return "ASCII";
    case 1200:
        return "UTF-16LE";
    case 10000:
    case 32768:
        return "MACINTOSH";
    case 32769:
        return "CP1252";
    case 65001:
        return "UTF-8";
    default:
        return "CP" + std::to_string(codePage);
    }
}

CodePageDecoder::CodePageDecoder(uint16_t codePage)
    : converter_("UTF-8", TextConverter("UTF-8", iconvName(codePage)).valid() ? iconvName(codePage)
                                                                              : "CP1252") {}

void CodePageDecoder::append(std::string &out, Bytes text) const {
    const std::string_view bytes(reinterpret_cast<const char *>(text.data()), text.size());
    if (!converter_.valid())
        appendLatin1(out, bytes);
    else if (isAscii(text))
        out.append(bytes);
    else
        converter_.append(out, bytes, kUtf8Replacement);
}

} // namespace vorlane::sheet
