#include "code_page.hpp"

#include "utf8.hpp"

#include <cerrno>

namespace vorlane::sheet {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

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
    : cd_(iconv_open("UTF-8", iconvName(codePage).c_str())) {
    if (cd_ == kNoConverter)
        cd_ = iconv_open("UTF-8", "CP1252");
}

CodePageDecoder::~CodePageDecoder() {
    if (cd_ != kNoConverter)
        iconv_close(cd_);
}

void CodePageDecoder::append(std::string &out, Bytes text) const {
    if (isAscii(text) || cd_ == kNoConverter) {
        if (cd_ == kNoConverter)
            appendLatin1(
                out, std::string_view(reinterpret_cast<const char *>(text.data()), text.size()));
        else
            out.append(reinterpret_cast<const char *>(text.data()), text.size());
        return;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char *in = const_cast<char *>(reinterpret_cast<const char *>(text.data()));
    size_t inLeft = text.size();
    char buf[512];
    while (inLeft > 0) {
        char *outPtr = buf;
        size_t outLeft = sizeof buf;
        const size_t rc = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
        out.append(buf, outPtr - buf);
        if (rc != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        // An invalid or cut-off sequence: mark it and go on after its first byte.
        appendUtf8(out, 0xFFFD);
        ++in;
        --inLeft;
    }
    char *outPtr = buf;
    size_t outLeft = sizeof buf;
    iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buf, outPtr - buf);
}

} // namespace vorlane::sheet
