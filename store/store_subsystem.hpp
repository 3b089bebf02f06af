#pragma once

namespace vorlane {

class SubsystemHost;

// The local store's commands (the bundle's second global), with the
// database in the application's data folder.
void addStoreCommands(SubsystemHost &host);

} // namespace vorlane
