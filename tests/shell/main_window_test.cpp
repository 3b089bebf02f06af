// The main window as a user and the window manager see it: real program,
// real X window under Openbox, pages served from loopback.
#include "channel/command_table.hpp"
#include "channel/message_port.hpp"
#include "channel/port_server.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/installed_program.hpp"
#include "tests/support/page_server.hpp"
#include "tests/support/program_on_display.hpp"
#include "tests/support/temp_env.hpp"
#include "tests/support/x11_probe.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char *kCaption = "禾风淘客助手";

class MainWindow : public test::ProgramOnDisplay {
protected:
    test::PageServer qq{"127.0.0.4", TEST_PAGES_DIR, &mailbox};

    MainWindow() : ProgramOnDisplay(TEST_PAGES_DIR) {
        setenv("VORLANE_QQLOGIN_HOST", "127.0.0.4", 1);
        unsetenv("VORLANE_TOUR");
        site.serveText("/qq-origin", qq.origin());
    }

    // Starts the program; it is the session's main window once it owns the mailbox.
    void start(const std::string &program) {
        app = std::make_unique<test::ChildProcess>(std::vector<std::string>{program});
        ASSERT_TRUE(
            test::eventually([&] { return mailbox.mainWnd() == uint32_t(app->pid()); }, 20s))
            << program << " never became the main window";
    }

    // Evaluates in the maker's login page, which the tests drive.
    json page(const std::string &body) { return site.evalInPage(body); }

    json innerSizeOnceIt(const std::string &condition) {
        return page("await until(() => " + condition +
                    ", 10000); return [innerWidth, innerHeight];");
    }
};

TEST_F(MainWindow, StartPagesWithTheMakersSiteReachable) {
    ASSERT_NO_FATAL_FAILURE(start(test::binDir() + "/Vorlane"));
    const json login = site.waitResult("login");
    ASSERT_FALSE(login.is_null());
    EXPECT_EQ(login["typeofTApp"], "object");
    // The local page gave way to the login page, whose QQ login is shown.
    EXPECT_EQ(page("await until(() => document.visibilityState === 'visible');"
                   "return [document.visibilityState, "
                   "getComputedStyle(document.getElementById('qqlogin')).display];"),
              json({"visible", "inline"}));
    // The QQ frame's own chrome is hidden; the frame has no bridge.
    EXPECT_EQ(qq.waitResult("qq"), json({{"layMainHidden", true}, {"typeofTApp", "undefined"}}));
    // The group folder exists after start-up.
    EXPECT_TRUE(fs::is_directory(env.dataHome() + "/Vorlane/Group"));
}

// The program started, its window open at its first size and the maker's
// login page loaded in it.
class MainWindowShown : public MainWindow {
protected:
    unsigned long window = 0;
    test::X11Probe::Geometry opened;
    int sw = x11.screenWidth(), sh = x11.screenHeight();

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(start(test::binDir() + "/Vorlane"));
        std::optional<unsigned long> found;
        ASSERT_TRUE(test::eventually(
            [&] { return (found = x11.findByTitle(kCaption, app->pid())).has_value(); }, 20s))
            << "no window titled " << kCaption;
        window = *found;
        ASSERT_TRUE(test::eventually([&] { return x11.geometry(window).width == 975; }, 10s))
            << "the window never reached its opening width; it is " << x11.geometry(window).width;
        opened = x11.geometry(window);
        ASSERT_FALSE(site.waitResult("login").is_null()) << "the login page never reported";
    }

    bool maximised() { return x11.hasState(window, "_NET_WM_STATE_MAXIMIZED_VERT"); }
};

TEST_F(MainWindowShown, OpensCentredAtItsMinimumSize) {
    EXPECT_EQ(opened, (test::X11Probe::Geometry{(sw - 975) / 2, (sh - 650) / 2, 975, 650}));
    EXPECT_EQ(x11.minimumSize(window), std::pair(975, 650));
    EXPECT_TRUE(x11.netWmState(window).empty() || !maximised());
}

TEST_F(MainWindowShown, PageSitsOnePixelInsideTheWindow) {
    EXPECT_EQ(innerSizeOnceIt("innerWidth === 973"), json({973, 648}));
}

