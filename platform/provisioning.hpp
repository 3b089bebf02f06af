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

    // A step's outcome: done, or why an exchange failed.
    using Step = Expected<Done, HttpFailure>;

    // Looks the site and ad zone up: 0 nothing readable, 1 both found, 2 no
    // site, 22 no ad zone, 3/4/5 denied/signed out/rate-limited. Writes the
    // status unless an exchange failed (then the status stays where the run
    // got to, nothing is written and the failure is returned).
    Step getTkInfo(const StatusWriter &write);
    // Creates what the last look-up found missing, looking up again after
    // each successful creation.
    Step autoCreateTk(const std::string &qq, const StatusWriter &write);
    // Whether the platform created it.
    Expected<bool, HttpFailure> createGuideadd(const std::string &qq);
    Expected<bool, HttpFailure> createAdzonecreate();
    // The PID of our ad zone, or "null".
    ExchangeReply getMmid();

    uint8_t status() const { return status_; }
    const std::string &siteId() const { return siteId_; }
    const std::string &adzoneId() const { return adzoneId_; }
    ProvisioningState state() const { return {siteId_, adzoneId_, status_}; }

private:
    Step lookUp();
    Expected<bool, HttpFailure> create(const std::string &path,
                                       const std::vector<std::string> &fields);

    const PlatformApi &api_;
    std::string siteId_;
    std::string adzoneId_;
    uint8_t status_ = 0;
};

} // namespace vorlane
