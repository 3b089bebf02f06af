#pragma once
// How every platform operation reads a reply: one set of rules, so that a
// missing or odd member means the same thing everywhere.
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

namespace vorlane {

// Member order as the platform sent it, so re-serialised text matches.
using Json = nlohmann::ordered_json;

struct JsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A reply is JSON only when its very first character is "{".
bool isJsonReply(std::string_view reply);

// Deeper nesting of objects and arrays is not JSON to us: reading and
// writing such values recurses, and no platform answer comes near it.
inline constexpr int kMaxJsonDepth = 256;

// Lenient parse: comments are allowed and text after the first complete
// value is ignored. Throws JsonError when no value can be read or it nests
// deeper than kMaxJsonDepth.
Json parseLenient(std::string_view text);

// Whether no bracket of the text (outside strings) opens deeper than
// kMaxJsonDepth; says nothing else about the text.
bool nestsWithinLimit(std::string_view text);

// A string gives its value, any other member its compact text, a missing one "".
std::string textMember(const Json &object, std::string_view name);
// Missing is false; otherwise the value taken as a boolean (numbers by their
// value, strings only when they say "true").
bool booleanMember(const Json &object, std::string_view name);
// Missing reads as null, so chains of object reads never fail.
const Json &objectMember(const Json &object, std::string_view name);
// Missing, or not an array: nullptr.
const Json *arrayMember(const Json &object, std::string_view name);
// Missing is an error (JsonError).
const Json &plainMember(const Json &object, std::string_view name);

// Compact JSON with characters outside ASCII written as they are.
std::string compactText(const Json &value);
// A string's value, any other value's compact text.
std::string valueText(const Json &value);

} // namespace vorlane
