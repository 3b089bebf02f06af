/*
 * Opens the campaign database in the store folder, wraps it in a StoreService, and registers one
 * dispatcher handler per store command that forwards the carried text and replies with the
 * service's JSON. The handlers and a low-priority GLib timer share one StoreState through
 * shared_ptr, so it lives as long as any of them. If the database does not open, the state keeps
 * only the reason and every command answers with it. The timer calls markSeen every minute, so a
 * later start can tell which scheduled runs fell while the program was closed.
 */
#include "store/store_subsystem.hpp"

#include "store/store_json.hpp"
#include "store/store_service.hpp"

#include "base/app_folders.hpp"
#include "base/app_log.hpp"
#include "channel/command_dispatcher.hpp"
#include "channel/command_table.hpp"
#include "shell/subsystem_host.hpp"

#include <ctime>
#include <glib.h>
#include <memory>
#include <optional>
#include <random>

namespace vorlane {

namespace {

constexpr unsigned kSeenEverySeconds = 60;

// After openStore, service is set only when store is; otherwise openError says why.
struct StoreState {
    std::optional<store::CampaignStore> store;
    std::optional<store::StoreService> service;
    std::string openError; // why there is no service
};

// A failure to note the time costs only missed runs shown: logged.
void seen(StoreState &state) {
    try {
        state.service->markSeen();
    } catch (const std::exception &error) {
        appLog(std::string("the store cannot note that the program runs: ") + error.what());
    }
}

std::shared_ptr<StoreState> openStore(const AppFolders &folders) {
    auto state = std::make_shared<StoreState>();
    // Creates any missing parents with mode 0700; the result is not checked here, since opening
    // the database reports the failure.
    g_mkdir_with_parents(folders.store.c_str(), 0700);
    try {
        state->store.emplace(folders.store + "/vorlane.db");
    } catch (const std::exception &error) {
        // Each command then says why; the rest of the program goes on.
        state->openError = std::string("the store cannot be opened: ") + error.what();
        appLog(state->openError);
        return state;
    }
    // The clock reads wall time on each call, and a random_device seed makes the pacing gaps
    // differ from one start to the next.
    state->service.emplace(
        *state->store, [] { return static_cast<store::Seconds>(std::time(nullptr)); },
        store::systemOffset, std::random_device{}());
    // Noted once at open, so missed runs are found before any command asks for them.
    seen(*state);
    return state;
}

// data points at the source's own shared_ptr copy; returning G_SOURCE_CONTINUE keeps the timer
// firing.
gboolean markSeen(gpointer data) {
    auto &state = *static_cast<std::shared_ptr<StoreState> *>(data);
    if (state->service)
        seen(*state);
    return G_SOURCE_CONTINUE;
}

} // namespace

void addStoreCommands(SubsystemHost &host) {
    auto state = openStore(host.folders());
    for (const Command &command : kStoreCommands) {
        host.dispatcher().add(
            command.number, [state, number = command.number](CommandContext &context) {
                if (!state->service) {
                    context.replyCarried(store::errorText(state->openError));
                    return;
                }
                context.replyCarried(state->service->handle(number, context.carriedText()));
            });
    }
    // The source owns its copy of the state and frees it when it stops.
    g_timeout_add_seconds_full(G_PRIORITY_LOW, kSeenEverySeconds, markSeen,
                               std::make_unique<std::shared_ptr<StoreState>>(state).release(),
                               [](gpointer data) {
                                   // Taking the copy back into a unique_ptr deletes it and drops
                                   // this source's reference to the state.
                                   std::unique_ptr<std::shared_ptr<StoreState>>(
                                       static_cast<std::shared_ptr<StoreState> *>(data));
                               });
}

} // namespace vorlane
