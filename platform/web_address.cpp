/*
 * Accepts only http or https addresses with a host, before text is handed to the browser.
 */
#include "platform/web_address.hpp"

#include "base/ascii_case.hpp"

namespace vorlane {

namespace {

// The size check comes first, so a prefix longer than the text never cuts past its end.
bool hasPrefix(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

} // namespace

bool isWebAddress(std::string_view text) {
    std::string_view rest;
    if (hasPrefix(text, "http://"))
        rest = text.substr(7);
    else if (hasPrefix(text, "https://"))
        rest = text.substr(8);
    else
        return false;
    // A host must follow; no control characters or spaces anywhere.
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#')
        return false;
    // Scans the whole text, scheme included; spaces, control bytes and DEL fail, and bytes above
    // 0x7f pass.
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return false;
    return true;
}

} // namespace vorlane
