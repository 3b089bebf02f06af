// Settings files are read so that nothing in their place stalls or floods the
// reader: FIFOs, devices, folders and oversized files give "no settings".
#include "base/settings_file.hpp"
#include "tests/support/finishes_within.hpp"
#include "tests/support/temp_dir.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Frees a reader stuck in open() on the FIFO: a writer comes and goes.
std::function<void()> releaseFifo(const fs::path &fifo) {
    // A reader stuck opening the FIFO is let go when a writer opens it, and the immediate close
    // gives it end of file. With O_NONBLOCK the open fails instead of waiting when no reader is
    // there, so fd is checked.
    return [fifo] {
        if (int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
            ::close(fd);
    };
}

// VORLANE_LOG set for one test.
struct LogTo {
    // setenv with overwrite 1 replaces any earlier value. Copying is deleted, so the variable is
    // unset exactly once.
    explicit LogTo(const fs::path &file) { ::setenv("VORLANE_LOG", file.c_str(), 1); }
    ~LogTo() { ::unsetenv("VORLANE_LOG"); }
    LogTo(const LogTo &) = delete;
    LogTo &operator=(const LogTo &) = delete;
};

// A missing log reads as "", which is what the cases without a reason expect.
std::string logged(const fs::path &log) {
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    return text.str();
}

TEST(SettingsFile, ReadsRegularFilesAndRefusesEverythingElse) {
    test::TempDir dir;
    const fs::path log = dir.path() / "log";
    const LogTo logTo(log);
    test::writeFile(dir.path() / "plain.ini", "[Chat]\nqqClass=Q\n");
    test::writeFile(dir.path() / "empty.ini", "");
    // One byte over the limit is refused, while limit.ini at exactly the limit is read in full.
    test::writeFile(dir.path() / "big.ini", std::string(kMaxSettingsFileBytes + 1, 'x'));
    test::writeFile(dir.path() / "limit.ini", std::string(kMaxSettingsFileBytes, 'x'));
    // A FIFO with no writer would hold a plain reader in open().
    ASSERT_EQ(::mkfifo((dir.path() / "fifo.ini").c_str(), 0600), 0);
    // A link to an endless device, followed to something that is not a regular file.
    fs::create_symlink("/dev/zero", dir.path() / "zero.ini");
    // A relative link to plain.ini, followed and read like the file itself.
    fs::create_symlink("plain.ini", dir.path() / "link.ini");
    fs::create_directory(dir.path() / "folder.ini");

    const struct {
        const char *name;
        std::optional<std::string> text;
        const char *reason; // the reason in the log, nullptr when nothing is logged
    } cases[] = {
        {"plain.ini", "[Chat]\nqqClass=Q\n", nullptr},
        {"link.ini", "[Chat]\nqqClass=Q\n", nullptr},
        {"empty.ini", "", nullptr},
        {"limit.ini", std::string(kMaxSettingsFileBytes, 'x'), nullptr},
        {"missing.ini", std::nullopt, nullptr},
        {"fifo.ini", std::nullopt, "not a regular file"},
        {"zero.ini", std::nullopt, "not a regular file"},
        {"folder.ini", std::nullopt, "not a regular file"},
        {"big.ini", std::nullopt, "larger than 1048576 bytes"},
    };
    for (const auto &c : cases) {
        // The log is cleared before each case, so what is checked comes from this case alone.
        fs::remove(log);
        const fs::path path = dir.path() / c.name;
        // An empty result means readSettingsFile did not return within 5 seconds. releaseFifo is
        // given as the third argument for every path.
        const auto text = test::finishesWithin(
            5s, [path] { return readSettingsFile(path); }, releaseFifo(path));
        ASSERT_TRUE(text.has_value()) << c.name << " blocked its reader";
        EXPECT_EQ(*text, c.text) << c.name;
        const std::string line = logged(log);
        // A refused file must be logged with its path and reason. Every other case, the missing
        // file included, must log nothing at all.
        if (c.reason) {
            EXPECT_NE(line.find(path.string()), std::string::npos) << line;
            EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        } else {
            EXPECT_EQ(line, "") << c.name;
        }
    }
}

TEST(SettingsFile, UnreadableFileIsLogged) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    test::TempDir dir;
    const fs::path log = dir.path() / "log";
    const LogTo logTo(log);
    test::writeFile(dir.path() / "closed.ini", "[Chat]\n");
    // With no permissions the open fails for this user, and the log must carry the system's text
    // for that error.
    fs::permissions(dir.path() / "closed.ini", fs::perms::none);
    EXPECT_EQ(readSettingsFile(dir.path() / "closed.ini"), std::nullopt);
    EXPECT_NE(logged(log).find("Permission denied"), std::string::npos) << logged(log);
}

} // namespace
} // namespace vorlane
