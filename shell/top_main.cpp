/*
 * Builds the main window and routes its traffic. The constructor makes the GTK window, opens a
 * message port keyed by the process id and registers the window's own commands, then queues the
 * start pages for the main loop. Incoming port messages go to the command dispatcher: posts are
 * queued and anything else is answered at once. Closing goes through close(), which notifies the
 * peer window once and ends gtk_main.
 */
#include "top_main.hpp"

#include "channel/command_table.hpp"
#include "channel/message_port.hpp"
#include "startup/app_paths.hpp"

#include <unistd.h>

namespace vorlane {

namespace {
constexpr int kWidth = 975;
constexpr int kHeight = 650;
constexpr const char *kCaption = "禾风淘客助手";
constexpr const char *kLoginPath = "/index.php/vorlane/login";

// Falls back to about:blank when the bundle path cannot be turned into a file URI.
std::string startPageUri() {
    const std::string path = bundleFolder() + "/top/index.html";
    gchar *uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string text = uri ? uri : "about:blank";
    g_free(uri);
    return text;
}
} // namespace

TtopMain::TtopMain(Mailbox &mailbox, const BrowserEnvironment &browser, HostSettings hosts)
    : mailbox_(mailbox), hosts_(std::move(hosts)), handle_(static_cast<uint32_t>(getpid())),
      window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)), pages_(browser), dispatcher_(mailbox) {
    // Takes ownership of the floating window reference, so the destructor's unref balances it
    // after gtk_widget_destroy.
    g_object_ref_sink(window_);
    gtk_window_set_title(GTK_WINDOW(window_), kCaption);
    gtk_container_add(GTK_CONTAINER(window_), pages_.widget());
    gtk_widget_show(pages_.widget());
    g_signal_connect(window_, "delete-event", G_CALLBACK(&TtopMain::onDeleteEvent), this);
    // The port is named by the process id stored in handle_, the same value formCreate registers
    // in the mailbox.
    port_ = PortServer::listen(handle_, [this](wire::Message &&message, PendingReply reply) {
        onMessage(std::move(message), std::move(reply));
    });
    addWindowCommands();
    formCreate();
}

TtopMain::~TtopMain() {
    // The port goes first so no message reaches a half-destroyed window, and handlers are
    // disconnected before destroy so no callback sees this object.
    port_.reset();
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
    g_object_unref(window_);
}

void TtopMain::formCreate() {
    mailbox_.setMainWnd(handle_);
    gtk_window_set_default_size(GTK_WINDOW(window_), kWidth, kHeight);
    GdkGeometry minimum{};
    minimum.min_width = kWidth;
    minimum.min_height = kHeight;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &minimum, GDK_HINT_MIN_SIZE);
    gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
    // Posted rather than run here, so the pages open only once the main loop dispatches the
    // message.
    dispatcher_.post({window_message::StartPages, 0, 0, wire::Delivery::Post, {}});
}

void TtopMain::addWindowCommands() {
    dispatcher_.add(window_message::StartPages, [this](CommandContext &) { startPages(); });
    dispatcher_.add(command::ExitApp, [this](CommandContext &) { close(); });
}

void TtopMain::startPages() {
    pages_.addPage(hosts_.siteUrl + kLoginPath);
    pages_.addPage(startPageUri());
}

void TtopMain::show() { gtk_widget_show(window_); }

void TtopMain::close() {
    // Guards against running twice, since both the delete event and the ExitApp command end up
    // here.
    if (closed_)
        return;
    closed_ = true;
    formClose();
    gtk_widget_hide(window_);
    gtk_main_quit();
}

void TtopMain::formClose() { postMessage(mailbox_.peerWnd(), window_message::CloseNotice); }

void TtopMain::onMessage(wire::Message &&message, PendingReply reply) {
    // Posts are queued with no answer; any other delivery is dispatched now and its result is sent
    // back through reply.
    if (message.delivery == wire::Delivery::Post)
        dispatcher_.post(std::move(message));
    else
        reply.send(dispatcher_.dispatch(message));
}

gboolean TtopMain::onDeleteEvent(GtkWidget *, GdkEvent *, gpointer self) {
    static_cast<TtopMain *>(self)->close();
    // TRUE stops GTK's default destruction; close() hides the window and the destructor destroys
    // it later.
    return TRUE;
}

} // namespace vorlane
