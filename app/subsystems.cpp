/*
 * Registers every subsystem with the same host, one after another, from the platform commands
 * first to the login commands last.
 */
#include "app/subsystems.hpp"

#include "broadcast/broadcast_subsystem.hpp"
#include "login/login_subsystem.hpp"
#include "platform/platform_subsystem.hpp"
#include "sheet/sheet_commands.hpp"
#include "shell/subsystem_host.hpp"
#include "store/store_subsystem.hpp"

namespace vorlane {

void addSubsystems(SubsystemHost &host) {
    // One line per subsystem.
    addPlatformCommands(host);
    sheet::addSheetCommands(host);
    addStoreCommands(host);
    broadcast::addBroadcast(host);
    addLoginCommands(host);
}

} // namespace vorlane
