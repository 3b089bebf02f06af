#pragma once
#include "platform/platform_api.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace vorlane {

// What the last look-up found.
struct ProvisioningState {
    std::string siteId;
    std::string adzoneId;
    uint8_t status = 0;
};

// The programme's own promotion site and ad zone in the user's account:
// found by name, created when missing, and the ad zone's PID looked up.
class Provisioning {
public:
    // Where a status goes when a look-up has run (numValue of the command).
    using StatusWriter = std::function<void(int32_t)>;

    explicit Provisioning(const PlatformApi &api, ProvisioningState state = {})
        : api_(api), siteId_(std::move(state.siteId)), adzoneId_(std::move(state.adzoneId)),
          status_(state.status) {}

    // Looks the site and ad zone up: 0 nothing readable, 1 both found, 2 no
    // site, 22 no ad zone, 3/4/5 denied/signed out/rate-limited. Writes the
    // status unless an error ended the run (then the status stays where the
    // run got to and nothing is written).
    void getTkInfo(const StatusWriter &write);
    // Creates what the last look-up found missing, looking up again after
    // each successful creation.
    void autoCreateTk(const std::string &qq, const StatusWriter &write);
    bool createGuideadd(const std::string &qq);
    bool createAdzonecreate();
    // The PID of our ad zone, or "null". Throws when an exchange fails.
    std::string getMmid();

    uint8_t status() const { return status_; }
    const std::string &siteId() const { return siteId_; }
    const std::string &adzoneId() const { return adzoneId_; }
    ProvisioningState state() const { return {siteId_, adzoneId_, status_}; }

private:
    void lookUp();
    bool create(const std::string &path, const std::vector<std::string> &fields);

    const PlatformApi &api_;
    std::string siteId_;
    std::string adzoneId_;
    uint8_t status_ = 0;
};

} // namespace vorlane
