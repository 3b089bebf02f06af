// Local pages and popups as a hostile page would try them, in the real
// program's web processes: a local file that frames the bundle, sandboxed
// frames, a bundle folder that is a symbolic link, popups without a click.
#include "channel/command_table.hpp"
#include "channel/message_port.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/page_server.hpp"
#include "tests/support/temp_env.hpp"
#include "tests/support/x11_probe.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

// A bundle page that reports whether it has the bridge and whether it can
// read its own file, and frames itself as asked: frames=name[:sandbox],...
constexpr const char *kProbePage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>probe</title></head><body><script>
const p = new URLSearchParams(location.search);
let ownRead = false;
try { const r = new XMLHttpRequest(); r.open('GET', location.href.split('?')[0], false); r.send();
      ownRead = r.responseText.includes('ownRead'); } catch (e) {}
fetch(p.get('site') + '/result/' + p.get('name'),
      { method: 'POST', body: JSON.stringify({ typeofTApp: typeof TApp, ownRead }) });
for (const entry of (p.get('frames') || '').split(',').filter(Boolean)) {
  const [name, sandbox] = entry.split(':');
  const frame = document.createElement('iframe');
  if (sandbox !== undefined) frame.setAttribute('sandbox', sandbox);
  frame.src = location.pathname + '?site=' + encodeURIComponent(p.get('site')) + '&name=' + name;
  document.body.appendChild(frame);
}
</script></body></html>
)";

// Each test gets a temporary environment, one mailbox and two loopback page servers on different
// addresses, so the two servers are different origins; `site` plays the maker's site and
// `elsewhere` a foreign one, and both report into the same mailbox.
class LocalPages : public ::testing::Test {
protected:
    test::TempEnv env;
    Mailbox mailbox = *Mailbox::open();
    test::PageServer site{"127.0.0.2", TEST_PAGES_DIR, &mailbox};
    test::PageServer elsewhere{"127.0.0.3", TEST_PAGES_DIR, &mailbox};
    // The probe lives in the real bundle folder beside the test programs.
    fs::path probe =
        fs::path(test::binDir()) / "skin" / ("probe-" + std::to_string(getpid()) + ".html");

    // Members are built before this body runs, so `site.origin()` is ready here; the site address
    // is set before any test starts a host.
    LocalPages() {
        setenv("VORLANE_SITE_URL", site.origin().c_str(), 1);
        // The probe's file name carries this process's id, so concurrent test runs sharing the
        // real bundle folder write separate files; the destructor deletes it again.
        std::ofstream(probe) << kProbePage;
    }
    ~LocalPages() override { fs::remove(probe); }

    // `pages` is taken by value so the program path can be put in front, giving the argument list
    // {program, page, ...}.
    std::unique_ptr<test::ChildProcess> startHost(const std::string &program,
                                                  std::vector<std::string> pages) {
        pages.insert(pages.begin(), program);
        return std::make_unique<test::ChildProcess>(pages);
    }
    std::string probeUri(const fs::path &folder, const std::string &query) {
        return "file://" + (folder / probe.filename()).string() + "?site=" + site.origin() + "&" +
               query;
    }
    // Every test ends here: the host is told to exit through the mailbox and must exit with status
    // 0 within 20 seconds.
    void closeHost(test::ChildProcess &host) {
        EXPECT_EQ(sendMessage(static_cast<uint32_t>(host.pid()), command::ExitApp), 0);
        EXPECT_EQ(host.waitFor(20s), 0);
    }
};

// The attack page lies in the temporary root, outside the bundle; it tries a synchronous read of
// the secret file and the bridge of a bundle probe it frames, then posts both outcomes as
// "attack", while the framed probe reports on its own as "framed".
TEST_F(LocalPages, AFileOutsideTheBundleReachesNeitherTheBridgeNorOtherFiles) {
    const fs::path secret = env.root() / "secret.txt";
    std::ofstream(secret) << "the user's secret";
    const fs::path attack = env.root() / "attack.html";
    std::ofstream(attack)
        << "<!DOCTYPE html><html><body><script>\n"
        << "const site = '" << site.origin() << "';\n"
        << "const out = {};\n"
        << "try { const r = new XMLHttpRequest(); r.open('GET', 'file://" << secret.string()
        << "', false); r.send(); out.secret = r.responseText; }"
        << " catch (e) { out.secret = 'blocked'; }\n"
        << "const f = document.createElement('iframe');\n"
        << "f.src = '" << probeUri(probe.parent_path(), "name=framed") << "';\n"
        << "f.onload = () => { try { out.frameTApp = typeof f.contentWindow.TApp; }"
        << " catch (e) { out.frameTApp = 'blocked'; }\n"
        << "  fetch(site + '/result/attack', { method: 'POST', body: "
           "JSON.stringify(out) }); };\n"
        << "document.body.appendChild(f);\n</script></body></html>\n";
    auto host = startHost(test::binDir() + "/bridgehost", {"file://" + attack.string()});

    const json attacked = site.waitResult("attack");
    ASSERT_FALSE(attacked.is_null()) << "the local page never reported";
    // Passes both when the read throws ("blocked") and when it yields anything other than the
    // secret's text.
    EXPECT_NE(attacked.value("secret", ""), "the user's secret");
    // "object" is what `typeof` gives when the bridge is reachable; a cross-origin frame throws
    // instead, which the page records as "blocked".
    EXPECT_NE(attacked.value("frameTApp", ""), "object");
    EXPECT_EQ(site.waitResult("framed").value("typeofTApp", ""), "undefined")
        << "a bundle page framed by a foreign page got the bridge";
    closeHost(*host);
}

