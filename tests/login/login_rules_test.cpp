// The login's rules: the addresses, when a load ends a sign-in, the text a
// capture makes, and the registry copy on disk.
#include "base/uri.hpp"
#include "login/captured_login.hpp"
#include "login/login_address.hpp"
#include "login/registry_copy.hpp"
#include "tests/support/finishes_within.hpp"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlane {
namespace {

namespace fs = std::filesystem;

// Only the scheme, host and port of the login setting are kept, and the fixed path and query are
// added to them. The home origin, with a trailing slash, is percent-encoded into redirectURL; in
// the second case the "/x" path is dropped.
TEST(LoginAddress, LoginPageSendsTheUserToTheHomePage) {
    EXPECT_EQ(
        loginAddress("https://login.taobao.com", "http://www.alimama.com"),
        "https://login.taobao.com/member/login.jhtml?style=mini&newMini2=true&from=alimama"
        "&redirectURL=http%3A%2F%2Fwww.alimama.com%2F&full_redirect=true&disableQuickLogin=true");
    // Settings with ports and paths: the origin alone counts.
    EXPECT_EQ(
        loginAddress("http://127.0.0.4:8001/x", "http://127.0.0.3:8000/"),
        "http://127.0.0.4:8001/member/login.jhtml?style=mini&newMini2=true&from=alimama"
        "&redirectURL=http%3A%2F%2F127.0.0.3%3A8000%2F&full_redirect=true&disableQuickLogin=true");
    // The path and query are dropped and the address always ends in "/".
    EXPECT_EQ(homePageAddress("https://www.alimama.com"), "https://www.alimama.com/");
    EXPECT_EQ(homePageAddress("http://127.0.0.3:8000/index.htm?a=1"), "http://127.0.0.3:8000/");
    // The port and path are dropped, and an address that cannot be parsed gives an empty host.
    EXPECT_EQ(hostOf("https://login.taobao.com:443/x"), "login.taobao.com");
    EXPECT_EQ(hostOf("not an address"), "");
}

// The parsed host is compared with the login host without regard to case. A load on any other host
// ends the sign-in, even "login.taobao.com.example.net", while about:blank and unparsable text
// never do.
TEST(LoginAddress, WhichLoadsEndASignIn) {
    const struct {
        const char *uri;
        bool ends;
    } cases[] = {
        {"https://www.alimama.com/", true},
        {"https://login.taobao.com/member/login.jhtml?style=mini", false},
        {"HTTPS://LOGIN.TAOBAO.COM/member/login.jhtml", false}, // capitals: still the login page
        {"about:blank", false},
        {"ABOUT:BLANK", false},
        {"https://login.taobao.com:8443/member/x", false}, // another port, the same host
        // The host is what counts, not where the name appears in the text.
        {"https://www.alimama.com/?from=login.taobao.com", true},
        {"https://www.alimama.com/login.taobao.com/", true},
        {"https://login.taobao.com.example.net/", true},
        {"not an address", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(loadEndsSignIn(c.uri, "login.taobao.com"), c.ends) << c.uri;
}

// The cookies are joined as "name=value" with "; " in the order given. The token is the value of
// the last cookie named _tb_token_ in any case, so "_tb_token_x" does not count.
TEST(CapturedLogin, JoinsInOrderAndTakesTheLastToken) {
    using Cookies = std::vector<std::pair<std::string, std::string>>;
    const struct {
        Cookies cookies;
        CapturedLogin expected;
    } cases[] = {
        {{{"a", "1"}}, {"a=1", ""}},
        {{}, {"", ""}},
        {{{"t", "x"}, {"cookie2", "s"}, {"_tb_token_", "AbC"}, {"v", "0"}},
         {"t=x; cookie2=s; _tb_token_=AbC; v=0", "AbC"}},
        {{{"_TB_TOKEN_", "Old"}, {"_tb_token_", "New"}}, {"_TB_TOKEN_=Old; _tb_token_=New", "New"}},
        {{{"_tb_token_", "first"}, {"_Tb_Token_", "LAST"}},
         {"_tb_token_=first; _Tb_Token_=LAST", "LAST"}},
        {{{"_tb_token_x", "no"}}, {"_tb_token_x=no", ""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(joinCookies(c.cookies), c.expected) << c.expected.cookie;
}

// The count is bounded by kMaxCapturedCookies and the joined text by kMaxCookieText; going past
// either gives no result at all, not a shortened one.
TEST(CapturedLogin, AJarPastTheBoundsIsRefused) {
    using Cookies = std::vector<std::pair<std::string, std::string>>;
    const auto many = [](std::size_t count, std::size_t valueSize) {
        return Cookies(count, {"c", std::string(valueSize, 'v')});
    };
    // One cookie whose "name=value" fills the bound exactly, then one byte more.
    const std::string fill(kMaxCookieText - 2, 'v');
    const struct {
        const char *what;
        Cookies cookies;
        bool kept;
    } cases[] = {
        {"as many as allowed", many(kMaxCapturedCookies, 10), true},
        {"one cookie too many", many(kMaxCapturedCookies + 1, 1), false},
        {"text at the bound", {{"c", fill}}, true},
        {"text a byte past it", {{"c", fill + "v"}}, false},
        {"a flooded jar", many(3000, 4096), false},
        {"few but large", many(20, 4096), false},
    };
    for (const auto &c : cases) {
        const auto login = joinCookies(c.cookies);
        EXPECT_EQ(login.has_value(), c.kept) << c.what;
        if (login) {
            EXPECT_LE(login->cookie.size(), kMaxCookieText) << c.what;
        }
    }
}

// Each start hands out a new generation and only the latest is current; forget leaves none
// current, so a capture that finishes late is dropped.
TEST(CapturedLogin, AnOlderCaptureIsDropped) {
    CaptureGenerations generations;
    const uint64_t first = generations.start();
    const uint64_t second = generations.start();
    EXPECT_FALSE(generations.isCurrent(first));
    EXPECT_TRUE(generations.isCurrent(second));
    generations.forget();
    EXPECT_FALSE(generations.isCurrent(second));
}

// The folder name carries the process id so parallel runs do not collide. TearDown gives the owner
// full permissions back first so remove_all can enter folders a test narrowed.
class RegistryCopy : public ::testing::Test {
protected:
    fs::path root = fs::path(g_get_tmp_dir()) / ("registry-test-" + std::to_string(getpid()));
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(root, fs::perms::owner_all, ignored);
        fs::remove_all(root, ignored);
    }
    static std::string read(const fs::path &path) {
        std::stringstream text;
        text << std::ifstream(path).rdbuf();
        return text.str();
    }
    // The mask keeps the permission and special bits; if stat fails, st stays zeroed and 0 is
    // returned.
    static unsigned mode(const fs::path &path) {
        struct stat st {};
        stat(path.c_str(), &st);
        return st.st_mode & 07777;
    }
};

TEST_F(RegistryCopy, PrivateFileInAPrivateFolderKeepingOtherValues) {
    const fs::path folder = root / "config" / "Vorlane";
    fs::create_directories(folder);
    // The folder starts readable by group and others, so the test can show that the write narrows
    // it to 0700 and the file to 0600.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    std::ofstream(folder / "registry.ini")
        << "[HKEY_CURRENT_USER\\Software\\Vorlane]\nother=kept\n";
    const auto written = writeRegistryCopy(folder, "a=1; _tb_token_=Xy", "Xy");
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(mode(folder / "registry.ini"), 0600u);
    const std::string text = read(folder / "registry.ini");
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Vorlane]"), std::string::npos) << text;
    EXPECT_NE(text.find("cookie=a=1; _tb_token_=Xy\n"), std::string::npos) << text;
    EXPECT_NE(text.find("token=Xy\n"), std::string::npos) << text;
    EXPECT_NE(text.find("other=kept"), std::string::npos) << text;
    // Replaced, not added to, by the next capture; no temporary file left.
    ASSERT_TRUE(writeRegistryCopy(folder, "b=2", ""));
    EXPECT_NE(read(folder / "registry.ini").find("cookie=b=2\ntoken=\n"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// A regular file stands where a parent folder must go, so creating the folder fails, and the
// failure must carry a message.
TEST_F(RegistryCopy, FolderThatCannotBeMadeIsReported) {
    fs::create_directories(root);
    std::ofstream(root / "file") << "x";
    const auto written = writeRegistryCopy((root / "file" / "Vorlane").string(), "a=1", "");
    ASSERT_FALSE(written);
    EXPECT_FALSE(written.error().empty());
}

// A FIFO or a link to /dev/zero as registry.ini neither stalls nor floods the
// capture: the copy starts empty and replaces it with a regular file.
TEST_F(RegistryCopy, FifoOrEndlessFileIsReplacedPromptly) {
    using namespace std::chrono_literals;
    // A FIFO would block a reader until a writer opens it, and /dev/zero never ends; each case
    // gets its own folder.
    for (const bool fifo : {true, false}) {
        const fs::path folder = root / (fifo ? "fifo" : "zero");
        fs::create_directories(folder);
        const fs::path path = folder / "registry.ini";
        if (fifo)
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else
            fs::create_symlink("/dev/zero", path);
        const auto error = test::finishesWithin(
            5s,
            [folder] {
                const auto written = writeRegistryCopy(folder, "a=1", "t");
                // An empty string stands for success, so the check below requires both that the
                // write finished in time and that it reported no error.
                return written ? std::string() : written.error();
            },
            [path] {
                // The open is write-only and non-blocking; if a reader is waiting on the FIFO, it
                // lets that reader go on instead of hanging.
                if (int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                    ::close(fd);
            });
        ASSERT_TRUE(error.has_value()) << path << " blocked the capture";
        EXPECT_EQ(*error, "");
        // symlink_status looks at the path itself rather than its target, so the FIFO or the link
        // must have been replaced by a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        EXPECT_NE(read(path).find("cookie=a=1\ntoken=t\n"), std::string::npos) << read(path);
    }
}

} // namespace
} // namespace vorlane
