#pragma once
#include "platform/platform_session.hpp"

namespace vorlane {

class SubsystemHost;

// The platform commands, with the API host of the host's settings, the
// browser's user agent and the process's login state.
void addPlatformCommands(SubsystemHost &host);
// The same with settings of the caller's (a test host's fixed date).
void addPlatformCommands(SubsystemHost &host, PlatformSettings settings);

} // namespace vorlane
