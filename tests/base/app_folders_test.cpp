#include "base/app_folders.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

struct Case {
    std::map<std::string, std::string> env;
    const char *accountHome;
    std::optional<std::string> cache;
};

// The program and the cleaner both resolve through here; a relative or
// missing base must never turn into a folder below "/" or the working folder.
TEST(AppFolders, CacheFollowsDataHomeThenHomeAndNeverARelativeBase) {
    const Case cases[] = {
        {{{"XDG_DATA_HOME", "/d/data"}, {"HOME", "/home/u"}}, nullptr, "/d/data/Vorlane/Cache"},
        {{{"XDG_DATA_HOME", "/d/data//"}}, nullptr, "/d/data/Vorlane/Cache"},
        {{{"HOME", "/home/u"}}, nullptr, "/home/u/.local/share/Vorlane/Cache"},
        {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u/"}},
         nullptr,
         "/home/u/.local/share/Vorlane/Cache"},
        {{{"XDG_DATA_HOME", "data"}, {"HOME", "/home/u"}},
         nullptr,
         "/home/u/.local/share/Vorlane/Cache"},
        {{}, "/home/pw", "/home/pw/.local/share/Vorlane/Cache"},
        {{{"XDG_DATA_HOME", "/"}}, nullptr, "/Vorlane/Cache"},
        // Unresolvable: nothing, never "/Vorlane/Cache" or a path below the working folder.
        {{}, nullptr, std::nullopt},
        {{{"XDG_DATA_HOME", ""}, {"HOME", ""}}, nullptr, std::nullopt},
        {{{"XDG_DATA_HOME", "data"}, {"HOME", "home"}}, "relative", std::nullopt},
    };
    for (const auto &c : cases) {
        auto lookup = [&](const char *name) -> const char * {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        auto folders = vorlane::AppFolders::resolve(lookup, [&] { return c.accountHome; });
        std::optional<std::string> cache;
        if (folders)
            cache = folders->cache;
        EXPECT_EQ(cache, c.cache) << testing::PrintToString(c.env);
    }
}

TEST(AppFolders, GroupStoreAndConfigShareTheBases) {
    auto folders = vorlane::AppFolders::resolve(
        [](const char *name) -> const char * {
            return std::string(name) == "XDG_CONFIG_HOME" ? "/c/"
                   : std::string(name) == "HOME"          ? "/h"
                                                          : nullptr;
        },
        [] { return nullptr; });
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->data, "/h/.local/share");
    EXPECT_EQ(folders->group, "/h/.local/share/Vorlane/Group");
    EXPECT_EQ(folders->store, "/h/.local/share/Vorlane");
    EXPECT_EQ(folders->config, "/c/Vorlane");
}

// The build folder holds "skin" and "webext" beside the program; an installed
// prefix holds them under share/ and lib/, found from bin/ wherever the prefix
// was moved, each part on its own.
TEST(ProgramLayout, BesideTheProgramElseInTheInstalledPrefix) {
    namespace fs = std::filesystem;
    char name[] = "/tmp/layoutXXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const fs::path prefix = name;
    const std::string bin = (prefix / "bin").string();
    fs::create_directories(bin);

    auto installed = vorlane::ProgramLayout::around(bin);
    EXPECT_EQ(installed.bundle, (prefix / "share/vorlane/skin").string());
    EXPECT_TRUE(installed.extensions.starts_with((prefix / "lib").string() + "/"));
    EXPECT_TRUE(installed.extensions.ends_with("/vorlane/webext")) << installed.extensions;
    EXPECT_EQ(installed.extensions.find(".."), std::string::npos);

    fs::create_directory(bin + "/skin");
    auto mixed = vorlane::ProgramLayout::around(bin);
    EXPECT_EQ(mixed.bundle, bin + "/skin");
    EXPECT_EQ(mixed.extensions, installed.extensions);

    fs::create_directory(bin + "/webext");
    auto build = vorlane::ProgramLayout::around(bin);
    EXPECT_EQ(build.bundle, bin + "/skin");
    EXPECT_EQ(build.extensions, bin + "/webext");
    fs::remove_all(prefix);
}

} // namespace
