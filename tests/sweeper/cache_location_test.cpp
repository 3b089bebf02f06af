/*
 * Checks how sweeper::cache_dir picks the cache folder from an environment given as a lookup
 * function. An absolute XDG_DATA_HOME is used first, otherwise an absolute HOME plus .local/share,
 * with extra trailing slashes dropped. Without either, no folder is chosen.
 */
#include "cache_location.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace {

// One environment and the folder expected from it; nullopt means cache_dir must find no folder at
// all.
struct Case {
    std::map<std::string, std::string> env;
    std::optional<std::string> cache;
};

TEST(CacheDir, FollowsDataHomeThenHomeAndNeverARelativeBase) {
    const Case cases[] = {
        {{{"XDG_DATA_HOME", "/d/data"}, {"HOME", "/home/u"}}, "/d/data/Vorlane/Cache"},
        {{{"XDG_DATA_HOME", "/d/data//"}}, "/d/data/Vorlane/Cache"},
        {{{"HOME", "/home/u"}}, "/home/u/.local/share/Vorlane/Cache"},
        {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u/"}}, "/home/u/.local/share/Vorlane/Cache"},
        {{{"XDG_DATA_HOME", "data"}, {"HOME", "/home/u"}}, "/home/u/.local/share/Vorlane/Cache"},
        // Unresolvable: nothing, never "/Vorlane/Cache" or a path below the working folder.
        {{}, std::nullopt},
        {{{"XDG_DATA_HOME", ""}, {"HOME", ""}}, std::nullopt},
        {{{"XDG_DATA_HOME", "data"}, {"HOME", "home"}}, std::nullopt},
    };
    for (const auto &c : cases) {
        // Names missing from the case's map read as nullptr, the way getenv reports an unset
        // variable.
        auto lookup = [&](const char *name) -> const char * {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        // Printing the map on failure shows which row broke.
        EXPECT_EQ(sweeper::cache_dir(lookup), c.cache) << testing::PrintToString(c.env);
    }
}

} // namespace
