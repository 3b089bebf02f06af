/*
 * Tests findProcesses against a fake /proc tree in a temporary folder. FakeProc::add writes one
 * numbered entry with an optional exe link, comm file and status file. find calls findProcesses
 * with a family name, the pid to skip and the owning user, then sorts the pids so results compare
 * as vectors. The cases cover matching the exe file name before comm, skipping the caller's own
 * pid, keeping only processes whose real uid is the owner, and a missing tree.
 */
#include "sweeper/process_scan.hpp"

#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace fs = std::filesystem;
using vorlane::test::TempDir;
using vorlane::test::writeFile;

// The uid that add writes by default and that find passes as owner, so default entries count as
// the caller's own.
constexpr uid_t kUser = 1000;

// A /proc look-alike: numbered folders with an exe link, a comm file and a
// status file naming the real, effective, saved and file-system user.
class FakeProc : public ::testing::Test {
protected:
    // A null argument leaves that file out, which models an entry the scanner cannot read. uids
    // fills the Uid: line in the kernel's order: real, effective, saved, file system.
    void add(const std::string &pid, const char *exe, const char *comm,
             const char *uids = "1000\t1000\t1000\t1000") {
        fs::create_directories(proc() / pid);
        if (exe)
            fs::create_symlink(exe, proc() / pid / "exe");
        if (comm)
            writeFile(proc() / pid / "comm", std::string(comm) + "\n");
        if (uids)
            writeFile(proc() / pid / "status", std::string("Name:\t") + (comm ? comm : "") +
                                                   "\nUmask:\t0022\nState:\tS (sleeping)\n"
                                                   "Uid:\t" +
                                                   uids + "\nGid:\t100\t100\t100\t100\n");
    }
    std::vector<pid_t> find(const char *family, pid_t self = 1, uid_t owner = kUser) {
        auto pids = vorlane::sweeper::findProcesses(proc(), family, self, owner);
        // Directory listing order is unspecified, hence the sort before comparing.
        std::sort(pids.begin(), pids.end());
        return pids;
    }
    fs::path proc() const { return dir_.path(); }

private:
    TempDir dir_;
};

TEST_F(FakeProc, MatchesTheExeBasenameAndFallsBackToComm) {
    add("100", "/usr/lib/vorlane/Vorlane", "Vorlane");
    // Found although comm is cut short, because the exe file name holds the family name.
    add("101", "/opt/x/long-named-build-of-VORLANE", "long-named-buil"); // comm is cut at 15
    add("102", nullptr, "bootpad");                                      // exe unreadable
    add("103", "/usr/bin/reedlin", "reedlin");
    // A readable exe link decides whatever comm says: "other" holds no "Vorlane", so 104 is not
    // found.
    add("104", "/usr/bin/other", "Vorlane");   // renamed itself: the file name counts
    add("105", "/vorlane/tealink/app", "app"); // folders in the path do not count
    // A link target ending in " (deleted)" still matches on its file name.
    add("106", "/usr/bin/reedlink (deleted)", "reedlink");
    // Entries that are not numbers must be skipped; self points at 100, and 100 must still appear
    // only once.
    fs::create_directories(proc() / "sys");
    fs::create_symlink("100", proc() / "self");

    EXPECT_EQ(find("Vorlane"), (std::vector<pid_t>{100, 101}));
    EXPECT_EQ(find("bootpad"), (std::vector<pid_t>{102}));
    EXPECT_EQ(find("tealink"), (std::vector<pid_t>{}));
    EXPECT_EQ(find("reedlink"), (std::vector<pid_t>{106}));
}

TEST_F(FakeProc, NeverFindsItself) {
    add("100", "/usr/lib/vorlane/Vorlane", "Vorlane");
    add("200", "/usr/lib/vorlane/Vorlane", "Vorlane");
    EXPECT_EQ(find("Vorlane", 200), (std::vector<pid_t>{100}));
}

TEST_F(FakeProc, FindsOnlyTheRealUsersOwnProcesses) {
    add("100", "/usr/lib/vorlane/Vorlane", "Vorlane");                           // ours
    add("101", "/usr/lib/vorlane/Vorlane", "Vorlane", "1001\t1001\t1001\t1001"); // another user
    add("102", "/usr/lib/vorlane/Vorlane", "Vorlane", "0\t0\t0\t0");             // root
    // Real uid 1001 with effective 1000: only the real uid counts, so this entry is found for
    // owner 1001 and not for 1000.
    add("103", "/usr/lib/vorlane/Vorlane", "Vorlane", "1001\t1000\t1000\t1000"); // setuid to us
    add("104", "/usr/lib/vorlane/Vorlane", "Vorlane", nullptr); // status unreadable
    // A Uid line that does not parse leaves the process out.
    add("105", "/usr/lib/vorlane/Vorlane", "Vorlane", "garbage");

    EXPECT_EQ(find("Vorlane"), (std::vector<pid_t>{100}));
    EXPECT_EQ(find("Vorlane", 1, 0), (std::vector<pid_t>{102})); // run as root: root's only
    EXPECT_EQ(find("Vorlane", 1, 1001), (std::vector<pid_t>{101, 103}));
}

TEST(FindProcesses, MissingProcTreeFindsNothing) {
    EXPECT_TRUE(vorlane::sweeper::findProcesses("/nonexistent/proc", "Vorlane", 1, kUser).empty());
}

} // namespace
