#include "base/ascii_case.hpp"
#include "base/script_string.hpp"
#include "base/text_converter.hpp"
#include "base/unix_address.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// One escaper for every text that reaches a page: the result must be valid
// as script string contents, as JSON string contents and inside a script
// element.
TEST(ScriptString, EscapesForScriptJsonAndScriptElements) {
    const struct {
        std::string text, escaped;
    } cases[] = {
        {"plain 中文, text: ok", "plain 中文, text: ok"},
        {R"(a"b\c)", R"(a\"b\\c)"},
        {"1\r\n2\t3", R"(1\r\n2\t3)"},
        {"nul\0end"s, R"(nul\u0000end)"},
        {"\x1F\x7F", R"(\u001f\u007f)"},
        {"a\xE2\x80\xA8"
         "b\xE2\x80\xA9",
         R"(a\u2028b\u2029)"},
        {"</script><b>", R"(<\/script><b>)"},
        {"<!-- x", R"(\u003c!-- x)"},
        {"\xE2\x82\xAC", "\xE2\x82\xAC"}, // other characters led by 0xE2 stay
        {"\");alert(1);//", R"(\");alert(1);//)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vorlane::scriptStringLiteral(c.text), "\"" + c.escaped + "\"") << c.text;
}

TEST(AsciiCase, ContainsAndEquals) {
    EXPECT_TRUE(vorlane::containsIgnoringCase("https://Login.Example/x", "login.example"));
    EXPECT_FALSE(vorlane::containsIgnoringCase("abc", "abd"));
    EXPECT_TRUE(vorlane::containsIgnoringCase("abc", "")); // like any substring search
    EXPECT_TRUE(vorlane::equalsIgnoringCase("_TB_Token_", "_tb_token_"));
    EXPECT_FALSE(vorlane::equalsIgnoringCase("_tb_token", "_tb_token_"));
    EXPECT_EQ(vorlane::asciiLowered("ÄBC"), "Äbc"); // bytes above ASCII untouched
}

TEST(TextConverter, ReplacesWhatItCannotConvert) {
    vorlane::TextConverter gbk("UTF-8", "GBK");
    ASSERT_TRUE(gbk.valid());
    std::string out;
    gbk.append(out,
               "\xC4\xE3\xBA\xC3\xFF"
               "a",
               vorlane::kUtf8Replacement);
    EXPECT_EQ(out, "你好\xEF\xBF\xBD"
                   "a");
    EXPECT_FALSE(vorlane::TextConverter("UTF-8", "NO-SUCH-SET").valid());
}

TEST(UnixAddress, RefusesPathsThatDoNotFit) {
    EXPECT_TRUE(vorlane::unixAddress("/run/user/1/port-1"));
    EXPECT_FALSE(vorlane::unixAddress(std::string(200, 'a')));
    EXPECT_FALSE(vorlane::unixAddress(""));
}

} // namespace
