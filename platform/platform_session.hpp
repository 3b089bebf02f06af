#pragma once
#include "platform/platform_api.hpp"
#include "platform/provisioning.hpp"
#include "platform/report_period.hpp"

#include <chrono>
#include <functional>
#include <string>

namespace vorlane {

struct PlatformSettings {
    std::string apiUrl;
    std::string userAgent; // the browser's, so requests look like its pages
    std::function<std::chrono::year_month_day()> today = localToday;
};

// What the platform commands share for the life of the main window: the
// API, the login state it reads and the provisioning state.
class PlatformSession {
public:
    PlatformSession(const LoginState &login, PlatformSettings settings)
        : api_(PlatformClient(login, settings.userAgent), settings.apiUrl), provisioning_(api_),
          today_(std::move(settings.today)) {}
    PlatformSession(const PlatformSession &) = delete;
    PlatformSession &operator=(const PlatformSession &) = delete;

    const PlatformApi &api() const { return api_; }
    Provisioning &provisioning() { return provisioning_; }
    std::chrono::year_month_day today() const { return today_(); }

private:
    PlatformApi api_;
    Provisioning provisioning_;
    std::function<std::chrono::year_month_day()> today_;
};

} // namespace vorlane
