#include "platform/json_reading.hpp"

#include "base/ascii_case.hpp"

#include <algorithm>
#include <cctype>

namespace vorlane {

namespace {

const Json *find(const Json &object, std::string_view name) {
    if (!object.is_object())
        return nullptr;
    auto member = object.find(std::string(name));
    return member == object.end() ? nullptr : &*member;
}

bool saysTrue(const std::string &text) {
    return equalsIgnoringCase(text, "true");
}

} // namespace

bool isJsonReply(std::string_view reply) {
    return !reply.empty() && reply.front() == '{';
}

Json parseLenient(std::string_view text) {
    Json result;
    // Not strict: the parse ends after the first value, whatever follows.
    nlohmann::detail::json_sax_dom_parser<Json> builder(result, false);
    const bool ok = Json::sax_parse(text.begin(), text.end(), &builder,
                                    nlohmann::json::input_format_t::json, false, true);
    if (!ok || builder.is_errored() || result.is_discarded())
        throw JsonError("reply is not JSON");
    return result;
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
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string valueText(const Json &value) {
    return value.is_string() ? value.get<std::string>() : compactText(value);
}

} // namespace vorlane
