// The group folder's watcher on a real folder with real inotify, and the
// group list of a real folder.
#include "broadcast/folder_watcher.hpp"
#include "broadcast/notice_text.hpp"
#include "broadcast/shortcut_names.hpp"
#include "tests/support/child_process.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace vorlane::broadcast {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/vgroup-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

void touch(const fs::path &path) {
    std::ofstream(path) << "shortcut";
}

class Watcher : public ::testing::Test {
protected:
    TempFolder folder;
    Strings notices;
    std::vector<std::size_t> batchSizes;
    std::unique_ptr<FolderWatcher> watcher;

    void start() {
        watcher =
            std::make_unique<FolderWatcher>(folder.path().string(), [this](const auto &batch) {
                batchSizes.push_back(batch.size());
                for (const auto &change : batch)
                    notices.push_back(changeNotice(change));
            });
        ASSERT_TRUE(watcher->watching());
    }
    bool noticesReach(std::size_t count) {
        return test::eventuallyPumped([&] { return notices.size() >= count; }, 20s);
    }
    // Nothing more comes once the folder has been quiet for a while.
    Strings settled() {
        const auto before = notices.size();
        test::eventuallyPumped([] { return false; }, 200ms);
        EXPECT_EQ(notices.size(), before) << "late notice: " << notices.back();
        return notices;
    }
};

TEST_F(Watcher, CreateRenameDeleteInTheFolderAndBelow) {
    fs::create_directory(folder.path() / "sub");
    touch(folder.path() / "sub" / "Old.lnk");
    touch(folder.path() / "A.lnk");
    start();
    touch(folder.path() / "Team 1.lnk");
    ASSERT_TRUE(noticesReach(1));
    fs::rename(folder.path() / "A.lnk", folder.path() / "B.lnk");
    ASSERT_TRUE(noticesReach(2));
    fs::remove(folder.path() / "sub" / "Old.lnk");
    ASSERT_TRUE(noticesReach(3));
    fs::create_directory(folder.path() / "New folder");
    ASSERT_TRUE(noticesReach(4));
    touch(folder.path() / ".lnk");
    ASSERT_TRUE(noticesReach(5));
    // A folder made after the start is watched too.
    touch(folder.path() / "New folder" / "Inner.lnk");
    ASSERT_TRUE(noticesReach(6));
    EXPECT_EQ(settled(), (Strings{R"(QQGroup("Add","Team 1");)", R"(QQGroup("rename","A","B");)",
                                  R"(QQGroup("remove","Old");)", R"(QQGroup("Add","New folder");)",
                                  R"(QQGroup("Add","");)", R"(QQGroup("Add","Inner");)"}));
}

TEST_F(Watcher, MovesAcrossTheFoldersEdge) {
    TempFolder outside;
    touch(outside.path() / "In.lnk");
    fs::create_directory(outside.path() / "Dir");
    touch(outside.path() / "Dir" / "Deep.lnk");
    touch(folder.path() / "Out.lnk");
    start();
    fs::rename(outside.path() / "In.lnk", folder.path() / "In.lnk");
    fs::rename(folder.path() / "Out.lnk", outside.path() / "Out.lnk");
    // A folder moved in: itself, not what it held; then watched.
    fs::rename(outside.path() / "Dir", folder.path() / "Dir");
    ASSERT_TRUE(noticesReach(3));
    fs::remove(folder.path() / "Dir" / "Deep.lnk");
    ASSERT_TRUE(noticesReach(4));
    // A folder moved out is no longer watched.
    fs::rename(folder.path() / "Dir", outside.path() / "Dir2");
    ASSERT_TRUE(noticesReach(5));
    touch(outside.path() / "Dir2" / "Gone.lnk");
    EXPECT_EQ(settled(), (Strings{R"(QQGroup("Add","In");)", R"(QQGroup("remove","Out");)",
                                  R"(QQGroup("Add","Dir");)", R"(QQGroup("remove","Deep");)",
                                  R"(QQGroup("remove","Dir");)"}));
}

TEST_F(Watcher, ABurstArrivesWholeAndInOrder) {
    start();
    Strings expected;
    for (int i = 0; i < 500; ++i) {
        touch(folder.path() / ("g" + std::to_string(i) + ".lnk"));
        expected.push_back("QQGroup(\"Add\",\"g" + std::to_string(i) + "\");");
    }
    ASSERT_TRUE(noticesReach(500));
    EXPECT_EQ(settled(), expected);
}

TEST_F(Watcher, ALostEventQueueIsMadeGoodByAListing) {
    fs::create_directory(folder.path() / "keep");
    touch(folder.path() / "doomed.lnk");
    start();
    // The handler is not run while the test does not pump: the first
    // creation's batch waits and the kernel's queue (16384 events by
    // default) overflows behind it.
    touch(folder.path() / "first.lnk");
    const int count = 20000;
    for (int i = 0; i < count; ++i)
        touch(folder.path() / "keep" / ("f" + std::to_string(i)));
    fs::remove(folder.path() / "doomed.lnk");
    ASSERT_TRUE(noticesReach(count + 2));
    const Strings all = settled();
    const std::set<std::string> unique(all.begin(), all.end());
    EXPECT_EQ(unique.size(), all.size()) << "a change was reported twice";
    EXPECT_TRUE(unique.contains(R"(QQGroup("remove","doomed");)"));
    EXPECT_TRUE(unique.contains(R"(QQGroup("Add","f19999");)"));
    EXPECT_EQ(all.size(), std::size_t(count + 2));
}

TEST_F(Watcher, HandlerRunsOnTheThreadThatMadeTheWatcher) {
    const auto self = std::this_thread::get_id();
    std::vector<std::thread::id> seen;
    watcher = std::make_unique<FolderWatcher>(
        folder.path().string(), [&](const auto &) { seen.push_back(std::this_thread::get_id()); });
    touch(folder.path() / "x.lnk");
    ASSERT_TRUE(test::eventuallyPumped([&] { return !seen.empty(); }, 10s));
    EXPECT_EQ(seen.front(), self);
    // Stopping while a batch waits for this thread does not hang.
    touch(folder.path() / "y.lnk");
    std::this_thread::sleep_for(50ms);
    watcher.reset();
}

TEST(WatcherStart, AFolderThatCannotBeWatchedLeavesItIdle) {
    FolderWatcher watcher("/nonexistent/group", [](const auto &) { FAIL(); });
    EXPECT_FALSE(watcher.watching());
}

TEST(GroupList, ShortcutsDirectlyInTheFolderInEnumerationOrder) {
    TempFolder folder;
    EXPECT_TRUE(shortcutNames(folder.path()).empty());
    touch(folder.path() / "A.lnk");
    touch(folder.path() / "B.lnk");
    touch(folder.path() / "notes.txt");
    touch(folder.path() / ".hidden.lnk");
    touch(folder.path() / "UPPER.LNK");
    fs::create_directory(folder.path() / "Folder.lnk");
    fs::create_directory(folder.path() / "sub");
    touch(folder.path() / "sub" / "Inner.lnk");
    fs::create_directory_symlink(folder.path() / "sub", folder.path() / "Link.lnk");
    Strings listed;
    for (const auto &entry : fs::directory_iterator(folder.path())) {
        const auto name = entry.path().filename().string();
        if (name == "A.lnk" || name == "B.lnk" || name == ".hidden.lnk" || name == "UPPER.LNK")
            listed.push_back(name);
    }
    EXPECT_EQ(shortcutNames(folder.path()), listed);
    EXPECT_TRUE(shortcutNames("/nonexistent/group").empty());
}

} // namespace
} // namespace vorlane::broadcast
