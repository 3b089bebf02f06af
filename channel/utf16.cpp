/*
 * Converts text between UTF-8 and UTF-16 for the mailbox slots. decodeUtf8 and appendUtf8 each
 * handle one code point, one in each direction. toUtf16Into fills a caller's buffer, with an
 * eight-byte fast path for ASCII, and toUtf16 and toUtf8 build whole strings on top of these.
 * Malformed input of either kind becomes U+FFFD instead of failing. cutWithoutSplittingPair picks
 * a UTF-16 length that keeps surrogate pairs whole.
 */
#include "utf16.hpp"

#include <cstdint>
#include <cstring>

namespace vorlane {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one code point at s[i], advancing i; malformed input gives U+FFFD.
char32_t decodeUtf8(std::string_view s, std::size_t &i) {
    // Precondition: i < s.size(). toUtf16Into checks this before each call.
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80)
        return lead;
    int extra;
    char32_t cp;
    char32_t minimum;
    // The lead byte's high bits give the number of continuation bytes and the smallest code point
    // that length may carry. A stray continuation byte (10xxxxxx) or a lead of 0xF8 and above
    // falls to the last branch.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return kReplacement;
    }
    for (int k = 0; k < extra; ++k) {
        // A missing or wrong continuation byte is not consumed, so the next call decodes it again:
        // E2 82 41 gives U+FFFD, then 'A'.
        if (i >= s.size() || !isContinuation(static_cast<unsigned char>(s[i])))
            return kReplacement;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    // This rejects overlong forms (C0 80 builds 0, below the 0x80 minimum), leads F5 to F7 (which
    // build values above 0x10FFFF) and encoded surrogates.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    return cp;
}

// Example: U+20AC gives E2 82 AC.
void appendUtf8(std::string &out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

} // namespace

std::size_t toUtf16Into(std::string_view utf8, char16_t *out, std::size_t capacity) {
    std::size_t written = 0;
    std::size_t i = 0;
    while (i < utf8.size() && written < capacity) {
        // Runs of ASCII, the bulk of most texts, eight bytes at a time.
        while (i + 8 <= utf8.size() && written + 8 <= capacity) {
            uint64_t block;
            std::memcpy(&block, utf8.data() + i, 8);
            // A set top bit in any of the eight bytes means a multibyte sequence, so the whole
            // block is handled byte by byte instead.
            if (block & 0x8080808080808080ull)
                break;
            for (int k = 0; k < 8; ++k)
                out[written + k] = static_cast<unsigned char>(utf8[i + k]);
            i += 8;
            written += 8;
        }
        if (i >= utf8.size() || written >= capacity)
            break;
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            out[written++] = byte;
            ++i;
            continue;
        }
        char32_t cp = decodeUtf8(utf8, i);
        // Example: U+1F600 minus 0x10000 is 0xF600, which gives D83D and DE00. With only one unit
        // free, neither half is written and the conversion stops.
        if (cp >= 0x10000) {
            if (written + 2 > capacity)
                break;
            cp -= 0x10000;
            out[written++] = static_cast<char16_t>(0xD800 + (cp >> 10));
            out[written++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out[written++] = static_cast<char16_t>(cp);
        }
    }
    return written;
}

std::u16string toUtf16(std::string_view utf8) {
    // One unit per byte at most.
    std::u16string out(utf8.size(), u'\0');
    out.resize(toUtf16Into(utf8, out.data(), out.size()));
    return out;
}

std::string toUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (isHigh(u) && i + 1 < utf16.size() && isLow(utf16[i + 1])) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else if (isHigh(u) || isLow(u)) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

std::size_t cutWithoutSplittingPair(std::u16string_view text, std::size_t maxUnits) {
    if (text.size() <= maxUnits)
        return text.size();
    // Example: for "a", D83D, DE00 with maxUnits 2, the cut would fall between the halves, so 1 is
    // returned. With maxUnits 0 nothing can be split.
    if (maxUnits > 0 && isHigh(text[maxUnits - 1]) && isLow(text[maxUnits]))
        return maxUnits - 1;
    return maxUnits;
}

} // namespace vorlane
