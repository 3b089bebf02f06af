// The emulated account sign-in over real HTTP: the form, the cookies each
// host sets, the one-time ticket, and the API accepting exactly that session.
#include "tools/platform_emulator/login_emulator.hpp"
#include "tools/platform_emulator/platform_emulator.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

namespace vorlane {
namespace {

// Collects every Set-Cookie header in the order received. r must hold a response, since it is
// dereferenced without a check.
std::vector<std::string> setCookies(const httplib::Result &r) {
    std::vector<std::string> out;
    auto [begin, end] = r->headers.equal_range("Set-Cookie");
    for (auto it = begin; it != end; ++it)
        out.push_back(it->second);
    return out;
}

class LoginFlow : public ::testing::Test {
protected:
    // The API and login hosts sit on different loopback addresses, so each host's cookies stay
    // apart.
    emulator::PlatformEmulator api{"127.0.0.3"};
    // Built from api, so it must be declared after api; members are initialised in declaration
    // order.
    emulator::LoginEmulator login{api, "127.0.0.4"};
    httplib::Client loginHost{login.origin()};
    httplib::Client homeHost{api.origin()};
    // Initialised after api for the same reason, since it embeds the encoded home page address.
    const std::string query = "/member/login.jhtml?style=mini&redirectURL=" +
                              httplib::detail::encode_query_param(api.homePage());

    // Signs in with the form; the answer of the login host.
    httplib::Result submit(const std::string &account, const std::string &password) {
        return loginHost.Post("/member/login.jhtml",
                              httplib::Params{{"account", account},
                                              {"password", password},
                                              {"redirectURL", api.homePage()}});
    }
};

// Covers the whole sign-in: the form, the login cookie and a redirect to the home host with a
// ticket. It then checks that the ticket sets the session cookies, cannot be used twice, and that
// a second visit with the login cookie skips the form.
TEST_F(LoginFlow, SignInSetsEachHostsCookiesAndReturnsHome) {
    auto form = loginHost.Get(query);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->status, 200);
    for (const char *part : {"name=\"account\"", "type=\"password\"", ">登录</button>"})
        EXPECT_NE(form->body.find(part), std::string::npos) << part;

    auto signedIn = submit("demo", "secret");
    ASSERT_TRUE(signedIn);
    EXPECT_EQ(signedIn->status, 302);
    const auto loginCookies = setCookies(signedIn);
    ASSERT_EQ(loginCookies.size(), 1u);
    EXPECT_TRUE(loginCookies[0].starts_with("lgc=")) << loginCookies[0];
    const std::string next = signedIn->get_header_value("Location");
    ASSERT_TRUE(next.starts_with(api.origin() + "/member/sign_in_done.htm?ticket=")) << next;

    // Strips the origin so the path can be sent through the home host's client.
    const std::string path = next.substr(api.origin().size());
    auto done = homeHost.Get(path);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->status, 302);
    EXPECT_EQ(done->get_header_value("Location"), api.homePage());
    const auto session = api.session();
    std::vector<std::string> expected;
    for (const auto &c : session.cookies)
        expected.push_back(c.name + "=" + c.value + "; Path=/" + (c.httpOnly ? "; HttpOnly" : ""));
    EXPECT_EQ(setCookies(done), expected);
    EXPECT_TRUE(expected[1].starts_with("cookie2=") && expected[1].ends_with("; HttpOnly"));
    // The token keeps letters of both cases.
    EXPECT_NE(session.token, [&] {
        std::string lower = session.token;
        for (char &ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return lower;
    }()) << session.token;
    // A ticket works once.
    EXPECT_EQ(homeHost.Get(path)->status, 403);

    // With the login host's cookie the form goes on to the home page at once.
    httplib::Headers withLogin{{"Cookie", loginCookies[0].substr(0, loginCookies[0].find(';'))}};
    auto again = loginHost.Get(query, withLogin);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 302);
    EXPECT_TRUE(
        again->get_header_value("Location").starts_with(api.origin() + "/member/sign_in_done.htm"));
    // The shortcut through the login cookie does not count as another sign-in.
    EXPECT_EQ(login.signIns(), 1);
}

TEST_F(LoginFlow, EmptyFieldsAndForeignRedirectsAreRefused) {
    // An empty password shows the form again with status 200 and a message, and records no
    // sign-in.
    auto empty = submit("demo", "");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 200);
    EXPECT_NE(empty->body.find("请输入帐号和密码"), std::string::npos);
    EXPECT_EQ(login.signIns(), 0);
    // A redirect elsewhere than the home site ends on the home page instead.
    auto evil = loginHost.Post("/member/login.jhtml",
                               httplib::Params{{"account", "a"},
                                               {"password", "b"},
                                               {"redirectURL", "http://127.0.0.9/steal"}});
    ASSERT_TRUE(evil);
    const std::string location = evil->get_header_value("Location");
    const auto mark = location.find("&redirectURL=");
    ASSERT_NE(mark, std::string::npos) << location;
    // 13 is the length of "&redirectURL=". The decoded rest must be the home page, not the address
    // the form was given.
    EXPECT_EQ(httplib::detail::decode_url(location.substr(mark + 13), true), api.homePage());
    // The redirect address is shown escaped in the form.
    auto form = loginHost.Get("/member/login.jhtml?redirectURL=%22%3E%3Cscript%3E");
    ASSERT_TRUE(form);
    // The raw quote-bracket-script sequence must not appear in the page, so the address was
    // escaped.
    EXPECT_EQ(form->body.find("\"><script>"), std::string::npos);
}

TEST_F(LoginFlow, StaleTokenCookieComesFirst) {
    auto switches = api.switches();
    switches.staleTokenCookie = true;
    api.setSwitches(switches);
    const std::string next = submit("demo", "x")->get_header_value("Location");
    auto done = homeHost.Get(next.substr(api.origin().size()));
    ASSERT_TRUE(done);
    const auto cookies = setCookies(done);
    // With staleTokenCookie set, five cookies come back and the stale token is the first of them.
    ASSERT_EQ(cookies.size(), 5u);
    EXPECT_TRUE(cookies[0].starts_with("_TB_TOKEN_=Stale")) << cookies[0];
}

TEST_F(LoginFlow, TheApiAcceptsExactlyTheSession) {
    const auto session = api.session();
    const std::string path =
        "/common/adzone/newSelfAdzone2.json?tag=29&_tb_token_=" + session.token;
    // The session's full cookie with its token is accepted with 200.
    auto in = homeHost.Get(path, {{"Cookie", session.cookie}});
    ASSERT_TRUE(in);
    EXPECT_EQ(in->status, 200);
    // The right token with another cookie2 is sent to the login page, so the token alone is not
    // enough.
    auto out = homeHost.Get(path, {{"Cookie", "cookie2=someoneelse; _tb_token_=" + session.token}});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 302);
    EXPECT_NE(out->get_header_value("Location").find("/member/login.htm"), std::string::npos);
    auto anonymous = homeHost.Get(path);
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 302); // outside demo mode no login is no account
}

} // namespace
} // namespace vorlane
