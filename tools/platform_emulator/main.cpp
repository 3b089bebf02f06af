// The affiliate platform emulated on loopback, for the tests and the demo:
//   platform_emulator [--api HOST] [--site HOST] [--login HOST] [--pages DIR] [--demo]
// serves the publisher API and home page on HOST (default 127.0.0.3), the
// account login pages on the login host (default 127.0.0.4) and the maker's
// site pages from DIR on the site host (default 127.0.0.2), with /config.js
// telling the pages where the API is, prints one line
//   api=URL site=URL login=URL
// and runs until SIGINT or SIGTERM. --demo makes a request without any login
// count as the demo account's, and gives that account some ad zones.
#include "tools/platform_emulator/login_emulator.hpp"
#include "tools/platform_emulator/platform_emulator.hpp"
#include "tools/platform_emulator/site_server.hpp"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <stdlib.h>
#include <string>

#ifndef EMULATOR_SITE_DIR
#define EMULATOR_SITE_DIR "site"
#endif

using namespace vorlane;

namespace {

struct Options {
    std::string apiHost = "127.0.0.3";
    std::string siteHost = "127.0.0.2";
    std::string loginHost = "127.0.0.4";
    std::string pages = EMULATOR_SITE_DIR;
    bool demo = false;
};

std::optional<Options> parse(int argc, char **argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--api" && hasValue)
            options.apiHost = argv[++i];
        else if (arg == "--site" && hasValue)
            options.siteHost = argv[++i];
        else if (arg == "--login" && hasValue)
            options.loginHost = argv[++i];
        else if (arg == "--pages" && hasValue)
            options.pages = argv[++i];
        else if (arg == "--demo")
            options.demo = true;
        else
            return std::nullopt;
    }
    return options;
}

// The site pages, served from a copy that also holds config.js.
class SiteCopy {
public:
    SiteCopy(const std::filesystem::path &pages, const std::string &apiOrigin) {
        char pattern[] = "/tmp/platform-site-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("cannot make a folder for the site pages");
        folder_ = pattern;
        std::filesystem::copy(pages, folder_, std::filesystem::copy_options::recursive);
        std::ofstream(folder_ / "config.js") << "window.emulatorApi = \"" << apiOrigin << "\";\n";
    }
    ~SiteCopy() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    const std::filesystem::path &folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

void seedDemoAccount(emulator::Account &account) {
    account.addFillerAdzones(45);
    account.addSite("我的微博推广").adzones.push_back({27000001, "微博推广位"});
}

} // namespace

int main(int argc, char **argv) {
    const auto options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s [--api HOST] [--site HOST] [--login HOST] [--pages DIR] "
                     "[--demo]\n",
                     argv[0]);
        return 2;
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    emulator::PlatformEmulator api(options->apiHost);
    const SiteCopy pages(options->pages, api.origin());
    emulator::SiteServer site(options->siteHost, pages.folder());
    emulator::LoginEmulator login(api, options->loginHost);
    if (options->demo) {
        api.withAccount([](emulator::Account &account) { seedDemoAccount(account); });
        auto switches = api.switches();
        switches.anonymousIsSession = true;
        api.setSwitches(switches);
    }
    std::printf("api=%s site=%s login=%s\n", api.origin().c_str(), site.origin().c_str(),
                login.origin().c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    return 0;
}
