#pragma once
#include "command_dispatcher.hpp"
#include "layout_throttle.hpp"
#include "page_host.hpp"
#include "skin_form_ex.hpp"

#include "channel/port_server.hpp"
#include "startup/host_settings.hpp"

#include <cstdint>
#include <functional>
#include <gtk/gtk.h>
#include <memory>
#include <optional>

namespace vorlane {

class BrowserEnvironment;

// The main window: registers itself in the mailbox, answers the bridge's
// commands on its message port, hosts the pages and carries out the page's
// window commands.
class TtopMain {
public:
    TtopMain(Mailbox &mailbox, const BrowserEnvironment &browser, HostSettings hosts);
    ~TtopMain();
    TtopMain(const TtopMain &) = delete;
    TtopMain &operator=(const TtopMain &) = delete;

    uint32_t handle() const { return handle_; }
    GtkWindow *window() const { return form_.window(); }
    CommandDispatcher &dispatcher() { return dispatcher_; }
    PageHost &pages() { return pages_; }
    Mailbox &mailbox() { return mailbox_; }
    const HostSettings &hosts() const { return hosts_; }
    // The group folder, once the start pages have made sure it exists.
    const std::string &groupFolder() const { return groupFolder_; }

    // Set by the group subsystem: starts watching the group folder.
    std::function<void(const std::string &folder)> startGroupWatcher;

    void show();
    // WM_CLOSE: the close notice goes out and the message loop ends.
    void close();
    // The re-layout of the browser control in the client area.
    void cefSize();

private:
    void formCreate();
    void formResize();
    void formClose();
    void startPages();
    void ensureGroupFolder();
    void pageLoaded(int id, const std::string &uri);
    bool pageFailed(const std::string &failedUri);
    void addWindowCommands();
    void beginMove();
    void onMessage(wire::Message &&message, PendingReply reply);
    static gboolean onDeleteEvent(GtkWidget *, GdkEvent *, gpointer self);
    static gboolean onConfigure(GtkWidget *, GdkEventConfigure *event, gpointer self);
    static gboolean onMoveOrResizeEnded(gpointer self);

    Mailbox &mailbox_;
    HostSettings hosts_;
    uint32_t handle_;
    TSkinFormEx form_;
    GtkWidget *frame_; // holds the browser control at the position cefSize gives
    PageHost pages_;
    CommandDispatcher dispatcher_;
    std::unique_ptr<PortServer> port_;
    LayoutThrottle throttle_;
    int width_ = 0;
    int height_ = 0;
    unsigned quietTimer_ = 0;
    std::optional<GdkEventButton> lastPress_;
    std::string groupFolder_;
    WebKitWebContext *context_;
    bool closed_ = false;
};

} // namespace vorlane
