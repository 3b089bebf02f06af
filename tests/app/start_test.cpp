// How the main program starts: always with an empty mailbox, and when it
// cannot start, saying why on standard error and in the log.
#include "channel/instance_guard.hpp"
#include "channel/mailbox.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/temp_env.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string contents(const fs::path &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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

struct Refusal {
    const char *name;
    void (*arrange)(const fs::path &mailbox);
    int exitCode;
    const char *reason;
};

const Refusal kRefusals[] = {
    {"MailboxIsAFolder", [](const fs::path &m) { fs::create_directory(m); }, 1, "mailbox"},
    {"MailboxIsALink",
     [](const fs::path &m) {
         std::ofstream(m.parent_path() / "elsewhere") << "";
         fs::create_symlink(m.parent_path() / "elsewhere", m);
     },
     1, "symbolic link"},
    {"RuntimeFolderMissing", [](const fs::path &m) { fs::remove_all(m.parent_path()); }, 1,
     "lock file"},
};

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

INSTANTIATE_TEST_SUITE_P(Cases, StartRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Start, ASecondStartSaysTheProgramIsRunning) {
    auto held = InstanceGuard::acquireIn(env.runtimeDir());
    ASSERT_TRUE(held);
    auto second = start();
    EXPECT_EQ(second->waitFor(20s), 0);
    EXPECT_NE(contents(errors).find("already running"), std::string::npos) << contents(errors);
    EXPECT_NE(contents(log).find("already running"), std::string::npos);
}

} // namespace
} // namespace vorlane
