/*
 * Checks removeTree against real folders inside a fresh temporary folder. A whole tree is deleted
 * with success reported. Links inside it or at its top go as links, and what they point to stays.
 * A missing path, a relative path or a dot-dot path reports failure.
 */
#include "sweeper/tree_removal.hpp"

#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using vorlane::test::TempDir;
using vorlane::test::writeFile;

class TreeRemoval : public ::testing::Test {
protected:
    fs::path at(const char *relative) const { return dir_.path() / relative; }

private:
    TempDir dir_;
};

TEST_F(TreeRemoval, RemovesAFolderWithEverythingBelowIt) {
    writeFile(at("Cache/index"));
    writeFile(at("Cache/Cache_Data/data_0"));
    fs::create_directories(at("Cache/empty/deeper"));

    EXPECT_TRUE(vorlane::sweeper::removeTree(at("Cache")));
    // symlink_status rather than status, so a leftover link still counts as present, even a
    // dangling one.
    EXPECT_FALSE(fs::exists(fs::symlink_status(at("Cache"))));
}

TEST_F(TreeRemoval, RemovesLinksWithoutFollowingThem) {
    writeFile(at("elsewhere/keep"));
    writeFile(at("Cache/data"));
    fs::create_directory_symlink(at("elsewhere"), at("Cache/linkToFolder"));
    fs::create_symlink(at("elsewhere/keep"), at("Cache/linkToFile"));
    // LinkedCache is itself a link to a folder, so removing it must drop only the link, which the
    // check on elsewhere/keep confirms.
    fs::create_directory_symlink(at("elsewhere"), at("LinkedCache"));

    EXPECT_TRUE(vorlane::sweeper::removeTree(at("Cache")));
    EXPECT_TRUE(vorlane::sweeper::removeTree(at("LinkedCache")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(at("Cache"))));
    EXPECT_FALSE(fs::exists(fs::symlink_status(at("LinkedCache"))));
    EXPECT_TRUE(fs::exists(at("elsewhere/keep")));
}

TEST_F(TreeRemoval, ReportsFailureForWhatIsNotThere) {
    EXPECT_FALSE(vorlane::sweeper::removeTree(at("Cache")));
    EXPECT_FALSE(vorlane::sweeper::removeTree("relative/Cache"));
    EXPECT_FALSE(vorlane::sweeper::removeTree(at("Cache/..").string()));
}

} // namespace
