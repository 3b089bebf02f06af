#include "broadcast_subsystem.hpp"

#include "chat_settings.hpp"
#include "chat_windows.hpp"
#include "default_opener.hpp"
#include "notice_text.hpp"
#include "reply_list.hpp"
#include "shortcut_names.hpp"

#include "channel/command_table.hpp"
#include "shell/command_dispatcher.hpp"
#include "shell/subsystem_host.hpp"
#include "startup/app_paths.hpp"

#include <glib.h>

namespace vorlane::broadcast {

BroadcastSubsystem::BroadcastSubsystem(SubsystemHost &host)
    : host_(host), groupFolder_(commonAppDataFolder() + "/Vorlane/Group"),
      configFolder_(g_get_user_config_dir()),
      runner_(desktop_, timer_,
              [&host](const std::string &script) { host.runScriptInPage(script); }) {
    addCommands();
    host_.whenStarted([this] { startWatching(); });
}

BroadcastSubsystem::~BroadcastSubsystem() = default;

void BroadcastSubsystem::addCommands() {
    auto &commands = host_.dispatcher();
    commands.add(command::OpenDir, [this](CommandContext &) {
        // The desktop's file manager; a failure to start it is not reported.
        openWithDefaultHandler(groupFolder_);
    });
    commands.add(command::GetQQGroup, [this](CommandContext &call) {
        call.replyText(replyList(shortcutNames(groupFolder_)));
    });
    commands.add(command::GetWXGroup, [this](CommandContext &call) {
        call.replyText(replyList(chatTitles(desktop_.topLevelWindows(), chatClasses().wxClass)));
    });
    commands.add(command::SendQQMsg, [this](CommandContext &call) {
        runner_.enqueue(qqDeliveryPlan(groupFolder_, call.argText(), chatClasses().qqClass));
    });
    commands.add(command::SendWxMsg, [this](CommandContext &call) {
        runner_.enqueue(wxDeliveryPlan(call.argText(), chatClasses().wxClass));
    });
}

// Read at each use, so that a changed chat.ini counts without a restart.
ChatClasses BroadcastSubsystem::chatClasses() const {
    return loadChatSettings(configFolder_);
}

void BroadcastSubsystem::startWatching() {
    watcher_ = std::make_unique<FolderWatcher>(
        groupFolder_, [this](const std::vector<FolderChange> &batch) { notify(batch); });
}

void BroadcastSubsystem::notify(const std::vector<FolderChange> &batch) {
    // With no page shown the host drops the notice.
    for (const auto &change : batch)
        host_.runScriptInPage(changeNotice(change));
}

} // namespace vorlane::broadcast
