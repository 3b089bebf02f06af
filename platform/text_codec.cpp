/*
 * Converts text between UTF-8 and other charsets through TextConverter, and reads the charset
 * declared in a Content-Type value.
 */
#include "platform/text_codec.hpp"

#include "base/ascii_case.hpp"
#include "base/text_converter.hpp"
#include "base/utf16.hpp"

#include <algorithm>

namespace vorlane {

std::string decodeToUtf8(std::string_view bytes, std::string_view charset) {
    // An empty charset means UTF-8; when no converter can be built for the named set, the UTF-8 to
    // UTF-8 one is used, and it still replaces bad bytes.
    const TextConverter declared("UTF-8", charset.empty() ? "UTF-8" : std::string(charset));
    const TextConverter fallback("UTF-8", "UTF-8");
    std::string out;
    (declared.valid() ? declared : fallback).append(out, bytes, kUtf8Replacement);
    return out;
}

std::string utf8ToGbk(std::string_view utf8) {
    std::string out;
    // utf8CharLength gives the byte length of the character at an offset that cannot be converted,
    // so the converter can place "?" for that whole character.
    TextConverter("GBK", "UTF-8").append(out, utf8, "?", [utf8](std::size_t at) {
        return utf8CharLength(utf8, at);
    });
    return out;
}

std::string gbkToUtf8(std::string_view gbk) {
    return decodeToUtf8(gbk, "GBK");
}

std::string charsetOf(std::string_view contentType) {
    const std::string text = asciiLowered(contentType);
    std::size_t at = text.find("charset=");
    if (at == std::string::npos)
        return {};
    // Cut from the original text, so case is kept. Offsets match because lowering ASCII keeps the
    // length. For example, "text/html; Charset=\"GBK\"; x" gives GBK.
    std::string value(contentType.substr(at + 8));
    value = value.substr(0, value.find(';'));
    std::erase_if(value, [](char c) { return c == '"' || c == '\'' || c == ' ' || c == '\t'; });
    return value;
}

} // namespace vorlane
