#pragma once
#include "platform_session.hpp"

namespace vorlane {

class TtopMain;

// The platform commands of the main window, with the API host of its
// settings, the browser's user agent and the process's login state.
void addPlatformCommands(TtopMain &main);
// The same with settings of the caller's (a test host's fixed date).
void addPlatformCommands(TtopMain &main, PlatformSettings settings);

} // namespace vorlane
