#include "base/app_folders.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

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

} // namespace
