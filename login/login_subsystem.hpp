#pragma once

namespace vorlane {

class SubsystemHost;

// The account login: hShowTkLogin (9126) over the host's window, with the
// login and home hosts of its settings, the browser's web context (whose
// cookie store keeps the login between runs) and the registry copy in the
// configuration folder.
void addLoginCommands(SubsystemHost &host);

} // namespace vorlane
