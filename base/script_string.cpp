/*
 * Escapes text into a double-quoted script string by copying runs of plain bytes in one append and
 * handling each special byte after a run on its own. Byte 0xE2 breaks a run only because it starts
 * the UTF-8 forms of U+2028 and U+2029.
 */
#include "base/script_string.hpp"

namespace vorlane {

namespace {

bool plain(unsigned char c) {
    return c >= 0x20 && c != 0x7F && c != '"' && c != '\\' && c != '<' && c != 0xE2;
}

void appendControl(std::string &out, unsigned char c) {
    switch (c) {
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        static constexpr char kHex[] = "0123456789abcdef";
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0x0F];
    }
}

bool isLineSeparator(std::string_view text, size_t at) {
    // Needs all three bytes E2 80 A8 or E2 80 A9; a shorter tail at the end of the text is no
    // separator.
    return text.substr(at, 2) == "\xE2\x80" && text.size() > at + 2 &&
           (text[at + 2] == '\xA8' || text[at + 2] == '\xA9');
}

} // namespace

void appendScriptString(std::string &out, std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        size_t run = i;
        while (run < text.size() && plain(static_cast<unsigned char>(text[run])))
            ++run;
        out.append(text.substr(i, run - i));
        if (run == text.size())
            return;
        const unsigned char c = static_cast<unsigned char>(text[run]);
        i = run + 1;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '<') {
            const char next = i < text.size() ? text[i] : '\0';
            out += next == '!' ? "\\u003c" : "<";
            if (next == '/')
                out += '\\';
        } else if (c == 0xE2 && isLineSeparator(text, run)) {
            out += text[run + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            // Steps past the two continuation bytes that the escape already stands for.
            i = run + 3;
        } else if (c == 0xE2) {
            // Any other sequence starting with 0xE2 is copied byte by byte; its continuation bytes
            // count as plain and follow in the next run.
            out += static_cast<char>(c);
        } else {
            appendControl(out, c);
        }
    }
}

std::string scriptStringLiteral(std::string_view text) {
    std::string out = "\"";
    appendScriptString(out, text);
    out += '"';
    return out;
}

} // namespace vorlane