TEST_F(MainWindowShown, PagesHWMoveLetsTheUserDragTheWindow) {
    // Press only once the page fills the window.
    ASSERT_EQ(innerSizeOnceIt("innerWidth === 973"), json({973, 648}));
    ASSERT_EQ(
        page("document.body.style.minHeight = '100vh'; window.moves = 0;"
             "document.addEventListener('mousedown', () => { TApp.hWMove(); window.moves++; });"
             "return 1;"),
        1);
    x11.press(opened.x + 400, opened.y + 300);
    // Glide only once the window manager has been asked to move the window.
    EXPECT_EQ(page("return await until(() => window.moves === 1);"), true);
    std::this_thread::sleep_for(200ms);
    x11.glide(opened.x + 400, opened.y + 300, opened.x + 300, opened.y + 250);
    x11.release();
    EXPECT_TRUE(test::eventually([&] { return x11.geometry(window).x == opened.x - 100; }, 10s))
        << "the window did not follow the pointer; it is at " << x11.geometry(window).x << ","
        << x11.geometry(window).y;
    EXPECT_EQ(x11.geometry(window).y, opened.y - 50);
}

// A page slow to ask for the move asks after the button is up: the window
// manager must not be left holding the pointer in a move nobody ends.
TEST_F(MainWindowShown, HWMoveAfterTheButtonIsUpMovesNothing) {
    ASSERT_EQ(innerSizeOnceIt("innerWidth === 973"), json({973, 648}));
    ASSERT_EQ(page("document.body.style.minHeight = '100vh'; window.moves = 0;"
                   "document.addEventListener('click', () => { TApp.hWMove(); window.moves++; });"
                   "return 1;"),
              1);
    x11.press(opened.x + 400, opened.y + 300);
    x11.release();
    EXPECT_EQ(page("return await until(() => window.moves === 1);"), true);
    std::this_thread::sleep_for(200ms);
    x11.glide(opened.x + 400, opened.y + 300, opened.x + 300, opened.y + 250);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(x11.geometry(window), opened) << "the window followed a pointer with no button held";
}

TEST_F(MainWindowShown, NotSmallerThanTheMinimum) {
    x11.resize(window, 600, 400);
    std::this_thread::sleep_for(300ms); // a refused resize has no event to wait for
    EXPECT_GE(x11.geometry(window).width, 975);
    EXPECT_GE(x11.geometry(window).height, 650);
}

TEST_F(MainWindowShown, PageCatchesUpOnceAResizeIsOver) {
    x11.resize(window, 1100, 700);
    EXPECT_EQ(innerSizeOnceIt("innerWidth === 1098 && innerHeight === 698"), json({1098, 698}));
}

TEST_F(MainWindowShown, MaximisedFlushWithTheScreenAndRestoredWithTheInset) {
    // Restoring gives back the size before, not the opening one.
    x11.resize(window, 1100, 700);
    ASSERT_EQ(innerSizeOnceIt("innerWidth === 1098 && innerHeight === 698"), json({1098, 698}));
    EXPECT_EQ(page("return TApp.hWMax();"), 0);
    EXPECT_TRUE(test::eventually([&] { return maximised(); }, 10s)) << "never maximised";
    EXPECT_EQ(innerSizeOnceIt("innerWidth === " + std::to_string(sw)), json({sw, sh}));
    EXPECT_EQ(page("return TApp.hWMax();"), 0);
    EXPECT_TRUE(test::eventually([&] { return !maximised(); }, 10s)) << "never restored";
    EXPECT_EQ(innerSizeOnceIt("innerWidth === 1098"), json({1098, 698}));
}

TEST_F(MainWindowShown, PopupOpensInAWindowOfItsOwn) {
    // Not as a page of the control: the login page stays shown.
    EXPECT_EQ(page("window.open('" + qq.origin() +
                   "/popup.html', '_blank', 'width=420,height=300'); return 1;"),
              1);
    EXPECT_TRUE(test::eventually(
        [&] { return x11.findByTitle("popup page", app->pid()).has_value(); }, 10s))
        << "no window of the popup";
    EXPECT_EQ(page("return document.visibilityState;"), "visible");
}

TEST_F(MainWindowShown, DownloadAsksWhereToSaveInADialogTheUserCanCancel) {
    site.serveText("/report.csv", "id,name\n1,禾风\n");
    EXPECT_EQ(page("const a = document.createElement('a'); a.href = '/report.csv'; a.download = "
                   "'report.csv';"
                   "document.body.appendChild(a); a.click(); return 1;"),
              1);
    std::optional<unsigned long> saveDialog;
    ASSERT_TRUE(test::eventually(
        [&] { return (saveDialog = x11.findByTitle("保存文件", app->pid())).has_value(); }, 10s))
        << "no save dialog";
    x11.pressEscape(*saveDialog);
    EXPECT_TRUE(test::eventually([&] { return !x11.findByTitle("保存文件", app->pid()); }, 10s))
        << "the save dialog stayed after Escape";
    // The page goes on answering once the dialog is gone.
    EXPECT_EQ(page("return TApp.hGetWXGroup === undefined ? 'gone' : 'there';"), "there");
}

