// The two percent encodings the platform expects, and the charsets replies
// come in.
#include "platform/form_encoding.hpp"
#include "platform/text_codec.hpp"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(FormEncoding, FieldsInOrderUtf8) {
    const struct {
        std::vector<std::string> fields;
        const char *body;
    } cases[] = {
        {{"name=禾风淘客联盟", "categoryId=13"},
         "name=%E7%A6%BE%E9%A3%8E%E6%B7%98%E5%AE%A2%E8%81%94%E7%9B%9F&categoryId=13"},
        {{"channelIds=", "account2="}, "channelIds=&account2="},
        {{"q=a b*-._~!'()"}, "q=a+b*-._%7E%21%27%28%29"},
        // Split at the first "=" only; each half encoded on its own.
        {{"a=b=c&d"}, "a=b%3Dc%26d"},
        {{"na me=1"}, "na+me=1"},
        {{}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formEncode(c.fields), c.body) << c.body;
}

TEST(SearchEncoding, GbkBytesWithItsOwnKeptCharacters) {
    const struct {
        const char *text;
        const char *encoded;
    } cases[] = {
        {"two words", "two+words"},
        {"连衣裙", "%C1%AC%D2%C2%C8%B9"},
        {"!$'()*-.@_~", "!$'()*-.@_%7E"},
        {"a+b&c=d/e", "a%2Bb%26c%3Dd%2Fe"},
        // Characters GBK cannot hold become its replacement "?".
        {"x😀y", "x%3Fy"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(searchEncode(c.text), c.encoded) << c.text;
}

TEST(TextCodec, DeclaredCharsets) {
    const struct {
        const char *bytes;
        const char *charset;
        const char *text;
    } cases[] = {
        {"\xD6\xD0\xCE\xC4", "GBK", "中文"},
        {"\xD6\xD0\xCE\xC4", "gb2312", "中文"},
        {"caf\xE9", "ISO-8859-1", "café"},
        {"中文", "", "中文"},
        {"中文", "no-such-charset", "中文"},
        // Bytes that do not decode are replaced, never passed on.
        {"a\xFF"
         "b",
         "UTF-8",
         "a\xEF\xBF\xBD"
         "b"},
        {"\xD6", "GBK", "\xEF\xBF\xBD"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeToUtf8(c.bytes, c.charset), c.text)
            << c.charset << ": " << ::testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(utf8ToGbk("淘宝联盟"), "\xCC\xD4\xB1\xA6\xC1\xAA\xC3\xCB");
    EXPECT_EQ(gbkToUtf8("\xCC\xD4\xB1\xA6"), "淘宝");
}

TEST(TextCodec, CharsetOfContentType) {
    const struct {
        const char *contentType;
        const char *charset;
    } cases[] = {
        {"text/html; charset=GBK", "GBK"},
        {"application/json;Charset=\"utf-8\"; q=1", "utf-8"},
        {"text/html", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(charsetOf(c.contentType), c.charset) << c.contentType;
}

// What GBK cannot hold becomes one "?" per character; a malformed sequence is
// one character, and the text after it is kept.
TEST(TextCodec, GbkReplacesWholeCharacters) {
    const struct {
        std::string utf8, gbk;
    } cases[] = {
        {"a😀b", "a?b"},
        {"\xE6\xB7"
         "AB",
         "?AB"},
        {"\xE4"
         "A\xCC\xD4",
         "?A??"},
        {"\xFF淘", "?\xCC\xD4"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(utf8ToGbk(c.utf8), c.gbk) << ::testing::PrintToString(c.utf8);
}

} // namespace
} // namespace vorlane
