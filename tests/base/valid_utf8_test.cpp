// Text made fit for script strings: each bad sequence one U+FFFD, the rest kept.
#include "base/utf16.hpp"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(ValidUtf8, BadSequencesBecomeReplacements) {
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain 中文 \xF0\x9F\x98\x80", "plain 中文 \xF0\x9F\x98\x80"},
        {"a\xF4\x8F\xBF\xBF"
         "b",
         "a\xF4\x8F\xBF\xBF"
         "b"}, // U+10FFFF, the last
        {"a\xF4\x90\x80\x80"
         "b",
         "a" + r + "b"}, // U+110000
        {"a\xF7\xBF\xBF\xBF"
         "b",
         "a" + r + "b"},
        {"a\xF8\x88\x80\x80\x80"
         "b",
         "a" + r + r + r + r + r + "b"},
        {"a\xED\xA0\x80"
         "b",
         "a" + r + "b"}, // a surrogate
        {"a\xC0\x80"
         "b",
         "a" + r + "b"}, // overlong
        {"a\xE4\xB8"
         "b",
         "a" + r + "b"}, // cut off
        {"a\xEF\xBF\xBD"
         "b",
         "a" + r + "b"}, // a replacement stays one
    };
    for (const auto &c : cases)
        EXPECT_EQ(validUtf8(c.in), c.out) << c.in;
}

} // namespace
} // namespace vorlane

namespace {

// Texts are cut at character boundaries: whole sequences are kept or dropped
// together, and a malformed sequence counts as one character.
TEST(Utf8Cut, WholeCharactersOnly) {
    const struct {
        std::string text;
        std::size_t chars;
        std::string prefix;
    } cases[] = {
        {"abc", 2, "ab"},
        {"abc", 5, "abc"},
        {"淘宝联盟", 2, "淘宝"},
        {"a😀b", 2, "a😀"},
        {"", 3, ""},
        {"淘宝", 0, ""},
        {"\xE6\xB7x", 1, "\xE6\xB7"},      // cut-off sequence, then ASCII
        {"\xFFx\xE6", 2, "\xFFx"},         // stray byte
        {"a\xE6\xB7\xD8", 2, "a\xE6\xB7"}, // a lead without its continuation
    };
    for (const auto &c : cases)
        EXPECT_EQ(vorlane::utf8PrefixOfChars(c.text, c.chars), c.prefix) << c.text;
    EXPECT_EQ(vorlane::utf8CharLength("淘", 0), 3u);
    EXPECT_EQ(vorlane::utf8CharLength("\xE6x", 0), 1u);
    EXPECT_EQ(vorlane::utf8CharLength("x😀", 1), 4u);
}

} // namespace
