// The login window as a user sees it: the real program under Openbox, a
// page of the maker's site calling hShowTkLogin, the emulated platform's
// sign-in pages on a login host of their own.
#include "tools/platform_emulator/login_emulator.hpp"
#include "tools/platform_emulator/platform_emulator.hpp"

#include "channel/command_table.hpp"
#include "channel/message_port.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/page_server.hpp"
#include "tests/support/process_tree.hpp"
#include "tests/support/program_on_display.hpp"
#include "tests/support/temp_env.hpp"
#include "tests/support/x11_probe.hpp"

#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char *kLoginCaption = "淘宝帐号登陆";

int red(unsigned long p) {
    return static_cast<int>((p >> 16) & 0xFF);
}
int green(unsigned long p) {
    return static_cast<int>((p >> 8) & 0xFF);
}

class LoginWindow : public test::ProgramOnDisplay {
protected:
    emulator::PlatformEmulator api{"127.0.0.3"};
    emulator::LoginEmulator login{api, "127.0.0.4"};

    LoginWindow() : ProgramOnDisplay(TEST_PAGES_DIR) {}

    void SetUp() override {
        setenv("VORLANE_API_URL", api.origin().c_str(), 1);
        setenv("VORLANE_HOME_URL", api.origin().c_str(), 1);
        setenv("VORLANE_LOGIN_URL", login.origin().c_str(), 1);
        app = std::make_unique<test::ChildProcess>(
            std::vector<std::string>{test::binDir() + "/Vorlane"});
        ASSERT_FALSE(site.waitResult("login").is_null()) << "the maker's page never loaded";
    }
    void TearDown() override {
        EXPECT_EQ(sendMessage(static_cast<uint32_t>(app->pid()), command::ExitApp), 0);
        EXPECT_EQ(app->waitFor(20s), 0);
    }

    // hShowTkLogin from the page, which waits in it; its answer, later.
    std::future<json> showLogin(std::chrono::seconds timeout = 90s) {
        return std::async(std::launch::async, [this, timeout] {
            return site.evalInPage("return TApp.hShowTkLogin();", timeout);
        });
    }
    unsigned long window(const char *title) {
        std::optional<unsigned long> found;
        EXPECT_TRUE(test::eventually(
            [&] { return (found = x11.findByTitle(title, app->pid())).has_value(); },
            60s)) // slow under load
            << title;
        return found.value_or(0);
    }
    std::set<pid_t> webProcesses() {
        std::set<pid_t> found;
        for (pid_t pid : test::processTree(app->pid()))
            if (test::processName(pid).starts_with("WebKitWebProces"))
                found.insert(pid);
        return found;
    }
    static bool answered(std::future<json> &answer, std::chrono::seconds within) {
        return answer.wait_for(within) == std::future_status::ready;
    }
    void click(int x, int y) {
        x11.press(x, y);
        x11.release();
    }
};

// The login window shown over the main window at its opening size; closed
// by its button at the end when a test left it open.
class LoginWindowShown : public LoginWindow {
protected:
    test::X11Probe::Geometry owner;
    std::set<pid_t> before; // the web processes before the login window
    std::future<json> answer;
    unsigned long dialog = 0;
    test::X11Probe::Geometry shown;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LoginWindow::SetUp());
        const unsigned long main = window("禾风淘客助手");
        ASSERT_TRUE(test::eventually([&] { return x11.geometry(main).width == 975; }, 10s));
        owner = x11.geometry(main);
        before = webProcesses();
        answer = showLogin();
        dialog = window(kLoginCaption);
        ASSERT_NE(dialog, 0u);
        ASSERT_TRUE(test::eventually([&] { return x11.geometry(dialog).width == 491; }, 10s));
        shown = x11.geometry(dialog);
    }
    void TearDown() override {
        if (answer.valid() && !answered(answer, 0s)) {
            EXPECT_EQ(closeByButton(), 2);
        }
        LoginWindow::TearDown();
    }

    // Moves onto the close button (box at 450, 2, 30 wide) where the window is
    // now, as a user would, and clicks it.
    int closeByButton() {
        const auto at = x11.geometry(dialog);
        x11.glide(at.x + 300, at.y + 20, at.x + 450 + 30, at.y + 2 + 15);
        click(at.x + 450 + 30, at.y + 2 + 15);
        if (!answered(answer, 20s)) {
            ADD_FAILURE() << "the close button did not end the window";
            return 0;
        }
        return answer.get().get<int>();
    }
    // The web process that came with the login window.
    pid_t ownWebProcess() {
        pid_t own = 0;
        test::eventually(
            [&] {
                for (pid_t pid : webProcesses())
                    if (!before.contains(pid))
                        own = pid;
                return own != 0;
            },
            10s);
        return own;
    }
};

