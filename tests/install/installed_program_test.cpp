// The program as installed (a moved cmake --install prefix, or the Debian
// package unpacked): it starts, finds the page bundle and the web-process
// extension relative to itself, and names its windows for the launcher.
#include "channel/mailbox.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/installed_program.hpp"
#include "tests/support/temp_env.hpp"
#include "tests/support/x11_probe.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

// Last: Xlib's macros (Success, None, Status) clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct WindowClass {
    std::string name, klass;
};

WindowClass windowClass(unsigned long window) {
    Display *display = XOpenDisplay(nullptr);
    XClassHint hint{};
    WindowClass result;
    if (display && XGetClassHint(display, window, &hint)) {
        result = {hint.res_name, hint.res_class};
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    if (display)
        XCloseDisplay(display);
    return result;
}

// Whether the window's first icon (_NET_WM_ICON: width, height, ARGB pixels)
// is ours, mostly the green of the tile, and not a theme's stand-in for a
// missing icon.
bool hasOurIcon(unsigned long window) {
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20,
                       False, XA_CARDINAL, &type, &format, &count, &after, &data);
    bool ours = false;
    if (data && count > 2) {
        const auto *icon = reinterpret_cast<const unsigned long *>(data);
        const unsigned long pixels = std::min(icon[0] * icon[1], count - 2);
        unsigned long green = 0;
        for (unsigned long i = 0; i < pixels; ++i) {
            const unsigned long argb = icon[2 + i];
            const int r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff, b = argb & 0xff;
            green += (argb >> 24) > 0x80 && g > r + 40 && g > b + 20;
        }
        ours = pixels > 0 && green * 2 > pixels;
    }
    if (data)
        XFree(data);
    XCloseDisplay(display);
    return ours;
}

// Stands in for the demo tour's program: the workbench page of the bundle
// asks it for a plan as soon as it runs, and its first step reports whether
// the page sees TApp.
class TourListener {
public:
    TourListener() {
        server_.Post("/step", [this](const httplib::Request &request, httplib::Response &response) {
            const auto step = nlohmann::json::parse(request.body, nullptr, false);
            if (step.value("name", "") == "bridge" && step.value("phase", "") == "end")
                std::call_once(once_, [&] { bridge_.set_value(step); });
            response.set_content("{}", "application/json");
        });
        server_.Post("/.*", [](const httplib::Request &, httplib::Response &response) {
            response.set_content("{}", "application/json");
        });
        // The page is a local file: its fetches read answers open to any origin.
        server_.set_default_headers({{"Access-Control-Allow-Origin", "*"}});
        port_ = server_.bind_to_any_port("127.0.0.3");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~TourListener() {
        server_.stop();
        thread_.join();
    }
    std::string address() const { return "http://127.0.0.3:" + std::to_string(port_); }
    // The page's own report on the bridge; null when the page never ran.
    nlohmann::json bridgeStep(std::chrono::seconds timeout) {
        auto future = bridge_.get_future();
        return future.wait_for(timeout) == std::future_status::ready ? future.get() : nullptr;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::once_flag once_;
    std::promise<nlohmann::json> bridge_;
};

TEST(InstalledProgram, StartsFromItsPrefixWithBundleExtensionClassAndIcon) {
    const char *prefix = std::getenv("VORLANE_INSTALLED_PREFIX");
    ASSERT_NE(prefix, nullptr) << "set VORLANE_INSTALLED_PREFIX";
    const std::string program = std::string(prefix) + "/bin/" INSTALLED_PROGRAM_NAME;
    ASSERT_TRUE(fs::exists(program)) << program;

    test::TempEnv env;
    Mailbox mailbox = *Mailbox::open();
    TourListener tour;
    // No maker's site answers, so the window shows the bundle's workbench.
    const std::string site =
        "http://127.0.0.2:" + std::to_string(test::closedLoopbackPort(0x7f000002));
    setenv("VORLANE_SITE_URL", site.c_str(), 1);
    setenv("VORLANE_TOUR", tour.address().c_str(), 1);
    // The icon theme is looked up in the prefix, as the desktop does for /usr.
    setenv("XDG_DATA_DIRS", (std::string(prefix) + "/share:/usr/share").c_str(), 1);

    test::ChildProcess app({program}, (env.root() / "stderr").string());
    ASSERT_TRUE(test::eventually([&] { return mailbox.mainWnd() == uint32_t(app.pid()); }, 30s))
        << "no main window";
    const auto bridge = tour.bridgeStep(60s);
    ASSERT_FALSE(bridge.is_null()) << "the installed workbench page never ran";
    EXPECT_TRUE(bridge.value("ok", false)) << "the page does not see TApp: " << bridge.dump();

    test::X11Probe probe;
    std::optional<unsigned long> window;
    ASSERT_TRUE(test::eventually(
        [&] { return (window = probe.findByTitle("禾风淘客助手", app.pid())).has_value(); }, 20s));
    const WindowClass klass = windowClass(*window);
    EXPECT_EQ(klass.name, "vorlane");
    EXPECT_EQ(klass.klass, "Vorlane") << "the desktop entry's StartupWMClass";
    EXPECT_TRUE(hasOurIcon(*window)) << "not our icon from the installed hicolor theme";
    unsetenv("VORLANE_TOUR");
    unsetenv("VORLANE_SITE_URL");
    unsetenv("XDG_DATA_DIRS");
}

} // namespace
} // namespace vorlane
