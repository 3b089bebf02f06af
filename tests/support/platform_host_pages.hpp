#pragma once
#include "channel/mailbox.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/page_server.hpp"
#include "tests/support/temp_env.hpp"
#include "tools/platform_emulator/platform_emulator.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <stdlib.h>
#include <string>

namespace vorlane::test {

// Pages of the maker's site (from a folder, on 127.0.0.2) opened in the test
// host `platformhost`, signed in to the emulated platform (on 127.0.0.3).
class PlatformHostPages : public ::testing::Test {
protected:
    explicit PlatformHostPages(const std::filesystem::path &pages)
        : site{"127.0.0.2", pages, &mailbox} {}

    TempEnv env;
    Mailbox mailbox = *Mailbox::open();
    emulator::PlatformEmulator api{"127.0.0.3"};
    PageServer site;

    // The host showing the page at this path of the site; `today`
    // (yyyy-mm-dd) stands for the date when given.
    std::unique_ptr<ChildProcess> startHost(const std::string &page,
                                            const std::string &today = {}) {
        setenv("VORLANE_SITE_URL", site.origin().c_str(), 1);
        setenv("VORLANE_API_URL", api.origin().c_str(), 1);
        setenv("VORLANE_TEST_COOKIE", api.session().cookie.c_str(), 1);
        setenv("VORLANE_TEST_TOKEN", api.session().token.c_str(), 1);
        if (today.empty())
            unsetenv("VORLANE_TEST_TODAY");
        else
            setenv("VORLANE_TEST_TODAY", today.c_str(), 1);
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{binDir() + "/platformhost", site.origin() + page});
    }
};

} // namespace vorlane::test
