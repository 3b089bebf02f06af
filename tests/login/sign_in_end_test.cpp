// When a sign-in ends and what it keeps, on pages a test controls: a login
// host that sends the user on to the home host at once, and home pages that
// name the login host in their address or flood the cookie jar.
#include "channel/command_table.hpp"
#include "channel/message_port.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/page_server.hpp"
#include "tests/support/program_on_display.hpp"
#include "tests/support/temp_env.hpp"
#include "tests/support/x11_probe.hpp"

#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sstream>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char *kLoginCaption = "淘宝帐号登陆";

std::string fileText(const fs::path &path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

class SignInEnd : public test::ProgramOnDisplay {
protected:
    test::PageServer home{"127.0.0.3", TEST_PAGES_DIR};
    test::PageServer loginHost{"127.0.0.4", TEST_PAGES_DIR};
    const fs::path log = env.root() / "vorlane.log";
    const fs::path registry = fs::path(env.configHome()) / "Vorlane" / "registry.ini";

    SignInEnd() : ProgramOnDisplay(TEST_PAGES_DIR) {}

    // The login page sends the user on to this page of the home host.
    void start(const std::string &landing) {
        loginHost.serveText("/member/login.jhtml", "<!DOCTYPE html><script>location.replace(" +
                                                       json(home.origin() + landing).dump() +
                                                       ");</script>");
        setenv("VORLANE_API_URL", home.origin().c_str(), 1);
        setenv("VORLANE_HOME_URL", home.origin().c_str(), 1);
        setenv("VORLANE_LOGIN_URL", loginHost.origin().c_str(), 1);
        setenv("VORLANE_LOG", log.c_str(), 1);
        app = std::make_unique<test::ChildProcess>(
            std::vector<std::string>{test::binDir() + "/Vorlane"});
        ASSERT_FALSE(site.waitResult("login").is_null()) << "the maker's page never loaded";
    }
    void TearDown() override {
        if (!app)
            return;
        EXPECT_EQ(sendMessage(static_cast<uint32_t>(app->pid()), command::ExitApp), 0);
        EXPECT_EQ(app->waitFor(20s), 0);
    }
    std::future<json> showLogin() {
        return std::async(std::launch::async,
                          [this] { return site.evalInPage("return TApp.hShowTkLogin();", 90s); });
    }
    static bool answered(std::future<json> &answer, std::chrono::seconds within) {
        return answer.wait_for(within) == std::future_status::ready;
    }
};

TEST_F(SignInEnd, AHomePageNamingTheLoginHostInItsAddressEndsTheSignIn) {
    home.serveText("/landing.html", R"(<!DOCTYPE html><script>
        document.cookie = "_tb_token_=T20; path=/"; document.cookie = "sid=abc; path=/";
        </script>)");
    start("/landing.html?from=127.0.0.4&redirectURL=http%3A%2F%2F127.0.0.4%2F");
    auto answer = showLogin();
    ASSERT_TRUE(answered(answer, 60s)) << "the sign-in was never captured";
    EXPECT_EQ(answer.get(), 1);
    EXPECT_NE(fileText(registry).find("\ntoken=T20\n"), std::string::npos) << fileText(registry);
}

TEST_F(SignInEnd, AFloodedCookieJarIsRefusedAndNothingStored) {
    // 400 cookies of 3,000 bytes: far past what any Cookie header carries.
    home.serveText("/flood.html", R"(<!DOCTYPE html><script>
        const value = 'v'.repeat(3000);
        for (let i = 0; i < 400; ++i) document.cookie = 'c' + i + '=' + value + '; path=/';
        document.cookie = "_tb_token_=T19; path=/";
        </script>)");
    start("/flood.html");
    auto answer = showLogin();
    ASSERT_TRUE(test::eventually(
        [&] { return fileText(log).find("sign-in not kept") != std::string::npos; }, 60s))
        << "no refusal logged";
    // The window stays with its message until the user closes it.
    EXPECT_FALSE(answered(answer, 0s));
    EXPECT_FALSE(fs::exists(registry));
    std::optional<unsigned long> dialog = x11.findByTitle(kLoginCaption, app->pid());
    ASSERT_TRUE(dialog.has_value());
    const auto shown = x11.geometry(*dialog);
    x11.press(shown.x + 480, shown.y + 17); // the close button
    x11.release();
    ASSERT_TRUE(answered(answer, 20s)) << "the close button did not end the window";
    EXPECT_EQ(answer.get(), 2);
    EXPECT_FALSE(fs::exists(registry));
}

} // namespace
} // namespace vorlane
