#pragma once
#include "base/app_folders.hpp"
#include "platform/exchange_jobs.hpp"
#include "platform/platform_api.hpp"
#include "platform/provisioning.hpp"
#include "platform/report_period.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace vorlane {

struct PlatformSettings {
    std::string apiUrl;
    std::string userAgent; // the browser's, so requests look like its pages
    std::function<std::chrono::year_month_day()> today = localToday;
    ExchangeLimits limits = {};
    // Where downloaded pictures go; empty: the user's, from AppFolders.
    std::string pictureFolder = {};
};

// What the platform commands share for the life of the main window: the
// login state they read, what the last look-up found, and the exchanges
// running. Main thread only; its exchanges end when it goes.
class PlatformSession {
public:
    PlatformSession(const LoginState &login, PlatformSettings settings)
        : login_(login), settings_(std::move(settings)) {}
    PlatformSession(const PlatformSession &) = delete;
    PlatformSession &operator=(const PlatformSession &) = delete;

    // The API for one exchange job: the login as it is now, the session's
    // limits, ended by the session's cancel.
    std::shared_ptr<const PlatformApi> apiNow() {
        return std::make_shared<const PlatformApi>(
            PlatformClient(login_, settings_.userAgent, settings_.limits, &jobs_.cancel()),
            settings_.apiUrl);
    }
    ProvisioningState &provisioning() { return provisioning_; }
    ExchangeJobs &jobs() { return jobs_; }
    std::chrono::year_month_day today() const { return settings_.today(); }
    std::string pictureFolder() const {
        if (!settings_.pictureFolder.empty())
            return settings_.pictureFolder;
        const auto folders = AppFolders::resolve();
        return folders ? folders->pictures : std::string();
    }

private:
    const LoginState &login_;
    PlatformSettings settings_;
    ProvisioningState provisioning_;
    ExchangeJobs jobs_;
};

} // namespace vorlane
