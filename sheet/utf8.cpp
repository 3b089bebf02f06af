#include "utf8.hpp"

namespace vorlane::sheet {

namespace {

// Writes one code point at p; returns the end. Surrogates and values past
// U+10FFFF become U+FFFD.
char *encode(char *p, char32_t code) {
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    if (code < 0x80) {
        *p++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *p++ = static_cast<char>(0xC0 | (code >> 6));
        *p++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *p++ = static_cast<char>(0xE0 | (code >> 12));
        *p++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *p++ = static_cast<char>(0xF0 | (code >> 18));
        *p++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return p;
}

bool isHigh(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLow(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

void appendUtf8(std::string &out, char32_t code) {
    char buf[4];
    out.append(buf, encode(buf, code));
}

// Shared strings are decoded by the hundred thousand: write into the
// string's own storage, sized for the worst case, and trim after.
void appendUtf16(std::string &out, std::u16string_view units) {
    const size_t start = out.size();
    out.resize(start + 3 * units.size());
    char *p = out.data() + start;
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            *p++ = static_cast<char>(unit);
        } else if (isHigh(unit) && i + 1 < units.size() && isLow(units[i + 1])) {
            p = encode(p, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i; // four bytes for two units: within the three per unit
        } else {
            p = encode(p, unit);
        }
    }
    out.resize(static_cast<size_t>(p - out.data()));
}

void appendLatin1(std::string &out, std::string_view bytes) {
    const size_t start = out.size();
    out.resize(start + 2 * bytes.size());
    char *p = out.data() + start;
    for (unsigned char byte : bytes)
        p = encode(p, byte);
    out.resize(static_cast<size_t>(p - out.data()));
}

} // namespace vorlane::sheet
