// The real sweeper, each run in its own PID namespace and private XDG folders.

#include "tests/support/eventually.hpp"
#include "tests/sweeper/sweep_sandbox.hpp"
#include "tests/sweeper/x_windows.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace vorlane::sweeper::test;
using vorlane::test::eventually;
using vorlane::test::writeFile;

// The exact stdout line sweeper writes after a deletion, newline included; tests compare the whole
// output against it.
const std::string kDoneLine = "缓存清理完毕\n";

class SweeperRun : public ::testing::Test {
protected:
    // Without a PID namespace the sweeper would scan the machine's real processes, so every test
    // here is skipped.
    void SetUp() override {
        if (!pidNamespacesAvailable())
            GTEST_SKIP() << "needs PID namespaces (root): sweeper would end foreign processes";
    }

    // Waits for the harness and checks that it reported no error and that sweeper exited 0. EXPECT
    // rather than ASSERT lets the caller still check decoys or output.
    Report finish(SweepRun &run) {
        EXPECT_TRUE(run.waitForExit(20s)) << "sweeper did not end";
        Report report = run.report();
        EXPECT_EQ(report.error, "");
        EXPECT_EQ(report.sweeper, "exit 0");
        return report;
    }

    // Each test gets fresh temporary folders, made by the Sandbox constructor.
    Sandbox box;
};

TEST_F(SweeperRun, EndsEveryProcessWhoseNameHoldsAFamilyName) {
    // Maps each decoy file name to the fate the harness must report: "ended" for a SIGKILL,
    // "running" if still alive.
    const std::map<std::string, std::string> expected = {
        {"Vorlane", "ended"},
        {"VORLANE", "ended"},
        {"xxtealinkxx", "ended"},
        {"my-bootpad", "ended"},
        {"ReedLink", "ended"},
        {"long-named-build-of-vorlane", "ended"}, // longer than the kernel's comm
        {"reedlin", "running"},
        {"notepad", "running"},
    };
    RunOptions options;
    for (const auto &[name, fate] : expected)
        options.decoys.push_back(name);
    options.args = {"--keep", "Vorlane"}; // arguments are ignored

    SweepRun run(box, options);
    EXPECT_EQ(finish(run).decoys, expected);
}

TEST_F(SweeperRun, WaitsThreeSecondsThenTrashesTheCacheAndSaysSo) {
    writeFile(box.cache() / "Cache_Data" / "data_0");
    writeFile(box.cache() / "Cookies");
    // Taken before the run starts, so the span measured below covers sweeper's wait before it
    // trashes anything.
    const auto start = std::chrono::steady_clock::now();

    SweepRun run(box, {});
    // Checks that the cache is gone before calling finish, so the elapsed time is taken close to
    // the removal.
    ASSERT_TRUE(eventually([&] { return !fs::exists(box.cache()); }, 20s))
        << "the cache was never taken away";
    EXPECT_GE(std::chrono::steady_clock::now() - start, 3000ms);
    finish(run);
    // The trashed folder keeps its inner layout.
    EXPECT_TRUE(fs::exists(box.trashedCache() / "Cache_Data" / "data_0"));
    EXPECT_EQ(run.output(), kDoneLine);
}

TEST_F(SweeperRun, SaysNothingWhenThereIsNoCache) {
    // The program folder exists but has no Cache, so nothing is trashed and no trash folder may
    // appear.
    fs::create_directories(box.data() / "Vorlane");

    SweepRun run(box, {});
    finish(run);
    EXPECT_EQ(run.output(), "");
    EXPECT_FALSE(fs::exists(box.data() / "Trash" / "files"));
}