TEST_F(MainWindowShown, PagesHWMinMinimises) {
    EXPECT_EQ(page("return TApp.hWMin();"), 0);
    EXPECT_TRUE(test::eventually([&] { return x11.hasState(window, "_NET_WM_STATE_HIDDEN"); }, 10s))
        << "never minimised";
}

TEST_F(MainWindowShown, ClosingFromThePageEndsTheProgramAndNotifiesTheCompanion) {
    std::vector<uint32_t> notices;
    auto peer = PortServer::listen(
        31337, [&](wire::Message &&m, PendingReply) { notices.push_back(m.number); });
    ASSERT_TRUE(peer);
    mailbox.setPeerWnd(31337);
    // The page goes with the program, so its answer is not awaited.
    site.evalInPage("TApp.hExitApp(); return 0;", 2s);
    EXPECT_TRUE(test::eventuallyPumped([&] { return !notices.empty(); }))
        << "the companion was never told of the close";
    EXPECT_EQ(notices, std::vector<uint32_t>{window_message::CloseNotice});
    EXPECT_EQ(app->waitFor(20s), 0);
}

// The program copied beside a start page of the test's, as an installed tree.
std::string installWithTestStartPage(const fs::path &root, const std::string &server) {
    const std::string program =
        test::installWithStartPage(root, TEST_SKIN_DIR "/top/index.html", server);
    fs::copy_file(TEST_MAKER_LIBRARY, root / "app" / "libmetra.so");
    return program;
}

TEST_F(MainWindow, StartPageRemainsAndHearsLoadfailOnceWhenTheSiteIsUnreachable) {
    const std::string unreachable =
        "http://127.0.0.2:" + std::to_string(test::closedLoopbackPort(0x7F000002));
    setenv("VORLANE_SITE_URL", unreachable.c_str(), 1);
    const std::string cinLog = (env.root() / "cin.log").string();
    setenv("VORLANE_TEST_CIN_FILE", cinLog.c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(start(installWithTestStartPage(env.root(), site.origin())));
    EXPECT_EQ(site.waitResult("start"),
              json({{"typeofTApp", "object"}, {"search", ""}, {"visibility", "visible"}}));
    EXPECT_EQ(site.waitResult("loadfail-1"), json({{"calls", 1}, {"typeofTApp", "object"}}));
    EXPECT_TRUE(site.waitResult("loadfail-2", 2s).is_null()) << "loadfail ran more than once";
    // The maker's library beside the program was called once, with 2.
    std::stringstream calls;
    calls << std::ifstream(cinLog).rdbuf();
    EXPECT_EQ(calls.str(), "cin(2)\n");
    EXPECT_EQ(sendMessage(static_cast<uint32_t>(app->pid()), command::ExitApp), 0);
    EXPECT_EQ(app->waitFor(20s), 0);
}

TEST_F(MainWindow, WithoutAMakersSiteTheStartPageIsTheFace) {
    unsetenv("VORLANE_SITE_URL");
    setenv("VORLANE_TOUR", "http://127.0.0.1:9", 1);
    ASSERT_NO_FATAL_FAILURE(start(installWithTestStartPage(env.root(), site.origin())));
    // The start page is shown, with the tour's address, and no site page is
    // loaded: no login page, no loadfail.
    EXPECT_EQ(site.waitResult("start"), json({{"typeofTApp", "object"},
                                              {"search", "?tour=http%3A%2F%2F127.0.0.1%3A9"},
                                              {"visibility", "visible"}}));
    EXPECT_TRUE(site.waitResult("loadfail-1", 2s).is_null());
    EXPECT_TRUE(site.waitResult("login", 1s).is_null());
    EXPECT_EQ(sendMessage(static_cast<uint32_t>(app->pid()), command::ExitApp), 0);
    EXPECT_EQ(app->waitFor(20s), 0);
}

TEST_F(MainWindow, TheTourAddressMustBeOnLoopback) {
    unsetenv("VORLANE_SITE_URL");
    setenv("VORLANE_TOUR", "http://example.com:80", 1);
    ASSERT_NO_FATAL_FAILURE(start(installWithTestStartPage(env.root(), site.origin())));
    EXPECT_EQ(site.waitResult("start")["search"], "");
    EXPECT_EQ(sendMessage(static_cast<uint32_t>(app->pid()), command::ExitApp), 0);
    EXPECT_EQ(app->waitFor(20s), 0);
}

} // namespace
} // namespace vorlane
