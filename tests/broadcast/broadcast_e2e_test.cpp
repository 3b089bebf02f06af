// Broadcasting as a user sees it: the real program under Openbox, its page
// calling TApp, stand-in chat windows (testchat) opened through real
// shortcuts and the desktop's default handler, keys through XTest.
#include "broadcast/chat_windows.hpp"
#include "broadcast/x11_chat_desktop.hpp"
#include "channel/mailbox.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/page_server.hpp"
#include "tests/support/program_on_display.hpp"
#include "tests/support/temp_env.hpp"
#include "tests/support/x11_probe.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

// Last: Xlib defines macros (None, Bool) that other headers would trip on.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

// Chinese on the clipboard, as a broadcast message would be.
constexpr const char *kMessage = "好物推荐：夏季新款连衣裙，券后仅需 59 元！";

class Broadcast : public test::ProgramOnDisplay {
protected:
    const std::string log = (env.root() / "chat.log").string();
    const fs::path group = fs::path(env.dataHome()) / "Vorlane" / "Group";
    std::vector<std::unique_ptr<test::ChildProcess>> chats;

    Broadcast() : ProgramOnDisplay(TEST_PAGES_DIR) {}

    // Shortcuts that open testchat windows, through the desktop's handler.
    void makeShortcuts(const std::vector<std::string> &names) {
        std::vector<std::string> argv{
            TEST_RECIPE, "--data-home", env.dataHome(), "--program", test::binDir() + "/testchat",
            "--log",     log,           "--folders"};
        argv.insert(argv.end(), names.begin(), names.end());
        test::ChildProcess recipe(argv);
        ASSERT_EQ(recipe.waitFor(30s), 0);
    }

    // The program with its page ready: collectors for the notices and the
    // completion calls, and a way to put text on the clipboard.
    void startProgram() {
        app = std::make_unique<test::ChildProcess>(
            std::vector<std::string>{test::binDir() + "/Vorlane"});
        ASSERT_TRUE(
            test::eventually([&] { return mailbox.mainWnd() == uint32_t(app->pid()); }, 20s));
        ASSERT_FALSE(site.waitResult("login").is_null());
        ASSERT_EQ(page(R"(
            window.notices = []; window.QQGroup = (...args) => notices.push(args);
            window.done = { qq: [], wx: [] };
            window.qqcomplate = (...args) => done.qq.push(args);
            window.wxcomplate = (...args) => done.wx.push(args);
            window.toClipboard = text => {
              const area = document.createElement('textarea');
              area.value = text; document.body.append(area); area.select();
              const copied = document.execCommand('copy'); area.remove(); return copied;
            };
            return await until(() => document.visibilityState === 'visible');)"),
                  true);
    }

    unsigned long openChat(const std::string &windowClass, const std::string &title) {
        chats.push_back(std::make_unique<test::ChildProcess>(std::vector<std::string>{
            test::binDir() + "/testchat", "--class", windowClass, "--title", title, "--log", log}));
        std::optional<unsigned long> found;
        EXPECT_TRUE(test::eventually(
            [&] { return (found = x11.findByTitle(title, chats.back()->pid())).has_value(); },
            20s));
        // Mapped and stacked before the next one comes.
        std::this_thread::sleep_for(300ms);
        return found.value_or(0);
    }

    json page(const std::string &body) { return site.evalInPage(body, 60s); }

    // The log once it holds that many lines: the window handles the keys
    // after the completion call has gone out.
    std::vector<json> chatLogOf(std::size_t lines) {
        EXPECT_TRUE(test::eventually([&] { return chatLog().size() >= lines; }, 10s));
        return chatLog();
    }

    std::vector<json> chatLog() {
        std::vector<json> lines;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) {
            json parsed = json::parse(line, nullptr, false);
            if (!parsed.is_discarded()) // a line being written
                lines.push_back(std::move(parsed));
        }
        return lines;
    }

    void putOnClipboard() {
        ASSERT_EQ(page("return toClipboard(" + json(kMessage).dump() + ");"), true);
    }
};

