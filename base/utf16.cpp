/*
 * Converts text between UTF-8, UTF-16 and Latin-1 and repairs malformed UTF-8. Everything goes
 * through two private helpers: decodeUtf8 reads one code point and advances an index, and encode
 * writes one code point as one to four bytes. Malformed input never fails; it becomes U+FFFD
 * instead. The append functions size the target string for the worst case, write through a raw
 * pointer, and trim to what was written. toUtf16 likewise fills a buffer of one unit per input
 * byte through toUtf16Into. No state is shared between calls.
 */
#include "base/utf16.hpp"

#include <cstdint>
#include <cstring>

namespace vorlane {

namespace {

// decodeUtf8 returns this for any malformed sequence, and encode writes it in place of any value
// it cannot encode. A genuine U+FFFD in the input decodes to the same value, which is why
// firstInvalid also compares the bytes.
constexpr char32_t kReplacement = 0xFFFD;

// A byte of the form 10xxxxxx, which may only follow a lead byte.
bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Decodes one code point at s[i], advancing i; malformed input gives U+FFFD.
char32_t decodeUtf8(std::string_view s, std::size_t &i) {
    // Reads the lead byte unconditionally, so the caller must ensure i < s.size(). The index i
    // always advances by at least one, which keeps every loop over the text moving.
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80)
        return lead;
    int extra;
    char32_t cp;
    char32_t minimum;
    // The lead byte's high bits give the count of continuation bytes and its low bits the first
    // bits of the value. minimum is the smallest value that needs this many bytes, so
    // longer-than-needed encodings can be rejected below.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        // A stray continuation byte or a lead of 0xF8 and above consumes only that one byte.
        return kReplacement;
    }
    for (int k = 0; k < extra; ++k) {
        // A cut-off sequence stops before the offending byte and leaves i on it, so the next call
        // reads it afresh: the bytes E2 41 give U+FFFD and then 'A'.
        if (i >= s.size() || !isContinuation(static_cast<unsigned char>(s[i])))
            return kReplacement;
        // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below the minimum 0x80), values past U+10FFFF
    // such as leads 0xF5 to 0xF7 produce, and UTF-16 surrogate values.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    return cp;
}

// Writes one code point at p; returns the end. Surrogates and values past
// U+10FFFF become U+FFFD.
char *encode(char *p, char32_t code) {
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = kReplacement;
    // One to four bytes by range. The lead byte carries the length in its high bits, and each
    // following byte carries six bits of the value.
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

bool isHigh(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLow(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

} // namespace

std::size_t toUtf16Into(std::string_view utf8, char16_t *out, std::size_t capacity) {
    std::size_t written = 0;
    std::size_t i = 0;
    // Each pass first takes an ASCII run, then one byte or one whole sequence. It stops when
    // either the input or the room runs out.
    while (i < utf8.size() && written < capacity) {
        // Runs of ASCII, the bulk of most texts, eight bytes at a time.
        while (i + 8 <= utf8.size() && written + 8 <= capacity) {
            uint64_t block;
            std::memcpy(&block, utf8.data() + i, 8);
            // Any byte with its top bit set ends the fast run; that block is then handled byte by
            // byte below.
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
        // Code points past the BMP take a surrogate pair. For U+1F600, subtracting 0x10000 leaves
        // 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            // With only one unit of room left, the pair is not started, so a half pair is never
            // written.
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

namespace {

// Where the first invalid sequence starts; the size when there is none.
std::size_t firstInvalid(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        // A decoded U+FFFD counts as invalid only when its bytes are not the genuine three-byte
        // encoding of U+FFFD.
        if (decodeUtf8(text, i) == kReplacement && text.substr(start, i - start) != "\xEF\xBF\xBD")
            return start;
    }
    return text.size();
}

} // namespace

std::string validUtf8(std::string_view text) {
    std::size_t i = firstInvalid(text);
    // Everything before the first invalid sequence is copied as is; when there is none, this copy
    // is the whole text.
    std::string out(text.substr(0, i));
    if (i == text.size())
        return out;
    // Each replaced byte can grow to three, so some room beyond the input size is reserved.
    out.reserve(text.size() + 16);
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            out.push_back(text[i++]);
            continue;
        }
        const std::size_t start = i;
        const char32_t code = decodeUtf8(text, i);
        // Each malformed sequence, as far as decodeUtf8 consumed it, becomes one U+FFFD. Valid
        // sequences, including a real U+FFFD, are copied byte for byte.
        if (code == kReplacement)
            out.append("\xEF\xBF\xBD");
        else
            out.append(text.substr(start, i - start));
    }
    return out;
}

std::size_t utf8CharLength(std::string_view text, std::size_t at) {
    std::size_t end = at;
    // Only the index advance is used and the decoded value is discarded; the caller must pass at <
    // text.size().
    decodeUtf8(text, end);
    return end - at;
}

std::string_view utf8PrefixOfChars(std::string_view text, std::size_t chars) {
    std::size_t end = 0;
    // Each step advances at least one byte, and the end < size test keeps the cut inside the text.
    // Asking for more characters than exist therefore returns the whole text.
    for (std::size_t seen = 0; end < text.size() && seen < chars; ++seen)
        end += utf8CharLength(text, end);
    return text.substr(0, end);
}

std::u16string toUtf16(std::string_view utf8) {
    // One unit per byte at most.
    std::u16string out(utf8.size(), u'\0');
    // toUtf16Into never writes more units than there are bytes (four bytes give at most two
    // units), so the buffer only needs trimming.
    out.resize(toUtf16Into(utf8, out.data(), out.size()));
    return out;
}

void appendUtf8(std::string &out, char32_t code) {
    char buf[4];
    // encode writes at most four bytes, which fits buf.
    out.append(buf, encode(buf, code));
}

// Long texts are converted by the hundred thousand: write into the string's
// own storage, sized for the worst case, and trim after.
void appendUtf16(std::string &out, std::u16string_view units) {
    const std::size_t start = out.size();
    out.resize(start + 3 * units.size());
    char *p = out.data() + start;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            *p++ = static_cast<char>(unit);
        } else if (isHigh(unit) && i + 1 < units.size() && isLow(units[i + 1])) {
            // Combines the pair: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            p = encode(p, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i; // four bytes for two units: within the three per unit
        } else {
            p = encode(p, unit); // a lone surrogate becomes U+FFFD
        }
    }
    // Trims the unused worst-case tail; the new size is how far p got from the string's start.
    out.resize(static_cast<std::size_t>(p - out.data()));
}

void appendLatin1(std::string &out, std::string_view bytes) {
    const std::size_t start = out.size();
    // Latin-1 bytes map one to one onto U+0000 to U+00FF. These need one UTF-8 byte below 0x80 and
    // two above, so two per byte is the worst case.
    out.resize(start + 2 * bytes.size());
    char *p = out.data() + start;
    for (unsigned char byte : bytes)
        p = encode(p, byte);
    out.resize(static_cast<std::size_t>(p - out.data()));
}

std::string toUtf8(std::u16string_view utf16) {
    std::string out;
    appendUtf16(out, utf16);
    return out;
}

std::size_t cutWithoutSplittingPair(std::u16string_view text, std::size_t maxUnits) {
    if (text.size() <= maxUnits)
        return text.size();
    // Cutting between a high and a low half would leave a lone surrogate, so the cut moves back
    // one unit. For example, maxUnits 3 with a pair at indices 2 and 3 gives 2.
    if (maxUnits > 0 && isHigh(text[maxUnits - 1]) && isLow(text[maxUnits]))
        return maxUnits - 1;
    return maxUnits;
}

} // namespace vorlane
