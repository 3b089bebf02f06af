/*
 * Percent-encodes form fields and search text with one byte-by-byte encoder; its callers differ
 * only in the punctuation left as it is.
 */
#include "platform/form_encoding.hpp"

#include "platform/text_codec.hpp"

namespace vorlane {

namespace {

bool isAlnum(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Each byte is kept, made "+" when a space, or written as "%" and two upper-case hex digits, so
// reserving three bytes per input byte is enough; "é" (C3 A9) gives "%C3%A9".
std::string percentEncode(std::string_view bytes, std::string_view kept) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (isAlnum(c) || kept.find(ch) != std::string_view::npos) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

constexpr std::string_view kFormKept = "*-._";
constexpr std::string_view kSearchKept = "!$'()*-.@_";

} // namespace

std::string formEncode(const std::vector<std::string> &fields) {
    std::string body;
    for (const auto &field : fields) {
        // Comparing addresses puts "&" before every field but the first, even when two fields hold
        // equal text; {"a b=c&d", "e="} gives "a+b=c%26d&e=".
        if (&field != &fields.front())
            body += '&';
        const std::size_t equals = field.find('=');
        body += percentEncode(std::string_view(field).substr(0, equals), kFormKept);
        if (equals != std::string::npos)
            body += '=' + percentEncode(std::string_view(field).substr(equals + 1), kFormKept);
    }
    return body;
}

std::string searchEncode(std::string_view utf8) {
    return percentEncode(utf8ToGbk(utf8), kSearchKept);
}

} // namespace vorlane