TEST_F(Broadcast, QQDeliveryLandsInTheGroupsWindowOnly) {
    makeShortcuts({"Team 1"});
    openChat("ChatWnd", "Bystander");
    startProgram();
    putOnClipboard();
    EXPECT_EQ(page("const posted = TApp.hSendQQMsg('Team 1');"
                   "const early = done.qq.length;"
                   "await until(() => done.qq.length === 1, 30000);"
                   "return [posted, early, done.qq];"),
              json({1, 0, {{{{"ok", true}}}}}));
    EXPECT_EQ(chatLogOf(2), (std::vector<json>{{{"title", "Team 1"}, {"sent", kMessage}},
                                               {{"title", "Team 1"}, {"key", "Esc"}}}));
}

TEST_F(Broadcast, WeChatDeliveryClicksIntoTheChatPastesAndSends) {
    makeShortcuts({});
    openChat("ChatWnd", "Alice");
    openChat("ChatWnd", "Bob");
    startProgram();
    putOnClipboard();
    EXPECT_EQ(page("TApp.hSendWxMsg('Alice'); await until(() => done.wx.length === 1, 30000);"
                   "return done.wx;"),
              json({{{{"ok", true}}}}));
    // The Space after the click goes into the message box too; no Esc.
    EXPECT_EQ(chatLogOf(1),
              (std::vector<json>{{{"title", "Alice"}, {"sent", std::string(" ") + kMessage}}}));
}

TEST_F(Broadcast, WithoutItsTargetNothingIsTypedAnywhere) {
    makeShortcuts({});
    startProgram();
    putOnClipboard();
    const unsigned long distractor = openChat("Other", "Distractor");
    broadcast::X11ChatDesktop desktop;
    ASSERT_TRUE(test::eventually([&] { return desktop.hasFocus(distractor); }, 10s));
    EXPECT_EQ(page("TApp.hSendWxMsg('Nobody'); TApp.hSendQQMsg('Nobody');"
                   "TApp.hSendQQMsg('../../Group/x');"
                   "await until(() => done.wx.length + done.qq.length === 3, 30000);"
                   "return [done.wx, done.qq];"),
              json::parse(R"([[[{"ok":false,"reason":"no-window"}]],
                              [[{"ok":false,"reason":"no-shortcut"}],
                               [{"ok":false,"reason":"no-shortcut"}]]])"));
    std::this_thread::sleep_for(500ms); // keys typed by mistake would be handled by now
    EXPECT_TRUE(chatLog().empty());
}

TEST_F(Broadcast, ChatClassesComeFromTheSettings) {
    makeShortcuts({"Team 1"}); // opens a window of the default QQ class
    fs::create_directories(fs::path(env.configHome()) / "Vorlane");
    std::ofstream(fs::path(env.configHome()) / "Vorlane" / "chat.ini")
        << "[Chat]\nqqClass=Other-Chat\nwxClass=Weixin\n";
    openChat("ChatWnd", "Alice");
    openChat("Weixin", "Carol");
    startProgram();
    putOnClipboard();
    EXPECT_EQ(
        page("const list = JSON.parse(TApp.hGetWXGroup());"
             "TApp.hSendQQMsg('Team 1'); TApp.hSendWxMsg('Carol');"
             "await until(() => done.qq.length + done.wx.length === 2, 30000);"
             "return [list, done.qq, done.wx];"),
        json::parse(R"([["Carol"], [[{"ok":false,"reason":"no-window"}]], [[{"ok":true}]]])"));
    EXPECT_EQ(chatLogOf(1),
              (std::vector<json>{{{"title", "Carol"}, {"sent", std::string(" ") + kMessage}}}));
    // The group's window opened but is not of the configured class: it got
    // nothing. It closes on Esc.
    broadcast::X11ChatDesktop desktop;
    const auto team =
        broadcast::findChatWindow(desktop.topLevelWindows(), "TXGuiFoundation", "Team 1");
    ASSERT_TRUE(team.has_value());
    desktop.activate(*team);
    EXPECT_TRUE(test::eventually([&] { return desktop.hasFocus(*team); }, 5s));
    desktop.press(broadcast::ChatKey::Esc);
    EXPECT_EQ(chatLogOf(2).back(), json({{"title", "Team 1"}, {"key", "Esc"}}));
}

