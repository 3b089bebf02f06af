// How the main program starts: always with an empty mailbox, and when it
// cannot start, saying why on standard error and in the log.
#include "channel/instance_guard.hpp"
#include "channel/mailbox.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/temp_env.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A missing file gives an empty string, so the failure messages still print.
std::string contents(const fs::path &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The child's standard error goes to errors. VORLANE_LOG points at log while the fixture lives and
// is unset afterwards, so later tests in this process do not inherit it.
class Start : public ::testing::Test {
protected:
    test::TempEnv env;
    fs::path mailboxPath = fs::path(env.runtimeDir()) / kMailboxName;
    fs::path errors = env.root() / "stderr";
    fs::path log = env.root() / "log";

    Start() { setenv("VORLANE_LOG", log.c_str(), 1); }
    ~Start() override { unsetenv("VORLANE_LOG"); }

    std::unique_ptr<test::ChildProcess> start() {
        return std::make_unique<test::ChildProcess>(
            std::vector<std::string>{test::binDir() + "/Vorlane"}, errors.string());
    }
    // Each check opens the mailbox again and counts a failed open as "not yet", because the file
    // may be missing or replaced until the program has set it up.
    bool isMainWindow(test::ChildProcess &p) {
        return test::eventually(
            [&] {
                auto box = Mailbox::open();
                return box && box->mainWnd() == uint32_t(p.pid());
            },
            20s);
    }
};

TEST_F(Start, AMailboxFileOfTheWrongSizeIsMadeAnew) {
    // 1000 bytes of 'x', which the program must replace with a file of exactly
    // mailbox_layout::kSize bytes.
    std::ofstream(mailboxPath) << std::string(1000, 'x');
    auto main = start();
    ASSERT_TRUE(isMainWindow(*main)) << contents(errors);
    EXPECT_EQ(fs::file_size(mailboxPath), mailbox_layout::kSize);
}

TEST_F(Start, TheMainProcessEmptiesTheMailboxOfAnEarlierRun) {
    {
        auto box = Mailbox::open();
        ASSERT_TRUE(box);
        box->writeText(Slot::RetText, std::string_view("/tmp/picture-of-the-last-run.jpg"));
        box->writeText(Slot::ArgText, std::string_view("an old argument"));
        box->setNumValue(77);
        box->setPeerWnd(999999999); // a companion that is gone
    }
    auto main = start();
    ASSERT_TRUE(isMainWindow(*main)) << contents(errors);
    auto box = Mailbox::open();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->readTextUtf8(Slot::RetText), "");
    EXPECT_EQ(box->readTextUtf8(Slot::ArgText), "");
    EXPECT_EQ(box->numValue(), 0);
    EXPECT_EQ(box->peerWnd(), 0u);
}

// name becomes the test's name, arrange spoils the mailbox path, and reason must appear both on
// standard error and in the log, next to "not started".
struct Refusal {
    const char *name;
    void (*arrange)(const fs::path &mailbox);
    int exitCode;
    const char *reason;
};

// The three cases are a folder in the mailbox's place, a link in its place, and a runtime folder
// that is gone so no lock file can be made. Each must end with 1.
const Refusal kRefusals[] = {
    {"MailboxIsAFolder", [](const fs::path &m) { fs::create_directory(m); }, 1, "mailbox"},
    {"MailboxIsALink",
     [](const fs::path &m) {
         // The link's target exists and is a regular file, so the refusal rests on the link itself
         // and not on a missing target.
         std::ofstream(m.parent_path() / "elsewhere") << "";
         fs::create_symlink(m.parent_path() / "elsewhere", m);
     },
     1, "symbolic link"},
    {"RuntimeFolderMissing", [](const fs::path &m) { fs::remove_all(m.parent_path()); }, 1,
     "lock file"},
};

// Shows the case by name in test output instead of as raw bytes.
void PrintTo(const Refusal &refusal, std::ostream *out) {
    *out << refusal.name;
}

class StartRefusal : public Start, public ::testing::WithParamInterface<Refusal> {};

TEST_P(StartRefusal, SaysWhyOnStandardErrorAndInTheLog) {
    GetParam().arrange(mailboxPath);
    auto main = start();
    EXPECT_EQ(main->waitFor(20s), GetParam().exitCode);
    const std::string said = contents(errors);
    EXPECT_NE(said.find("not started"), std::string::npos) << said;
    EXPECT_NE(said.find(GetParam().reason), std::string::npos) << said;
    EXPECT_NE(contents(log).find(GetParam().reason), std::string::npos) << contents(log);
}

