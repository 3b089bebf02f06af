/*
 * Builds a JavaScript call statement from a page-supplied function name, item id and reply,
 * pasting only checked shapes of text as code. The name must pass a dotted-identifier scan. The id
 * goes in bare only when it is a decimal integer. The reply goes in as re-serialized JSON when it
 * parses and as a quoted string literal otherwise.
 */
#include "platform/callback_script.hpp"

#include "platform/json_reading.hpp"

#include "base/script_string.hpp"

namespace vorlane {

namespace {

bool isIdentifierStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
}

bool isIdentifierPart(char c) {
    return isIdentifierStart(c) || (c >= '0' && c <= '9');
}

// One or more identifiers joined by single dots: onLink, app.links.done.
bool isFunctionName(std::string_view name) {
    // atStart is true before each segment, so a leading, doubled or trailing dot fails: "a..b"
    // stops at the second dot, and "a." ends with atStart still set.
    bool atStart = true;
    for (const char c : name) {
        if (c == '.' && !atStart) {
            atStart = true;
        } else if (atStart ? isIdentifierStart(c) : isIdentifierPart(c)) {
            atStart = false;
        } else {
            return false;
        }
    }
    return !atStart;
}

bool isDecimalInteger(std::string_view text) {
    // A lone "-" leaves an empty text and is refused; "-12" passes.
    if (text.starts_with('-'))
        text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<std::string> reparsedJson(const std::string &reply) {
    if (!isJsonReply(reply))
        return std::nullopt;
    try {
        return compactText(parseLenient(reply));
    } catch (const JsonError &) {
        // Not a reason to drop the reply: it reaches the page as a text.
        return std::nullopt;
    }
}

} // namespace

std::optional<std::string> callbackScript(std::string_view fun, std::string_view iid,
                                          const std::string &reply) {
    if (!isFunctionName(fun))
        return std::nullopt;
    const std::string item = isDecimalInteger(iid) ? std::string(iid) : scriptStringLiteral(iid);
    const std::string answer = reparsedJson(reply).value_or(scriptStringLiteral(reply));
    return std::string(fun) + "(" + item + "," + answer + ");";
}

} // namespace vorlane