// Relative values are never taken against the working folder. The account's
// own home is then the one left, and inside the run it holds no cache.
TEST_F(SweeperRun, DeletesNothingWhenTheDataFolderIsUnknown) {
    // Files where a relative XDG_DATA_HOME or HOME would lead if taken against the work folder;
    // each must survive the run.
    const fs::path bait[] = {box.work() / "Vorlane/Cache/f", box.work() / "rel/Vorlane/Cache/f",
                             box.work() / "rel/.local/share/Vorlane/Cache/f"};
    for (const auto &file : bait)
        writeFile(file);
    RunOptions options;
    // Both values are relative, so neither may be used to find a cache folder.
    options.env = {{"XDG_DATA_HOME", "rel"}, {"HOME", "rel"}};

    SweepRun run(box, options);
    finish(run);
    EXPECT_EQ(run.output(), "");
    for (const auto &file : bait)
        EXPECT_TRUE(fs::exists(file)) << file;
}

// A link in place of the cache goes as a link, by the trash or by deletion.
class SweeperRunOnLinkedCache : public SweeperRun, public ::testing::WithParamInterface<bool> {};

TEST_P(SweeperRunOnLinkedCache, RemovesTheLinkAndSparesItsTarget) {
    // When true, a plain file stands where the trash folder goes, so the link has to be deleted
    // instead of trashed.
    const bool trashBlocked = GetParam();
    writeFile(box.root() / "elsewhere" / "keep");
    fs::create_directories(box.cache().parent_path());
    fs::create_directory_symlink(box.root() / "elsewhere", box.cache());
    if (trashBlocked)
        writeFile(box.data() / "Trash"); // a file where the trash folder would be

    SweepRun run(box, {});
    finish(run);
    EXPECT_EQ(run.output(), kDoneLine);
    // symlink_status looks at the link itself, so even a dangling link would count as still
    // present.
    EXPECT_FALSE(fs::exists(fs::symlink_status(box.cache())));
    EXPECT_TRUE(fs::exists(box.root() / "elsewhere" / "keep"));
    // The link lands in the trash, still as a link, only when the trash is usable.
    EXPECT_EQ(fs::is_symlink(box.trashedCache()), !trashBlocked);
}

INSTANTIATE_TEST_SUITE_P(Trash, SweeperRunOnLinkedCache, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Blocked" : "Usable"; });

TEST_F(SweeperRun, ShowsOneMessageBoxAfterTheDeletionAndWaitsForTheUser) {
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    writeFile(box.cache() / "Cookies");
    RunOptions options;
    options.withDisplay = true;

    SweepRun run(box, options);
    std::vector<std::string> windows;
    ASSERT_TRUE(eventually(
        [&] {
            // Polled until the box appears; the list is kept for the count and the key press
            // below.
            windows = sweeperWindowsTitled("提示");
            return !windows.empty();
        },
        20s))
        << "no message box; sweeper wrote: " << run.output();
    EXPECT_FALSE(fs::exists(box.cache()));
    EXPECT_TRUE(fs::exists(box.trashedCache() / "Cookies"));
    EXPECT_EQ(windows.size(), 1u);
    // A zero timeout checks once: sweeper must still be running while the box is open.
    EXPECT_FALSE(run.waitForExit(0ms)) << "sweeper must wait for the message box";

    pressReturnIn(windows.front());
    finish(run);
    // With a display the notice is the box, so nothing goes to stdout.
    EXPECT_EQ(run.output(), "");
}

// The installed names: the program's is ended; the cleaner's own is not, so a
// cleaner never ends itself or a second one running beside it.
TEST_F(SweeperRun, EndsTheInstalledProgramButNeverTheInstalledCleaner) {
    const std::map<std::string, std::string> expected = {
        {INSTALLED_PROGRAM_NAME, "ended"},
        {INSTALLED_SWEEPER_NAME, "running"},
    };
    RunOptions options;
    for (const auto &[name, fate] : expected)
        options.decoys.push_back(name);

    // Both decoys run in the same namespace, so the report shows whether the two installed names
    // are told apart.
    SweepRun run(box, options);
    EXPECT_EQ(finish(run).decoys, expected);
}

} // namespace
