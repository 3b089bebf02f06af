// The three kinds of exchange against a loopback server: what they send,
// and what they make of the answer.
#include "tests/platform/exchange_fixture.hpp"
#include "tests/platform/reply_text.hpp"

#include "platform/platform_client.hpp"

#include <functional>
#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vorlane {
namespace {

using test::textOf;

// Any agent given to the client goes out as given.
constexpr const char *kAgent = "Mozilla/5.0 (test) Vorlane/1";

struct Exchanges : ::testing::Test {
    test::ExchangeFixture server;
    LoginState login;
    PlatformClient client{login, kAgent};

    std::string at(const std::string &path) const { return server.origin() + path; }
    // Throws if the reply is not JSON, which fails the test at that point.
    nlohmann::json echoed(const std::string &reply) { return nlohmann::json::parse(reply); }
};

// A JSON object body comes back as it is, even from a path that would otherwise classify
// ("/json/deny.html" gives "{}"). A space-led, array, HTML or empty body gives an outcome code
// taken from the final address, or empty text.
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
        // The count before and after each case shows how many requests, and so how many redirect
        // hops, the client made.
        const int before = server.requests();
        EXPECT_EQ(textOf(client.httpGet(at(c.path))), c.result) << c.path;
        EXPECT_EQ(server.requests() - before, c.requests) << c.path;
    }
}

// The host name holds login.htm, yet the text stays empty: only the path and query classify.
TEST_F(Exchanges, HostNeverCounts) {
    // curl resolves every *.localhost name to loopback.
    const std::string url =
        "http://login.htm.localhost:" + std::to_string(server.port()) + "/html/x";
    EXPECT_EQ(textOf(client.httpGet(url)), "");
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
        EXPECT_EQ(echoed(textOf(client.httpGet(at(std::string("/charset/") + c.charset))))["t"],
                  c.text)
            << c.charset;
}

TEST_F(Exchanges, WhatEachKindSends) {
    // The cookie is set before this local client is built; it shadows the fixture's client, which
    // was built while the login was still empty.
    login.cookie = "cookie2=abc; _tb_token_=t1";
    const PlatformClient client{login, kAgent}; // takes the login as it is now
    const struct {
        const char *kind;
        std::function<std::string()> exchange;
        const char *method, *agent, *contentType, *body;
    } cases[] = {
        {"GET", [&] { return textOf(client.httpGet(at("/echo"))); }, "GET", kAgent, "-", ""},
        // Body as GBK bytes, no content type.
        {"post", [&] { return textOf(client.httpPost(at("/echo"), "q=淘宝&x")); }, "POST", kAgent,
         "-", "713DCCD4B1A62678"},
        // The agent written out: what the platform sees is the point.
        {"form post",
         [&] {
             // The form post's body is the form encoding of its fields, compared in hex.
             return textOf(client.formPost(at("/echo"), {"name=禾", "b=", "c=a b"}));
         },
         "POST", "Mozilla/3.0 (compatible; Indy Library)", "application/x-www-form-urlencoded",
         "6E616D653D25453725413625424526623D26633D612B62"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(echoed(c.exchange()), nlohmann::json({{"method", c.method},
                                                        {"ua", c.agent},
                                                        {"cookie", login.cookie},
                                                        {"accept", "text/html, */*"},
                                                        {"contentType", c.contentType},
                                                        {"body", c.body}}))
            << c.kind;
}

TEST_F(Exchanges, CookieLineAlsoWhenNotSignedIn) {
    // RawCapture is used because the httplib server drops header lines with no value, and an empty
    // Cookie line is exactly what is checked.
    test::RawCapture capture;
    textOf(client.httpGet(capture.origin() + "/a"));
    textOf(client.httpPost(capture.origin() + "/b", "x"));
    textOf(client.formPost(capture.origin() + "/c", {"x=1"}));
    const auto heads = capture.heads();
    ASSERT_EQ(heads.size(), 3u);
    for (const auto &head : heads) {
        const auto start = head.find("\r\nCookie:");
        ASSERT_NE(start, std::string::npos) << head;
        // start + 2 skips the CRLF before "Cookie:", and the length runs to the next CRLF, giving
        // the header line alone.
        const std::string line = head.substr(start + 2, head.find("\r\n", start + 2) - start - 2);
        EXPECT_TRUE(line == "Cookie:" || line == "Cookie: ") << line;
    }
}

// httpPost reads every reply as GBK, whatever the declared charset, and follows redirects. Unlike
// httpGet, it maps no address to an outcome code.
TEST_F(Exchanges, HttpPostReadsTheReplyAsGbkAndFollowsRedirects) {
    const struct {
        const char *path, *body, *reply;
    } cases[] = {
        {"/gbk-reply", "", "淘宝联盟"},
        {"/r/1/json/x", "a", "{}"},
        // Not JSON, but no outcome codes here: the body as it came.
        {"/r/0/html/login.htm", "a", "<html><body>page</body></html>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(textOf(client.httpPost(at(c.path), c.body)), c.reply) << c.path;
}

TEST_F(Exchanges, Failures) {
    std::string closed;
    {
        // The fixture is destroyed at the end of the block, so its origin names a port on which
        // nothing listens any more.
        test::ExchangeFixture gone("127.0.0.5");
        closed = gone.origin();
    }
    const struct {
        const char *what;
        std::function<ExchangeReply()> exchange;
    } cases[] = {
        {"GET answered 404", [&] { return client.httpGet(at("/status/404")); }},
        {"GET answered 500", [&] { return client.httpGet(at("/status/500")); }},
        {"post answered 503", [&] { return client.httpPost(at("/status/503"), "x"); }},
        // A form post never follows a redirect.
        {"form post redirected", [&] { return client.formPost(at("/r/0/json/x"), {"a=1"}); }},
        // Nobody listening, and schemes other than HTTP.
        {"nobody listening", [&] { return client.httpGet(closed + "/json/x"); }},
        {"a file address", [&] { return client.httpGet("file:///etc/hostname"); }},
    };
    // Each failing exchange gives an ExchangeReply that tests false.
    for (const auto &c : cases)
        EXPECT_FALSE(c.exchange()) << c.what;
    // A direct form post succeeds, so the redirected case above fails because of the redirect, not
    // because of the form post.
    EXPECT_EQ(textOf(client.formPost(at("/json/x"), {"a=1"})), "{}")
        << "a form post answered directly";
}

} // namespace
} // namespace vorlane
