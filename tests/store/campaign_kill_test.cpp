// A campaign killed with SIGKILL in the middle goes on where it stopped on
// the next start, and never delivers to a target twice.
#include "store/campaign_store.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vorlane::store;

// The worker with its standard output on a pipe.
class Worker {
public:
    explicit Worker(std::vector<std::string> args) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            std::vector<char *> argv{const_cast<char *>(CAMPAIGN_WORKER)};
            for (auto &arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(CAMPAIGN_WORKER, argv.data());
            _exit(127);
        }
        close(fds[1]);
        out_ = fdopen(fds[0], "r");
    }
    ~Worker() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_)
            fclose(out_);
    }
    // The next line it printed; empty at its end.
    std::string line() {
        char buffer[256];
        if (!fgets(buffer, sizeof buffer, out_))
            return {};
        std::string text = buffer;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }
    bool waitFor(const std::string &wanted, std::vector<std::string> *seen = nullptr) {
        for (std::string text = line(); !text.empty(); text = line()) {
            if (seen)
                seen->push_back(text);
            if (text == wanted)
                return true;
        }
        return false;
    }
    void killNow() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    int exitCode() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    FILE *out_ = nullptr;
};

struct KillTest : testing::Test {
    fs::path dir = fs::temp_directory_path() / ("vorlane-kill-" + std::to_string(getpid()));
    std::string db = (dir / "vorlane.db").string();
    std::string sends = (dir / "sends.txt").string();
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    std::map<std::string, int> sendCounts() {
        std::map<std::string, int> counts;
        std::ifstream in(sends);
        for (std::string line; std::getline(in, line);)
            ++counts[line];
        return counts;
    }
};

TEST_F(KillTest, KilledBetweenTwoDeliveriesResumesWithoutSendingTwice) {
    {
        Worker first({db, sends});
        ASSERT_TRUE(first.waitFor("gap 2")) << "the first run never reached its third delivery";
        first.killNow(); // while it waits between deliveries 2 and 3
    }
    EXPECT_EQ(sendCounts().size(), 2u);
    Worker second({db, sends});
    std::vector<std::string> seen;
    ASSERT_TRUE(second.waitFor("finished", &seen));
    EXPECT_EQ(second.exitCode(), 0);
    for (const auto &text : seen)
        EXPECT_FALSE(text.starts_with("interrupted")) << text;
    const auto counts = sendCounts();
    ASSERT_EQ(counts.size(), 6u);
    for (const auto &[target, count] : counts)
        EXPECT_EQ(count, 1) << target;
}

TEST_F(KillTest, ADeliveryCutOffMidwayIsReportedNotRepeated) {
    {
        Worker first({db, sends, "--stall-at", "3"});
        ASSERT_TRUE(first.waitFor("stalled"));
        first.killNow(); // recorded as started, its keys never went out
    }
    Worker second({db, sends});
    std::vector<std::string> seen;
    ASSERT_TRUE(second.waitFor("finished", &seen));
    EXPECT_EQ(seen.front(), "interrupted 3");
    const auto counts = sendCounts();
    EXPECT_EQ(counts.size(), 5u);
    EXPECT_FALSE(counts.contains("group 3"));
    CampaignStore store(db);
    HistoryFilter started;
    started.outcome = Outcome::Started;
    EXPECT_EQ(store.history(started).size(), 1u); // shown to the user as unknown
}

} // namespace
