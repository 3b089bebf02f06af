/*
 * Maps Windows code page numbers to iconv names, and decodes BIFF5 bytes through the converter
 * built from that name.
 */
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

// Numbers not listed become "CP" plus the number, e.g. 1251 gives "CP1251"; the decoder then
// checks whether a converter can be built from it.
std::string iconvName(uint16_t codePage) {
    switch (codePage) {
    case 367:
        return "ASCII";
    case 1200:
        return "UTF-16LE";
    case 10000:
    case 32768:
        return "MACINTOSH";
    // The Mac code pages by the names iconv knows them; the East Asian ones
    // are the Mac forms of the usual encodings, which read them.
    case 10001:
        return "SHIFT_JIS";
    case 10002:
        return "BIG5";
    case 10003:
        return "EUC-KR";
    case 10007:
        return "MAC-CYRILLIC";
    case 10008:
        return "GB2312";
    case 10017:
        return "MAC-UK";
    case 10029:
        return "MAC-CENTRALEUROPE";
    case 10079:
        return "MAC-IS";
    case 32769:
        return "CP1252";
    case 65001:
        return "UTF-8";
    default:
        return "CP" + std::to_string(codePage);
    }
}

// A name for which no converter can be built falls back to CP1252, so an unknown code page still
// decodes.
CodePageDecoder::CodePageDecoder(uint16_t codePage)
    : converter_("UTF-8", TextConverter("UTF-8", iconvName(codePage)).valid() ? iconvName(codePage)
                                                                              : "CP1252") {}

void CodePageDecoder::append(std::string &out, Bytes text) const {
    const std::string_view bytes(reinterpret_cast<const char *>(text.data()), text.size());
    // If even the fallback converter is not valid, bytes are read as Latin-1; pure ASCII is copied
    // without conversion.
    if (!converter_.valid())
        appendLatin1(out, bytes);
    else if (isAscii(text))
        out.append(bytes);
    else
        converter_.append(out, bytes, kUtf8Replacement);
}

} // namespace vorlane::sheet
