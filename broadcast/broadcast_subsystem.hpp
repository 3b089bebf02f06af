#pragma once
#include "chat_settings.hpp"
#include "delivery_runner.hpp"
#include "folder_watcher.hpp"
#include "glib_timer.hpp"
#include "x11_chat_desktop.hpp"

#include <memory>
#include <string>

namespace vorlane {
class SubsystemHost;
class CommandContext;
} // namespace vorlane

namespace vorlane::broadcast {

// Chat-group broadcasting in the program: the group folder's commands and
// change notices, and the deliveries into chat windows.
class BroadcastSubsystem {
public:
    explicit BroadcastSubsystem(SubsystemHost &host);
    ~BroadcastSubsystem();
    BroadcastSubsystem(const BroadcastSubsystem &) = delete;
    BroadcastSubsystem &operator=(const BroadcastSubsystem &) = delete;

private:
    void addCommands();
    void startWatching();
    void notify(const std::vector<FolderChange> &batch);
    ChatClasses chatClasses() const;

    SubsystemHost &host_;
    std::string groupFolder_;
    std::string configFolder_;
    X11ChatDesktop desktop_;
    GlibTimer timer_;
    DeliveryRunner runner_;
    std::unique_ptr<FolderWatcher> watcher_;
};

} // namespace vorlane::broadcast
