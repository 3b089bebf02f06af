#pragma once
#include "platform/json_reading.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace vorlane {

// What the site look-up found: status 2 (no site of our name), 22 (the site,
// but not our ad zone under it) or 1 (both). Only the first site of our name
// is looked at.
struct SiteLookup {
    uint8_t status = 2;
    std::optional<std::string> siteId;
    std::optional<std::string> adzoneId;
};

SiteLookup readSiteList(const Json &reply);

// One page of the ad-zone list: the PID of our ad zone when it is on the
// page; `listed` is false when the page has no list (past the last page).
struct PidPage {
    bool listed = false;
    std::optional<std::string> pid;
};

PidPage readPidPage(const Json &reply);

} // namespace vorlane