TEST_F(Broadcast, BackToBackDeliveriesInOrderWhileTheWindowAnswers) {
    makeShortcuts({});
    openChat("ChatWnd", "Alice");
    openChat("ChatWnd", "Bob");
    startProgram();
    putOnClipboard();
    const json result = page(R"(
        TApp.hSendWxMsg('Alice'); TApp.hSendWxMsg('Bob');
        await new Promise(resolve => setTimeout(resolve, 300));
        const started = performance.now();
        const list = JSON.parse(TApp.hGetWXGroup());
        const answeredIn = performance.now() - started;
        const doneMeanwhile = done.wx.length;
        await until(() => done.wx.length === 2, 30000);
        return { list, answeredIn, doneMeanwhile, done: done.wx };)");
    EXPECT_EQ(result["doneMeanwhile"], 0);
    EXPECT_LT(result["answeredIn"].get<double>(), 1000.0);
    EXPECT_EQ(result["list"].size(), 2u);
    EXPECT_EQ(result["done"], json::parse(R"([[{"ok":true}],[{"ok":true}]])"));
    EXPECT_EQ(chatLogOf(2),
              (std::vector<json>{{{"title", "Alice"}, {"sent", std::string(" ") + kMessage}},
                                 {{"title", "Bob"}, {"sent", std::string(" ") + kMessage}}}));
}

TEST_F(Broadcast, ChatListTopmostFirstExactClassEscaped) {
    makeShortcuts({});
    startProgram();
    EXPECT_EQ(page("return TApp.hGetWXGroup();"), "[]");
    openChat("ChatWnd", "A");
    openChat("chatwnd", "other case");
    openChat("ChatWnd", R"(Say "hi" \ ])");
    openChat("ChatWnd", "B");
    EXPECT_EQ(page("return JSON.parse(TApp.hGetWXGroup());"), json({"B", R"(Say "hi" \ ])", "A"}));
}

TEST_F(Broadcast, GroupListAndChangeNotices) {
    makeShortcuts({"A", "B"});
    std::ofstream(group / "notes.txt") << "not a shortcut";
    fs::create_directory(group / "Sub.lnk");
    startProgram();
    std::vector<std::string> order;
    for (const auto &entry : fs::directory_iterator(group))
        if (entry.path().filename() == "A.lnk" || entry.path().filename() == "B.lnk")
            order.push_back(entry.path().filename().string());
    EXPECT_EQ(page("return JSON.parse(TApp.hGetQQGroup());"), json(order));

    std::ofstream(group / "Team 1.lnk") << "x";
    fs::rename(group / "A.lnk", group / "C.lnk");
    const std::string hostile = R"(x");window.hacked=1;(")";
    std::ofstream(group / (hostile + ".lnk")) << "x";
    EXPECT_EQ(page("await until(() => notices.length === 3); return [notices, window.hacked];"),
              json({{{"Add", "Team 1"}, {"rename", "A", "C"}, {"Add", hostile}}, nullptr}));

    // A burst: every notice arrives, in order.
    json expected = json::array();
    for (int i = 0; i < 500; ++i) {
        std::ofstream(group / ("burst " + std::to_string(i) + ".lnk")) << "x";
        expected.push_back({"Add", "burst " + std::to_string(i)});
    }
    EXPECT_EQ(page("await until(() => notices.length === 503, 30000); return notices.slice(3);"),
              expected);
}

TEST_F(Broadcast, OpenDirShowsTheGroupFolderInTheFileManager) {
    makeShortcuts({});
    startProgram();
    EXPECT_EQ(page("return TApp.hOpenDir();"), 0);
    // The stand-in file manager shows a window named after the folder.
    broadcast::X11ChatDesktop desktop;
    std::optional<broadcast::WindowId> shown;
    EXPECT_TRUE(test::eventually(
        [&] {
            return (shown = broadcast::findChatWindow(desktop.topLevelWindows(), "FileManager",
                                                      "Group"))
                .has_value();
        },
        20s));
    if (shown) { // it closes on Esc
        desktop.activate(*shown);
        EXPECT_TRUE(test::eventually([&] { return desktop.hasFocus(*shown); }, 5s));
        desktop.press(broadcast::ChatKey::Esc);
    }
}

