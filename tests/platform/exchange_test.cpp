// The three kinds of exchange against a loopback server: what they send,
// and what they make of the answer.
#include "tests/platform/exchange_fixture.hpp"

#include "platform/platform_client.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vorlane {
namespace {

constexpr const char *kAgent = "Mozilla/5.0 (test) Vorlane/1";

struct Exchanges : ::testing::Test {
    test::ExchangeFixture server;
    LoginState login;
    PlatformClient client{login, kAgent};

    std::string at(const std::string &path) const { return server.origin() + path; }
    nlohmann::json echoed(const std::string &reply) { return nlohmann::json::parse(reply); }
};

TEST_F(Exchanges, HttpGetGivesJsonOrTheOutcomeCode) {
    const struct {
        const char *path;
        const char *result;
        int requests;
    } cases[] = {
        {"/json/deny.html", "{}", 1},
        {"/space-json/x", "", 1},
        {"/space-json/login.htm", "nck", 1},
        {"/array/limit_status.htm", "ntk", 1},
        {"/html/member/Login.HTM", "nck", 1},
        {"/html/member/Login.HTM?from=x", "nck", 1},
        {"/html/a/login.html", "nck", 1},
        {"/html/member/login.jhtml", "", 1},
        {"/html/jump?url=https%3A%2F%2Flogin.example.com%2Fmember%2Flogin.htm", "nck", 1},
        {"/html/deny.html?next=login.htm", "ndk", 1},
        {"/html/plain", "", 1},
        {"/empty/x", "", 1},
        {"/empty/limit_status.htm", "ntk", 1},
        // The path that counts is the final one.
        {"/r/2/html/member/login.htm", "nck", 4},
        {"/r/0/json/x", "{}", 2},
        // 14 redirects are followed; a 15th answer ends the exchange empty,
        // classified by the address that gave it.
        {"/r/13/json/ok", "{}", 15},
        {"/r/14/json/ok", "", 15},
        {"/r/14/json/login.htm", "nck", 15},
    };
    for (const auto &c : cases) {
        const int before = server.requests();
        EXPECT_EQ(client.httpGet(at(c.path)), c.result) << c.path;
        EXPECT_EQ(server.requests() - before, c.requests) << c.path;
    }
}

TEST_F(Exchanges, HostNeverCounts) {
    // curl resolves every *.localhost name to loopback.
    const std::string url =
        "http://login.htm.localhost:" + std::to_string(server.port()) + "/html/x";
    EXPECT_EQ(client.httpGet(url), "");
}

TEST_F(Exchanges, RepliesDecodedByTheirDeclaredCharset) {
    const struct {
        const char *charset;
        const char *text;
    } cases[] = {
        {"-", "中文 é"},      {"UTF-8", "中文 é"},    {"GBK", "中文 e"},
        {"gb2312", "中文 e"}, {"ISO-8859-1", "?? é"}, {"x-unknown", "中文 é"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(echoed(client.httpGet(at(std::string("/charset/") + c.charset)))["t"], c.text)
            << c.charset;
}

TEST_F(Exchanges, WhatEachKindSends) {
    login.cookie = "cookie2=abc; _tb_token_=t1";
    const std::string sentCookie = login.cookie;
    const PlatformClient client{login, kAgent};
    const auto get = echoed(client.httpGet(at("/echo")));
    EXPECT_EQ(get, nlohmann::json({{"method", "GET"},
                                   {"ua", kAgent},
                                   {"cookie", sentCookie},
                                   {"accept", "text/html, */*"},
                                   {"contentType", "-"},
                                   {"body", ""}}));
    // Body as GBK bytes, no content type.
    const auto post = echoed(client.httpPost(at("/echo"), "q=淘宝&x"));
    EXPECT_EQ(post, nlohmann::json({{"method", "POST"},
                                    {"ua", kAgent},
                                    {"cookie", sentCookie},
                                    {"accept", "text/html, */*"},
                                    {"contentType", "-"},
                                    {"body", "713DCCD4B1A62678"}}));
    const auto form = echoed(client.formPost(at("/echo"), {"name=禾", "b=", "c=a b"}));
    EXPECT_EQ(form, nlohmann::json({{"method", "POST"},
                                    {"ua", kFormPostAgent},
                                    {"cookie", sentCookie},
                                    {"accept", "text/html, */*"},
                                    {"contentType", "application/x-www-form-urlencoded"},
                                    {"body", "6E616D653D25453725413625424526623D26633D612B62"}}));
}

TEST_F(Exchanges, CookieLineAlsoWhenNotSignedIn) {
    test::RawCapture capture;
    client.httpGet(capture.origin() + "/a");
    client.httpPost(capture.origin() + "/b", "x");
    client.formPost(capture.origin() + "/c", {"x=1"});
    const auto heads = capture.heads();
    ASSERT_EQ(heads.size(), 3u);
    for (const auto &head : heads) {
        const auto start = head.find("\r\nCookie:");
        ASSERT_NE(start, std::string::npos) << head;
        const std::string line = head.substr(start + 2, head.find("\r\n", start + 2) - start - 2);
        EXPECT_TRUE(line == "Cookie:" || line == "Cookie: ") << line;
    }
}

TEST_F(Exchanges, HttpPostReadsTheReplyAsGbkAndFollowsRedirects) {
    EXPECT_EQ(client.httpPost(at("/gbk-reply"), ""), "淘宝联盟");
    EXPECT_EQ(client.httpPost(at("/r/1/json/x"), "a"), "{}");
    // Not JSON, but no outcome codes here: the body as it came.
    EXPECT_EQ(client.httpPost(at("/r/0/html/login.htm"), "a"), "<html><body>page</body></html>");
}

TEST_F(Exchanges, Failures) {
    EXPECT_THROW(client.httpGet(at("/status/404")), ExchangeError);
    EXPECT_THROW(client.httpGet(at("/status/500")), ExchangeError);
    EXPECT_THROW(client.httpPost(at("/status/503"), "x"), ExchangeError);
    // A form post never follows a redirect.
    EXPECT_THROW(client.formPost(at("/r/0/json/x"), {"a=1"}), ExchangeError);
    EXPECT_EQ(client.formPost(at("/json/x"), {"a=1"}), "{}");
    // Nobody listening, and schemes other than HTTP.
    std::string closed;
    {
        test::ExchangeFixture gone("127.0.0.5");
        closed = gone.origin();
    }
    EXPECT_THROW(client.httpGet(closed + "/json/x"), ExchangeError);
    EXPECT_THROW(client.httpGet("file:///etc/hostname"), ExchangeError);
}

} // namespace
} // namespace vorlane
