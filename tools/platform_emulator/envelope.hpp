#pragma once
#include <nlohmann/json.hpp>

#include <string>

namespace vorlane::emulator {

using Json = nlohmann::ordered_json;

// The platform's reply envelope:
// {"data":...,"info":{"message":null,"ok":true},"ok":true,"invalidKey":null}
inline Json envelope(Json data) {
    return Json{{"data", std::move(data)},
                {"info", {{"message", nullptr}, {"ok", true}}},
                {"ok", true},
                {"invalidKey", nullptr}};
}

// The same envelope saying no, with the platform's message.
inline Json refusal(const std::string &message, Json invalidKey = nullptr) {
    return Json{{"data", nullptr},
                {"info", {{"message", message}, {"ok", false}}},
                {"ok", false},
                {"invalidKey", std::move(invalidKey)}};
}

} // namespace vorlane::emulator
