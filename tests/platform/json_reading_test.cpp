// The reading rules every platform operation shares.
#include "platform/json_reading.hpp"
#include "platform/report_answer.hpp"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// Only text that begins with '{' counts as a JSON reply. A leading space, an array, empty text and
// "nck" do not.
TEST(JsonReading, WhatCountsAsJson) {
    const struct {
        const char *reply;
        bool json;
    } cases[] = {
        {"{}", true},   {"{\"a\":1}", true}, {" {}", false},
        {"[1]", false}, {"", false},         {"nck", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isJsonReply(c.reply), c.json) << '"' << c.reply << '"';
}

// Parsing accepts trailing text after the object and comments inside it. A truncated object and
// empty text throw JsonError.
TEST(JsonReading, LenientParse) {
    const struct {
        const char *text;
        int a;
    } parsed[] = {
        {"{\"a\":1} trailing <html>", 1},
        {"{/* note */\"a\":2}", 2},
    };
    for (const auto &c : parsed)
        EXPECT_EQ(parseLenient(c.text)["a"], c.a) << c.text;
    for (const char *broken : {"{\"a\":", ""})
        EXPECT_THROW(parseLenient(broken), JsonError) << '"' << broken << '"';
}

// Each member is read three ways: as text, as a boolean and as an array pointer. A missing member
// behaves like an empty string for all three.
TEST(JsonReading, MemberReads) {
    const Json o = parseLenient(R"({"s":"禾风","n":12,"f":1.5,"b":true,"z":null,"o":{"k":[1,"二"]},
        "a":[1],"bs":"TRUE","b0":0,"bf":"false","e":""})");
    const struct {
        const char *name;
        const char *text;
        bool boolean;
        bool array;
    } cases[] = {
        {"s", "禾风", false, false}, {"n", "12", true, false},
        {"f", "1.5", true, false},   {"b", "true", true, false},
        {"z", "null", false, false}, {"o", R"({"k":[1,"二"]})", true, false},
        {"a", "[1]", true, true},    {"bs", "TRUE", true, false},
        {"b0", "0", false, false},   {"bf", "false", false, false},
        {"e", "", false, false},     {"missing", "", false, false},
    };
    // Per the cases: textMember gives strings raw and anything else as compact JSON. booleanMember
    // is true for true, non-zero numbers, objects, arrays and the string "TRUE", and false for
    // null, 0, "false", "" and other strings.
    for (const auto &c : cases) {
        EXPECT_EQ(textMember(o, c.name), c.text) << c.name;
        EXPECT_EQ(booleanMember(o, c.name), c.boolean) << c.name;
        EXPECT_EQ(arrayMember(o, c.name) != nullptr, c.array) << c.name;
    }
    // Object reads of missing members chain to null and never fail.
    EXPECT_TRUE(objectMember(objectMember(o, "missing"), "deeper").is_null());
    EXPECT_EQ(compactText(objectMember(o, "missing")), "null");
    EXPECT_EQ(textMember(objectMember(o, "s"), "k"), "");
    // plainMember gives nullptr for a null member, but throws for a member that is absent or when
    // the value is not an object.
    EXPECT_EQ(plainMember(o, "z"), nullptr);
    EXPECT_THROW(plainMember(o, "missing"), JsonError);
    EXPECT_THROW(plainMember(Json::array(), "a"), JsonError);
}

TEST(JsonReading, CompactTextKeepsOrderAndCharacters) {
    // Spaces between tokens go, member order is kept as written, and the Chinese character and
    // escaped quotes come back unchanged.
    EXPECT_EQ(compactText(parseLenient(R"({ "z" : 1, "a" : "淘 \"x\"", "m" : [ ] })")),
              R"({"z":1,"a":"淘 \"x\"","m":[]})");
}

// When data and info.ok is true, the answer is data's countMap and datas in that order. Other
// members are dropped, and a missing countMap becomes null.
TEST(ReportAnswer, CountMapAndDatasOrWhatCameBack) {
    const struct {
        const char *reply;
        const char *answer;
    } cases[] = {
        {R"({"data":{"datas":[{"d":1}],"countMap":{"c":2},"x":3},"info":{"ok":true}})",
         R"({"countMap":{"c":2},"datas":[{"d":1}]})"},
        {R"({"data":{"datas":[]},"info":{"ok":true}})", R"({"countMap":null,"datas":[]})"},
        {R"({"data":{"countMap":{}},"info":{"ok":false}})", ""},
        {R"({"data":{"countMap":{}},"ok":true})", ""},
        {"nck", "nck"},
        {"", ""},
    };
    // The cases show more: info.ok false, or ok outside info, gives "". Text that is not JSON,
    // such as "nck" or "", is passed through unchanged.
    for (const auto &c : cases)
        EXPECT_EQ(reportAnswer(c.reply), c.answer) << c.reply;
    EXPECT_THROW(reportAnswer("{broken"), JsonError);
}

} // namespace
} // namespace vorlane
