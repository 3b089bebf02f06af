// A campaign killed with SIGKILL in the middle goes on where it stopped on
// the next start, and never delivers to a target twice.
#include "store/campaign_store.hpp"

#include "tests/support/child_process.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vorlane::store;
namespace test = vorlane::test;

// The worker with its standard output in a file of the test's.
class Worker {
public:
    Worker(const fs::path &output, std::vector<std::string> args)
        : output_(output), child_(launch(output, std::move(args))) {}

    // Whether it printed the line within the time, with what it printed up
    // to that line in `seen`; false as soon as it ends without it.
    bool waitFor(const std::string &wanted, std::vector<std::string> *seen = nullptr) {
        std::vector<std::string> printed;
        const auto found = [&] {
            printed = lines();
            return std::find(printed.begin(), printed.end(), wanted) != printed.end();
        };
        test::eventually([&] { return found() || !child_.running(); }, std::chrono::seconds(20));
        if (!found())
            return false;
        if (seen)
            seen->assign(printed.begin(), std::find(printed.begin(), printed.end(), wanted) + 1);
        return true;
    }
    void killNow() {
        child_.kill();
        child_.waitFor(std::chrono::seconds(5));
    }
    int exitCode() { return child_.waitFor(std::chrono::seconds(20)).value_or(-1); }

private:
    static test::ChildProcess::Launch launch(const fs::path &output,
                                             std::vector<std::string> args) {
        args.insert(args.begin(), CAMPAIGN_WORKER);
        return {std::move(args), std::nullopt, {}, output.string(), {}};
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::ifstream in(output_);
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        return result;
    }

    fs::path output_;
    test::ChildProcess child_;
};

struct KillTest : testing::Test {
    test::TempDir temp;
    fs::path dir = temp.path();
    std::string db = (dir / "vorlane.db").string();
    std::string sends = (dir / "sends.txt").string();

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
        Worker first(dir / "first.out", {db, sends});
        ASSERT_TRUE(first.waitFor("gap 2")) << "the first run never reached its third delivery";
        first.killNow(); // while it waits between deliveries 2 and 3
    }
    EXPECT_EQ(sendCounts().size(), 2u);
    Worker second(dir / "second.out", {db, sends});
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
        Worker first(dir / "first.out", {db, sends, "--stall-at", "3"});
        ASSERT_TRUE(first.waitFor("stalled"));
        first.killNow(); // recorded as started, its keys never went out
    }
    Worker second(dir / "second.out", {db, sends});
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