// The top probe frames three copies: a plain frame, a frame sandboxed with scripts only (an opaque
// origin) and one also allowed its same origin; `%20` becomes the space between the two sandbox
// tokens once URLSearchParams decodes it.
TEST_F(LocalPages, BundlePagesKeepTheBridgeExceptInOpaqueSandboxedFrames) {
    auto host = startHost(
        test::binDir() + "/bridgehost",
        {probeUri(
            probe.parent_path(),
            "name=top&frames=plain,opaque:allow-scripts,sameorigin:allow-scripts%20allow-same-"
            "origin")});
    // Expected `typeof TApp` for each page's name; only the opaque sandbox is without the bridge.
    const struct {
        const char *name;
        const char *typeofTApp;
    } cases[] = {
        {"top", "object"},
        {"plain", "object"},
        {"opaque", "undefined"},
        {"sameorigin", "object"},
    };
    for (const auto &c : cases) {
        const json seen = site.waitResult(c.name);
        ASSERT_FALSE(seen.is_null()) << c.name << " never reported";
        EXPECT_EQ(seen.value("typeofTApp", ""), c.typeofTApp) << c.name;
    }
    // The probe looks for "ownRead" in what it read, a word found in its own source, so true means
    // the read of its own file succeeded.
    EXPECT_EQ(site.waitResult("top").value("ownRead", false), true)
        << "a bundle page can no longer read its own folder";
    closeHost(*host);
}

TEST_F(LocalPages, ABundleFolderThatIsALinkStillGivesItsPagesTheBridge) {
    // The program installed with its data folder linked in, as packages do.
    const fs::path bin = env.root() / "bin";
    fs::create_directories(bin);
    // Only the executable is copied; `skin` and `webext` are directory links, so the page's path
    // runs through a symbolic link and does not match the real bundle folder as written.
    fs::copy_file(test::binDir() + "/bridgehost", bin / "bridgehost");
    fs::create_directory_symlink(test::binDir() + "/skin", bin / "skin");
    fs::create_directory_symlink(test::binDir() + "/webext", bin / "webext");
    auto host = startHost((bin / "bridgehost").string(), {probeUri(bin / "skin", "name=linked")});
    const json seen = site.waitResult("linked");
    ASSERT_FALSE(seen.is_null()) << "the linked bundle's page never reported";
    EXPECT_EQ(seen.value("typeofTApp", ""), "object");
    closeHost(*host);
}

// Two opener pages are started, one from the maker's site and one from the foreign address, each
// calling `window.open` without a user gesture.
TEST_F(LocalPages, ForeignPagesOpenPopupsOnlyOnAClick) {
    test::X11Probe x11;
    auto host = startHost(test::binDir() + "/bridgehost",
                          {site.origin() + "/opener.html", elsewhere.origin() + "/opener.html"});
    // Unasked: the maker's site may, a foreign page may not.
    EXPECT_EQ(site.evalInPage("return window.open('/popup.html', '_blank', 'width=300') !== null;"),
              true);
    // Without a click the foreign page's `window.open` must give null.
    EXPECT_EQ(
        elsewhere.evalInPage("return window.open('/popup.html', '_blank', 'width=300') !== null;"),
        false);
    // The foreign page is the one shown: a real click there opens one.
    std::optional<unsigned long> window;
    // The window is assigned inside the lambda so that the window found is kept after the wait.
    ASSERT_TRUE(test::eventually(
        [&] { return (window = x11.findByTitle("禾风淘客助手", host->pid())).has_value(); }, 20s));
    const auto at = x11.geometry(*window);
    // A real X press and release at the window's centre gives the page a genuine user gesture.
    x11.press(at.x + at.width / 2, at.y + at.height / 2);
    x11.release();
    // The page's own counters must show exactly one click and a popup opened on it.
    EXPECT_EQ(elsewhere.evalInPage("await until(() => window.clicks > 0);"
                                   "return [window.clicks, window.openedOnClick];"),
              json({1, true}));
    closeHost(*host);
}

} // namespace
} // namespace vorlane
