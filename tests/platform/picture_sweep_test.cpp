// Old pictures of hGetImg leave the program's picture folder at start; nothing else does.
#include "platform/picture_sweep.hpp"

#include "tests/support/temp_env.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace vorlane {
namespace {

namespace fs = std::filesystem;

TEST(PictureSweep, OnlyOurPicturesOlderThanADayGo) {
    test::TempEnv env;
    const fs::path folder = env.root() / "tmp";
    fs::create_directories(folder);
    const auto now = fs::file_time_type::clock::now();
    const struct {
        const char *name;
        std::chrono::hours age;
        bool removed;
    } cases[] = {
        {"123456.jpg", std::chrono::hours(30), true},
        {"7", std::chrono::hours(30), true},
        {"2147483646.png?x=1", std::chrono::hours(30), true},
        {"654321.png", std::chrono::hours(20), false}, // not a day old
        {"notes.txt", std::chrono::hours(30), false},
        {"0123.jpg", std::chrono::hours(30), false},
        {"2147483647.jpg", std::chrono::hours(30), false},
        {"123abc.jpg", std::chrono::hours(30), false},
        {"12345678901", std::chrono::hours(30), false},
    };
    for (const auto &c : cases) {
        std::ofstream(folder / c.name) << "x";
        fs::last_write_time(folder / c.name, now - c.age);
    }
    // A folder and a link with a picture's name stay too.
    fs::create_directory(folder / "555.jpg");
    fs::create_symlink(folder / "notes.txt", folder / "556.jpg");

    EXPECT_EQ(removeOldPictures(folder.string()), 3);
    for (const auto &c : cases)
        EXPECT_EQ(fs::exists(folder / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(folder / "555.jpg"));
    EXPECT_TRUE(fs::is_symlink(folder / "556.jpg"));
}

} // namespace
} // namespace vorlane