TEST_F(LoginWindowShown, OpensCentredOverTheMainWindow) {
    EXPECT_EQ(shown, (test::X11Probe::Geometry{owner.x + (975 - 491) / 2, owner.y + (650 - 452) / 2,
                                               491, 452}));
}

// The caption band of the background, the grey margin beside the browser,
// and the close button's white glyph (box at 463, 6).
TEST_F(LoginWindowShown, PaintsItsBackgroundAndCloseGlyph) {
    ASSERT_TRUE(test::eventually(
        [&] {
            const unsigned long band = x11.pixel(shown.x + 100, shown.y + 20);
            return green(band) > 0x80 && red(band) < 0x40;
        },
        10s))
        << std::hex << x11.pixel(shown.x + 100, shown.y + 20);
    EXPECT_EQ(x11.pixel(shown.x, shown.y + 200), 0xB4B4B4u);
    EXPECT_EQ(x11.pixel(shown.x + 464, shown.y + 6), 0xFFFFFFu);
}

TEST_F(LoginWindowShown, RunsTheLoginPageInAWebProcessOfItsOwn) {
    EXPECT_NE(ownWebProcess(), 0) << "no web process came with the login window";
}

TEST_F(LoginWindowShown, TheMainWindowAnswersOtherCommandsMeanwhile) {
    auto other = std::async(std::launch::async, [this] {
        return sendMessage(static_cast<uint32_t>(app->pid()), command::GetMmid);
    });
    ASSERT_EQ(other.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(other.get(), 0);
    EXPECT_FALSE(answered(answer, 0s));
}

TEST_F(LoginWindowShown, DraggingTheCaptionBandMovesIt) {
    x11.press(shown.x + 100, shown.y + 20);
    std::this_thread::sleep_for(200ms);
    x11.glide(shown.x + 100, shown.y + 20, shown.x + 160, shown.y + 60);
    x11.release();
    EXPECT_TRUE(test::eventually([&] { return x11.geometry(dialog).x == shown.x + 60; }, 10s))
        << x11.geometry(dialog).x << "," << x11.geometry(dialog).y;
    EXPECT_EQ(x11.geometry(dialog).y, shown.y + 40);
    std::this_thread::sleep_for(300ms); // the window manager ends its move first
}

TEST_F(LoginWindowShown, TheCloseButtonTurnsRedWhenHovered) {
    x11.glide(shown.x + 300, shown.y + 20, shown.x + 480, shown.y + 17);
    EXPECT_TRUE(test::eventually(
        [&] {
            const unsigned long hover = x11.pixel(shown.x + 453, shown.y + 18);
            return red(hover) > 0x90 && green(hover) < 0x60;
        },
        10s))
        << std::hex << x11.pixel(shown.x + 453, shown.y + 18);
}

TEST_F(LoginWindowShown, TheCloseButtonEndsItWithTwoWithoutASignIn) {
    EXPECT_EQ(closeByButton(), 2);
    EXPECT_TRUE(test::eventually([&] { return !x11.findByTitle(kLoginCaption, app->pid()); }, 10s));
    EXPECT_EQ(login.signIns(), 0);
}

TEST_F(LoginWindowShown, HiddenItHoldsNoWebProcess) {
    const pid_t own = ownWebProcess();
    ASSERT_NE(own, 0);
    ASSERT_EQ(closeByButton(), 2);
    EXPECT_TRUE(test::eventually([&] { return !webProcesses().contains(own); }, 20s));
}

TEST_F(LoginWindow, SignInCapturesTheHomeCookiesAndThePlatformUsesThem) {
    auto switches = api.switches();
    switches.staleTokenCookie = true; // a second token, set first: the last one wins
    api.setSwitches(switches);
    auto answer = showLogin();
    const unsigned long dialog = window(kLoginCaption);
    ASSERT_TRUE(test::eventually([&] { return login.formsShown() == 1; }, 30s))
        << "no sign-in form";
    std::this_thread::sleep_for(500ms); // let the form take the focus
    x11.type(dialog, "demo\tsecret\n");
    ASSERT_TRUE(answered(answer, 60s)) << "the sign-in was never captured";
    EXPECT_EQ(answer.get(), 1);

    // HttpOnly cookie2 in, the login host's own cookie out, in the order set.
    const auto session = api.session();
    const std::string cookie = "_TB_TOKEN_=Stale" + session.token + "; " + session.cookie;
    const fs::path folder = fs::path(env.configHome()) / "Vorlane";
    std::stringstream text;
    text << std::ifstream(folder / "registry.ini").rdbuf();
    EXPECT_NE(text.str().find("[HKEY_CURRENT_USER\\Software\\Vorlane]\ncookie=" + cookie +
                              "\ntoken=" + session.token + "\n"),
              std::string::npos)
        << text.str();
    struct stat st {};
    ASSERT_EQ(stat((folder / "registry.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A platform command now goes out in the account's name.
    api.clearRequests();
    EXPECT_EQ(site.evalInPage("return TApp.hGetTkInfo();"), 2); // signed in, no site of ours yet
    const auto lookups = api.requestsTo("/common/adzone/newSelfAdzone2.json");
    ASSERT_FALSE(lookups.empty());
    EXPECT_EQ(lookups[0].header("Cookie"), cookie);
    EXPECT_EQ(lookups[0].param("_tb_token_"), session.token);

    // Shown again with the login still valid, it ends by itself with 1.
    auto again = showLogin();
    ASSERT_TRUE(answered(again, 30s)) << "a valid login did not close the window";
    EXPECT_EQ(again.get(), 1);
    EXPECT_EQ(login.signIns(), 1);
}

TEST_F(LoginWindow, SignInStandsWhenTheRegistryCopyCannotBeWritten) {
    // A file where the configuration folder should be: no copy can be made.
    std::ofstream(fs::path(env.configHome()) / "Vorlane") << "in the way";
    auto answer = showLogin();
    const unsigned long dialog = window(kLoginCaption);
    ASSERT_TRUE(test::eventually([&] { return login.formsShown() == 1; }, 30s))
        << "no sign-in form";
    std::this_thread::sleep_for(500ms);
    x11.type(dialog, "demo\tsecret\n");
    ASSERT_TRUE(answered(answer, 60s)) << "the sign-in was never captured";
    EXPECT_EQ(answer.get(), 1);
    EXPECT_TRUE(fs::is_regular_file(fs::path(env.configHome()) / "Vorlane"));
    api.clearRequests();
    EXPECT_EQ(site.evalInPage("return TApp.hGetTkInfo();"), 2);
    const auto lookups = api.requestsTo("/common/adzone/newSelfAdzone2.json");
    ASSERT_FALSE(lookups.empty());
    EXPECT_EQ(lookups[0].header("Cookie"), api.session().cookie);
}

TEST_F(LoginWindow, TheProgramEndsWhileItIsOpen) {
    auto answer = showLogin(5s); // the page goes with the program: no answer
    ASSERT_NE(window(kLoginCaption), 0u);
    EXPECT_EQ(sendMessage(static_cast<uint32_t>(app->pid()), command::ExitApp), 0);
    EXPECT_EQ(app->waitFor(20s), 0);
}

} // namespace
} // namespace vorlane
