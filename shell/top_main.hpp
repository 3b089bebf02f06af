#pragma once
#include "command_dispatcher.hpp"
#include "page_host.hpp"

#include "channel/port_server.hpp"
#include "startup/host_settings.hpp"

#include <cstdint>
#include <gtk/gtk.h>
#include <memory>

namespace vorlane {

class BrowserEnvironment;

// The main window: registers itself in the mailbox, answers the bridge's
// commands on its message port and hosts the pages.
class TtopMain {
public:
    TtopMain(Mailbox &mailbox, const BrowserEnvironment &browser, HostSettings hosts);
    ~TtopMain();
    TtopMain(const TtopMain &) = delete;
    TtopMain &operator=(const TtopMain &) = delete;

    uint32_t handle() const { return handle_; }
    GtkWindow *window() const { return GTK_WINDOW(window_); }
    CommandDispatcher &dispatcher() { return dispatcher_; }
    PageHost &pages() { return pages_; }
    Mailbox &mailbox() { return mailbox_; }
    const HostSettings &hosts() const { return hosts_; }

    void show();
    // WM_CLOSE: the close notice goes out and the message loop ends.
    void close();

private:
    void formCreate();
    void formClose();
    void startPages();
    void addWindowCommands();
    void onMessage(wire::Message &&message, PendingReply reply);
    static gboolean onDeleteEvent(GtkWidget *, GdkEvent *, gpointer self);

    Mailbox &mailbox_;
    HostSettings hosts_;
    uint32_t handle_;
    GtkWidget *window_;
    PageHost pages_;
    CommandDispatcher dispatcher_;
    std::unique_ptr<PortServer> port_;
    bool closed_ = false;
};

} // namespace vorlane
