#pragma once

namespace vorlane {
class SubsystemHost;
}

namespace vorlane::broadcast {

// Chat-group broadcasting in the program: the group folder's commands and
// change notices (the watcher starts with the start pages), and the
// deliveries into chat windows.
void addBroadcast(SubsystemHost &host);

} // namespace vorlane::broadcast