// A page of another site, which the maker's page may navigate to: it
// records every call of the program's page functions it receives.
constexpr const char *kForeignPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><script src="/harness.js"></script></head><body><script>
window.calls = [];
window.QQGroup = (...args) => calls.push(['QQGroup', ...args]);
window.qqcomplate = (...args) => calls.push(['qqcomplate', ...args]);
window.wxcomplate = (...args) => calls.push(['wxcomplate', ...args]);
drive();
</script></body></html>)";

TEST_F(Broadcast, APageGoneToAnotherSiteIsToldNothing) {
    makeShortcuts({"Team 1"});
    test::PageServer elsewhere{"127.0.0.3", TEST_PAGES_DIR};
    elsewhere.serveText("/foreign.html", kForeignPage);
    startProgram();
    putOnClipboard();
    // The delivery is under way when the page leaves for the other site.
    const std::string foreign = elsewhere.origin() + "/foreign.html";
    EXPECT_EQ(page("setTimeout(() => location.href = " + json(foreign).dump() +
                   ", 200); return TApp.hSendQQMsg('Team 1');"),
              1);
    ASSERT_EQ(elsewhere.evalInPage("return location.href;"), foreign);
    std::ofstream(group / "Late.lnk") << "x";
    // The group's window gets its keys after the completion call went out.
    EXPECT_EQ(chatLogOf(2).back(), json({{"title", "Team 1"}, {"key", "Esc"}}));
    EXPECT_EQ(elsewhere.evalInPage("await until(() => calls.length > 0, 2000); return calls;"),
              json::array());
}

// A plain window kept above the others (as a notification or a pinned
// player would be), placed over a point of the screen; it records clicks.
class KeptOnTop {
public:
    KeptOnTop(int centreX, int centreY) : display_(XOpenDisplay(nullptr)) {
        if (!display_)
            return;
        Display *d = display_.get();
        window_ = XCreateSimpleWindow(d, DefaultRootWindow(d), centreX - 60, centreY - 60, 120, 120,
                                      0, 0, 0xFF8800);
        XSelectInput(d, window_, ButtonPressMask);
        XSizeHints hints{};
        hints.flags = USPosition | USSize;
        hints.x = centreX - 60, hints.y = centreY - 60, hints.width = hints.height = 120;
        XSetWMNormalHints(d, window_, &hints);
        Atom above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
        XChangeProperty(d, window_, XInternAtom(d, "_NET_WM_STATE", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<unsigned char *>(&above), 1);
        XStoreName(d, window_, "Kept on top");
        XMapRaised(d, window_);
        XFlush(d);
    }
    ~KeptOnTop() {
        if (display_)
            XDestroyWindow(display_.get(), window_);
    }
    KeptOnTop(const KeptOnTop &) = delete;
    KeptOnTop &operator=(const KeptOnTop &) = delete;

    unsigned long window() const { return window_; }
    bool wasClicked() {
        XEvent event{};
        return display_ && XCheckWindowEvent(display_.get(), window_, ButtonPressMask, &event);
    }

private:
    struct Close {
        void operator()(Display *d) const { XCloseDisplay(d); }
    };
    std::unique_ptr<Display, Close> display_;
    Window window_ = None;
};

TEST_F(Broadcast, AWindowKeptOverTheInputBoxStopsTheWeChatDelivery) {
    makeShortcuts({});
    const unsigned long alice = openChat("ChatWnd", "Alice");
    startProgram();
    putOnClipboard();
    broadcast::X11ChatDesktop desktop;
    const auto rect = desktop.windowRect(alice);
    ASSERT_TRUE(rect.has_value());
    // Where the delivery clicks: the input box near the bottom-left corner.
    const int x = rect->x + 10, y = rect->y + rect->height - 45;
    KeptOnTop cover(x, y);
    ASSERT_TRUE(test::eventually([&] { return desktop.clickReaches(cover.window(), x, y); }, 10s));
    EXPECT_FALSE(desktop.clickReaches(alice, x, y));
    EXPECT_EQ(page("TApp.hSendWxMsg('Alice'); await until(() => done.wx.length === 1, 30000);"
                   "return done.wx;"),
              json::parse(R"([[{"ok":false,"reason":"covered"}]])"));
    EXPECT_FALSE(cover.wasClicked());
    std::this_thread::sleep_for(500ms); // keys typed by mistake would be handled by now
    EXPECT_TRUE(chatLog().empty());
}

} // namespace
} // namespace vorlane
