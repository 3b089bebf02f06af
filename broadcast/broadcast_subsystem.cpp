#include "broadcast/broadcast_subsystem.hpp"

#include "broadcast/chat_settings.hpp"
#include "broadcast/chat_windows.hpp"
#include "broadcast/delivery_runner.hpp"
#include "broadcast/folder_watcher.hpp"
#include "broadcast/glib_timer.hpp"
#include "broadcast/notice_text.hpp"
#include "broadcast/reply_list.hpp"
#include "broadcast/shortcut_names.hpp"
#include "broadcast/x11_chat_desktop.hpp"

#include "base/app_folders.hpp"
#include "base/default_opener.hpp"
#include "channel/command_dispatcher.hpp"
#include "channel/command_table.hpp"
#include "shell/subsystem_host.hpp"

#include <deque>
#include <functional>
#include <memory>

namespace vorlane::broadcast {

namespace {

// What the commands share for the life of the program. Members go in
// reverse: the watcher stops, then no pause can fire any more.
class Broadcast {
public:
    explicit Broadcast(SubsystemHost &host)
        : host_(host), groupFolder_(host.folders().group), settingsFolder_(host.folders().config),
          runner_(desktop_, timer_, [this](const std::string &done) { tellSender(done); }) {}

    void openFolder() {
        // The desktop's file manager; the page is not told when it fails.
        if (const auto opened = openPath(groupFolder_); !opened)
            appException(command::OpenDir,
                         ("the folder cannot be opened: " + opened.error()).c_str());
    }
    std::string groupList() { return replyList(shortcutNames(groupFolder_)); }
    std::string chatList() {
        return replyList(chatTitles(desktop_.topLevelWindows(), chatClasses().wxClass));
    }
    // The outcome goes to the page that asked, while it still shows the
    // origin it showed then; a page gone elsewhere is told nothing.
    void sendToGroup(const std::string &name, uint32_t senderPage) {
        senders_.push_back(host_.scriptRunnerForPage(senderPage));
        runner_.enqueue(qqDeliveryPlan(groupFolder_, name, chatClasses().qqClass));
    }
    void sendToChat(const std::string &name, uint32_t senderPage) {
        senders_.push_back(host_.scriptRunnerForPage(senderPage));
        runner_.enqueue(wxDeliveryPlan(name, chatClasses().wxClass));
    }
    void startWatching() {
        watcher_ = std::make_unique<FolderWatcher>(groupFolder_, [this](const auto &batch) {
            // The host tells only a page of the program's own, and drops the
            // notice when none is shown.
            for (const FolderChange &change : batch)
                host_.runScriptInPage(changeNotice(change));
        });
    }

private:
    // The runner ends every plan with one completion, in the order the plans
    // came: the oldest sender waiting is the one this completion is for.
    void tellSender(const std::string &done) {
        const auto tell = std::move(senders_.front());
        senders_.pop_front();
        tell(done);
    }

    // Read at each use, so that a changed chat.ini counts without a restart.
    ChatClasses chatClasses() const { return loadChatSettings(settingsFolder_); }

    SubsystemHost &host_;
    std::string groupFolder_;
    std::string settingsFolder_;
    std::deque<std::function<void(const std::string &)>> senders_; // of the plans queued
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
    commands.add(command::SendQQMsg, [broadcast](CommandContext &call) {
        broadcast->sendToGroup(call.argText(), call.senderPage());
    });
    commands.add(command::SendWxMsg, [broadcast](CommandContext &call) {
        broadcast->sendToChat(call.argText(), call.senderPage());
    });
    host.whenStarted([broadcast] { broadcast->startWatching(); });
}

} // namespace vorlane::broadcast