// Names each instance after its case, for example
// Cases/StartRefusal.SaysWhyOnStandardErrorAndInTheLog/MailboxIsALink.
INSTANTIATE_TEST_SUITE_P(Cases, StartRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Start, ASecondStartSaysTheProgramIsRunning) {
    // This test process holds the instance guard in the same runtime folder, so the program must
    // see another instance, end with 0 and say "already running" in both outputs.
    auto held = InstanceGuard::acquireIn(env.runtimeDir());
    ASSERT_TRUE(held);
    auto second = start();
    EXPECT_EQ(second->waitFor(20s), 0);
    EXPECT_NE(contents(errors).find("already running"), std::string::npos) << contents(errors);
    EXPECT_NE(contents(log).find("already running"), std::string::npos);
}

// The clean-up of downloaded pictures keeps to the program's own folder:
// files in the shared temporary folder are not the program's to remove,
// whatever their names.
TEST_F(Start, OldPicturesGoFromTheProgramsOwnFolderOnly) {
    const fs::path tmp = env.root() / "tmp";
    const fs::path pictures = fs::path(env.dataHome()) / "Vorlane/Cache/Pictures";
    fs::create_directories(tmp);
    fs::create_directories(pictures);
    // The three old files get a time 48 hours back, while 456.jpg keeps the current time, so only
    // age separates the two pictures.
    const auto twoDaysAgo = fs::file_time_type::clock::now() - 48h;
    for (const fs::path &file : {tmp / "2024.pdf", tmp / "12345", pictures / "123.jpg"}) {
        std::ofstream(file) << "x";
        fs::last_write_time(file, twoDaysAgo);
    }
    std::ofstream(pictures / "456.jpg") << "new";
    // TMPDIR points at tmp only around the start, so the child gets it and later tests do not.
    setenv("TMPDIR", tmp.c_str(), 1);
    auto main = start();
    unsetenv("TMPDIR");
    ASSERT_TRUE(isMainWindow(*main)) << contents(errors);
    // The old picture going shows that the clean-up has run, so the files still present afterwards
    // were passed over and not merely not reached yet.
    ASSERT_TRUE(test::eventually([&] { return !fs::exists(pictures / "123.jpg"); }, 20s));
    EXPECT_TRUE(fs::exists(tmp / "2024.pdf"));
    EXPECT_TRUE(fs::exists(tmp / "12345"));
    EXPECT_TRUE(fs::exists(pictures / "456.jpg"));
}

// lstat reports a link's own mode. Only the permission bits are kept, and a missing path gives 0.
unsigned modeOf(const fs::path &path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The login cookies and the delivery log are the user's alone, also in an
// install made when the program's folders were open to all.
TEST_F(Start, TheProgramsDataIsForThisUserAlone) {
    const fs::path data = fs::path(env.dataHome()) / "Vorlane";
    fs::create_directories(data / "Cache");
    for (const fs::path &file : {data / "vorlane.db", data / "Cache/cookies.sqlite"})
        std::ofstream(file) << "";
    // 0755 for folders and 0644 for files, so the program must tighten existing modes and not only
    // the modes of what it creates.
    for (const fs::path &path :
         {data, data / "Cache", data / "vorlane.db", data / "Cache/cookies.sqlite"})
        fs::permissions(path, fs::perms(fs::is_directory(path) ? 0755 : 0644));
    auto main = start();
    ASSERT_TRUE(isMainWindow(*main)) << contents(errors);
    // The store writes its log at start; the browser opens the cookie file.
    ASSERT_TRUE(test::eventually([&] { return fs::exists(data / "vorlane.db-wal"); }, 20s));
    for (const fs::path &folder : {data, data / "Cache"})
        EXPECT_EQ(modeOf(folder), 0700u) << folder;
    for (const char *file :
         {"vorlane.db", "vorlane.db-wal", "vorlane.db-shm", "Cache/cookies.sqlite"})
        EXPECT_EQ(modeOf(data / file), 0600u) << file;
}

TEST_F(Start, TheSubProcessRoleMapsTheMailboxAndEnds) {
    // Built directly with four parameters, the sub-process role, with standard error going to
    // errors.
    test::ChildProcess sub({test::binDir() + "/Vorlane", "1", "2", "3", "4"}, errors.string());
    EXPECT_EQ(sub.waitFor(20s), 0);
    EXPECT_EQ(fs::file_size(mailboxPath), mailbox_layout::kSize);
    // Even the sub-process leaves the mailbox readable and writable by this user alone.
    EXPECT_EQ(modeOf(mailboxPath), 0600u);
}

} // namespace
} // namespace vorlane
