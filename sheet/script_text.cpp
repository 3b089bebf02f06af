/*
 * Escapes text for use inside a double-quoted script string. Runs of plain bytes are copied in one
 * append, and each special byte gets its own escape.
 */
#include "script_text.hpp"

namespace vorlane::sheet {

namespace {

bool plain(unsigned char c) {
    // 0xE2 is the lead byte of U+2028 and U+2029 in UTF-8 (E2 80 A8 and E2 80 A9), so each
    // occurrence is stopped for a check. Other bytes of 0x80 and above, and DEL, pass through
    // unchanged.
    return c >= 0x20 && c != '"' && c != '\\' && c != '<' && c != 0xE2;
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
            out += '<';
            // Only a '<' followed by '/' gets the backslash, so "</script" becomes "<\/script".
            if (i < text.size() && text[i] == '/')
                out += '\\';
        } else if (c == 0xE2 && text.substr(run, 2) == "\xE2\x80" && text.size() > run + 2 &&
                   (text[run + 2] == '\xA8' || text[run + 2] == '\xA9')) {
            out += text[run + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            // All three bytes of the separator are consumed.
            i = run + 3;
        } else if (c == 0xE2) {
            out += static_cast<char>(c);
        } else {
            appendControl(out, c);
        }
    }
}

} // namespace vorlane::sheet
