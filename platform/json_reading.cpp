/*
 * Reads platform replies with nlohmann's ordered JSON: a SAX parse that builds the document but
 * stops at a nesting limit, and member readers that each turn a missing or mistyped member into
 * one fixed answer.
 */
#include "platform/json_reading.hpp"

#include "base/ascii_case.hpp"
#include "base/json_depth.hpp"

#include <algorithm>
#include <cctype>

namespace vorlane {

namespace {

const Json *find(const Json &object, std::string_view name) {
    // Arrays and scalars have no members, so any read from them is the missing case.
    if (!object.is_object())
        return nullptr;
    auto member = object.find(std::string(name));
    return member == object.end() ? nullptr : &*member;
}

bool saysTrue(const std::string &text) {
    return equalsIgnoringCase(text, "true");
}

// The document builder, refusing to open a level past the limit.
class DepthLimitedBuilder {
public:
    // The false makes the wrapped builder record errors instead of throwing, so parseLenient can
    // throw its own JsonError.
    explicit DepthLimitedBuilder(Json &result) : builder_(result, false) {}

    bool null() { return builder_.null(); }
    bool boolean(bool value) { return builder_.boolean(value); }
    bool number_integer(Json::number_integer_t value) { return builder_.number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return builder_.number_unsigned(value); }
    bool number_float(Json::number_float_t value, const Json::string_t &text) {
        return builder_.number_float(value, text);
    }
    bool string(Json::string_t &value) { return builder_.string(value); }
    bool binary(Json::binary_t &value) { return builder_.binary(value); }
    bool key(Json::string_t &value) { return builder_.key(value); }
    // Returning false from a start callback stops the parse, so at depth 257 nothing more is built
    // and sax_parse reports failure.
    bool start_object(std::size_t size) { return deeper() && builder_.start_object(size); }
    // The depth falls as each level closes, so sibling objects at one level never add up.
    bool end_object() { return --depth_, builder_.end_object(); }
    bool start_array(std::size_t size) { return deeper() && builder_.start_array(size); }
    bool end_array() { return --depth_, builder_.end_array(); }
    template <typename Exception>
    bool parse_error(std::size_t position, const std::string &token, const Exception &error) {
        return builder_.parse_error(position, token, error);
    }
    bool errored() const { return builder_.is_errored(); }

private:
    bool deeper() { return ++depth_ <= kMaxJsonDepth; }

    nlohmann::detail::json_sax_dom_parser<Json> builder_;
    int depth_ = 0;
};

} // namespace

bool isJsonReply(std::string_view reply) {
    // Leading whitespace or a top-level array makes a reply not JSON here.
    return !reply.empty() && reply.front() == '{';
}

Json parseLenient(std::string_view text) {
    Json result;
    // Not strict: the parse ends after the first value, whatever follows.
    DepthLimitedBuilder builder(result);
    // The last two arguments turn strict off and comments on.
    const bool ok = Json::sax_parse(text.begin(), text.end(), &builder,
                                    nlohmann::json::input_format_t::json, false, true);
    if (!ok || builder.errored() || result.is_discarded())
        throw JsonError("reply is not JSON");
    return result;
}

bool nestsWithinLimit(std::string_view text) {
    return jsonNestingWithin(text, static_cast<std::size_t>(kMaxJsonDepth));
}

std::string textMember(const Json &object, std::string_view name) {
    const Json *member = find(object, name);
    return member ? valueText(*member) : std::string();
}

bool booleanMember(const Json &object, std::string_view name) {
    const Json *member = find(object, name);
    if (!member)
        return false;
    switch (member->type()) {
    case Json::value_t::boolean:
        return member->get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        // Numbers count by value: 0 and 0.0 are false, -1 and 0.5 true; "TRUE" is true but "1" is
        // not; null reads false, any object or array true.
        return member->get<double>() != 0;
    case Json::value_t::string:
        return saysTrue(member->get_ref<const std::string &>());
    case Json::value_t::object:
    case Json::value_t::array:
        return true;
    default:
        return false;
    }
}

const Json &objectMember(const Json &object, std::string_view name) {
    // A function-local static, so the reference returned for a missing member stays valid after
    // the call.
    static const Json null;
    const Json *member = find(object, name);
    return member ? *member : null;
}

const Json *arrayMember(const Json &object, std::string_view name) {
    const Json *member = find(object, name);
    return member && member->is_array() ? member : nullptr;
}

const Json &plainMember(const Json &object, std::string_view name) {
    const Json *member = find(object, name);
    if (!member)
        throw JsonError("missing member " + std::string(name));
    return *member;
}

std::string compactText(const Json &value) {
    // The replace handler writes invalid UTF-8 in strings as U+FFFD instead of throwing.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string valueText(const Json &value) {
    // A string loses its quotes and other values keep JSON form: "a" gives a, 5 gives 5, null
    // gives null, so textMember of a null member is "null", not "".
    return value.is_string() ? value.get<std::string>() : compactText(value);
}

} // namespace vorlane
