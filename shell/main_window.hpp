#pragma once
#include "channel/command_dispatcher.hpp"
#include "shell/frameless_window.hpp"
#include "shell/layout_throttle.hpp"
#include "shell/page_host.hpp"
#include "shell/subsystem_host.hpp"

#include "base/app_folders.hpp"
#include "base/glib_source.hpp"
#include "channel/port_server.hpp"
#include "shell/host_settings.hpp"
#include "shell/login_state.hpp"

#include <cstdint>
#include <functional>
#include <gtk/gtk.h>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane {

class BrowserEnvironment;

// The main window: registers itself in the mailbox, answers the bridge's
// commands on its message port, hosts the pages and carries out the page's
// window commands. Subsystems see it only as their host.
class MainWindow : public SubsystemHost {
public:
    MainWindow(Mailbox &mailbox, const BrowserEnvironment &browser, HostSettings hosts,
               AppFolders folders, LoginState &login);
    ~MainWindow();
    MainWindow(const MainWindow &) = delete;
    MainWindow &operator=(const MainWindow &) = delete;

    uint32_t handle() const { return handle_; }
    GtkWindow *window() const { return form_.window(); }
    PageHost &pages() { return pages_; }
    Mailbox &mailbox() { return mailbox_; }

    // SubsystemHost
    CommandDispatcher &dispatcher() override { return dispatcher_; }
    void runScriptInPage(const std::string &script) override {
        pages_.runScriptInTrustedPage(script);
    }
    std::function<void(const std::string &)> scriptRunnerForPage(uint32_t webPageId) override {
        return pages_.scriptRunnerFor(webPageId);
    }
    GtkWindow *ownerWindow() override { return window(); }
    const HostSettings &hosts() const override { return hosts_; }
    const AppFolders &folders() const override { return folders_; }
    WebKitWebContext *webContext() override { return context_; }
    LoginState &login() override { return login_; }
    void whenStarted(std::function<void()> task) override;

    void show();
    // WM_CLOSE: the close notice goes out and the message loop ends.
    void close();
    // The re-layout of the browser control in the client area.
    void relayoutBrowser();

private:
    void setUpWindow();
    void onResized();
    void sendCloseNotice();
    void startPages();
    void pageLoaded(int id, const std::string &uri);
    bool pageFailed(const std::string &failedUri);
    void addWindowCommands();
    void beginMove();
    static gboolean onDeleteEvent(GtkWidget *, GdkEvent *, gpointer self);
    static gboolean onConfigure(GtkWidget *, GdkEventConfigure *event, gpointer self);
    static gboolean onMoveOrResizeEnded(gpointer self);

    Mailbox &mailbox_;
    HostSettings hosts_;
    AppFolders folders_;
    LoginState &login_;
    std::vector<std::function<void()>> startedTasks_;
    uint32_t handle_;
    FramelessWindow form_;
    GtkWidget *frame_; // holds the browser control at the position relayoutBrowser gives
    PageHost pages_;
    CommandDispatcher dispatcher_;
    std::unique_ptr<PortServer> port_;
    LayoutThrottle throttle_;
    int width_ = 0;
    int height_ = 0;
    GSourceId quietTimer_;
    std::optional<GdkEventButton> lastPress_;
    WebKitWebContext *context_;
    bool closed_ = false;
};

} // namespace vorlane
