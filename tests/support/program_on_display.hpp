#pragma once
#include "channel/mailbox.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/page_server.hpp"
#include "tests/support/temp_env.hpp"
#include "tests/support/x11_probe.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <stdlib.h>

namespace vorlane::test {

// What a test of the real program under X starts from: private folders, the
// session's mailbox, the maker's site served from a folder of test pages on
// 127.0.0.2 (named in VORLANE_SITE_URL) and a probe of the X display. The
// test starts the program into `app`.
class ProgramOnDisplay : public ::testing::Test {
protected:
    explicit ProgramOnDisplay(const std::filesystem::path &pages)
        : site{"127.0.0.2", pages, &mailbox} {
        setenv("VORLANE_SITE_URL", site.origin().c_str(), 1);
    }

    TempEnv env;
    Mailbox mailbox = *Mailbox::open();
    PageServer site;
    X11Probe x11;
    std::unique_ptr<ChildProcess> app;
};

} // namespace vorlane::test
