#include "broadcast/broadcast_subsystem.hpp"

#include "broadcast/chat_settings.hpp"
#include "broadcast/chat_windows.hpp"
#include "broadcast/default_opener.hpp"
#include "broadcast/delivery_runner.hpp"
#include "broadcast/folder_watcher.hpp"
#include "broadcast/glib_timer.hpp"
#include "broadcast/notice_text.hpp"
#include "broadcast/reply_list.hpp"
#include "broadcast/shortcut_names.hpp"
#include "broadcast/x11_chat_desktop.hpp"

#include "base/app_folders.hpp"
#include "channel/command_dispatcher.hpp"
#include "channel/command_table.hpp"
#include "shell/subsystem_host.hpp"

#include <memory>

namespace vorlane::broadcast {

namespace {

// What the commands share for the life of the program. Members go in
// reverse: the watcher stops, then no pause can fire any more.
class Broadcast {
public:
    explicit Broadcast(SubsystemHost &host)
        : host_(host), groupFolder_(host.folders().group), settingsFolder_(host.folders().config),
          runner_(desktop_, timer_,
                  [&host](const std::string &done) { host.runScriptInPage(done); }) {}

    void openFolder() {
        // The desktop's file manager; a failure to start it is not reported.
        openWithDefaultHandler(groupFolder_);
    }
    std::string groupList() { return replyList(shortcutNames(groupFolder_)); }
    std::string chatList() {
        return replyList(chatTitles(desktop_.topLevelWindows(), chatClasses().wxClass));
    }
    void sendToGroup(const std::string &name) {
        runner_.enqueue(qqDeliveryPlan(groupFolder_, name, chatClasses().qqClass));
    }
    void sendToChat(const std::string &name) {
        runner_.enqueue(wxDeliveryPlan(name, chatClasses().wxClass));
    }
    void startWatching() {
        watcher_ = std::make_unique<FolderWatcher>(groupFolder_, [this](const auto &batch) {
            // With no page shown the host drops the notice.
            for (const FolderChange &change : batch)
                host_.runScriptInPage(changeNotice(change));
        });
    }

private:
    // Read at each use, so that a changed chat.ini counts without a restart.
    ChatClasses chatClasses() const { return loadChatSettings(settingsFolder_); }

    SubsystemHost &host_;
    std::string groupFolder_;
    std::string settingsFolder_;
    X11ChatDesktop desktop_;
    GlibTimer timer_;
    DeliveryRunner runner_;
    std::unique_ptr<FolderWatcher> watcher_;
};

} // namespace

void addBroadcast(SubsystemHost &host) {
    auto broadcast = std::make_shared<Broadcast>(host);
    auto &commands = host.dispatcher();
    commands.add(command::OpenDir, [broadcast](CommandContext &) { broadcast->openFolder(); });
    commands.add(command::GetQQGroup,
                 [broadcast](CommandContext &call) { call.replyText(broadcast->groupList()); });
    commands.add(command::GetWXGroup,
                 [broadcast](CommandContext &call) { call.replyText(broadcast->chatList()); });
    commands.add(command::SendQQMsg,
                 [broadcast](CommandContext &call) { broadcast->sendToGroup(call.argText()); });
    commands.add(command::SendWxMsg,
                 [broadcast](CommandContext &call) { broadcast->sendToChat(call.argText()); });
    host.whenStarted([broadcast] { broadcast->startWatching(); });
}

} // namespace vorlane::broadcast
