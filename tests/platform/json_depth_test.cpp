// Nesting past the limit: not JSON, however the rest of the text looks.
#include "platform/json_reading.hpp"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

std::string nested(int depth, char open = '[', char close = ']') {
    return R"({"a":)" + std::string(depth - 1, open) + std::string(depth - 1, close) + "}";
}

TEST(JsonDepth, ParsedUpToTheLimitRefusedPastIt) {
    const struct {
        std::string text;
        bool json;
    } cases[] = {
        {nested(kMaxJsonDepth), true},
        {nested(kMaxJsonDepth + 1), false},
        {nested(100'000), false},
        {R"({"a":)" + std::string(kMaxJsonDepth, '{'), false},
        // Brackets inside strings do not nest.
        {R"({"a":")" + std::string(1000, '[') + R"("})", true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(nestsWithinLimit(c.text), c.json) << c.text.substr(0, 40);
        if (c.json)
            EXPECT_NO_THROW(parseLenient(c.text));
        else
            EXPECT_THROW(parseLenient(c.text), JsonError);
    }
}

} // namespace
} // namespace vorlane
