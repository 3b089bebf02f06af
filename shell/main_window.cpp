#include "shell/main_window.hpp"

#include "shell/download_prompt.hpp"
#include "shell/maker_library.hpp"

#include "base/ascii_case.hpp"
#include "base/script_string.hpp"
#include "base/uri.hpp"
#include "channel/command_table.hpp"
#include "channel/message_port.hpp"
#include "shell/browser_environment.hpp"

#include <unistd.h>

namespace vorlane {

namespace {
constexpr int kWidth = 975;
constexpr int kHeight = 650;
constexpr const char *kCaption = "禾风淘客助手";
constexpr const char *kLoginPath = "/index.php/vorlane/login";
// The window manager says nothing when an interactive move or resize ends;
// this long without a new configure event counts as the end.
constexpr unsigned kMoveResizeQuietMs = 150;
// The colour of an active window border, seen as the line around the page.
constexpr const char *kFrameCss =
    "window.vorlane-main, layout.vorlane-frame { background-color: #b4b4b4; }";

// The demo tour's address on loopback (VORLANE_TOUR), handed to the
// workbench, which then walks through its main job by itself.
std::string tourQuery() {
    const char *tour = g_getenv("VORLANE_TOUR");
    if (!tour || !g_regex_match_simple("^http://127\\.[0-9.]+:[0-9]+$", tour, G_REGEX_DEFAULT,
                                       G_REGEX_MATCH_DEFAULT))
        return "";
    gchar *escaped = g_uri_escape_string(tour, nullptr, FALSE);
    std::string query = std::string("?tour=") + escaped;
    g_free(escaped);
    return query;
}

std::string startPageUri() {
    const std::string path = bundleFolder() + "/top/index.html";
    gchar *uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string text = uri ? uri + tourQuery() : "about:blank";
    g_free(uri);
    return text;
}

// Hides QQ's own frame chrome in the login frame, once that frame has loaded.
std::string qqLoginFrameScript(const std::string &qqHost) {
    return "(function () {\n"
           "  if (location.href.toLowerCase().indexOf(" +
           scriptStringLiteral(asciiLowered(qqHost)) +
           ") < 0) return;\n"
           "  function hide() { document.getElementById(\"lay_main\").style.display=\"none\"; }\n"
           "  if (document.readyState === 'complete') hide(); else addEventListener('load', "
           "hide);\n"
           "})();";
}

void applyFrameStyle(GtkWidget *window, GtkWidget *frame) {
    GtkCssProvider *css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kFrameCss, -1, nullptr);
    for (GtkWidget *widget : {window, frame}) {
        GtkStyleContext *style = gtk_widget_get_style_context(widget);
        gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(css),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    gtk_style_context_add_class(gtk_widget_get_style_context(window), "vorlane-main");
    gtk_style_context_add_class(gtk_widget_get_style_context(frame), "vorlane-frame");
    g_object_unref(css);
}

} // namespace

MainWindow::MainWindow(Mailbox &mailbox, const BrowserEnvironment &browser, HostSettings hosts,
                       AppFolders folders, LoginState &login)
    : mailbox_(mailbox), hosts_(std::move(hosts)), folders_(std::move(folders)), login_(login),
      handle_(static_cast<uint32_t>(getpid())), frame_(gtk_layout_new(nullptr, nullptr)),
      pages_(browser), dispatcher_(mailbox), context_(browser.context()) {
    gtk_window_set_title(window(), kCaption);
    applyFrameStyle(GTK_WIDGET(window()), frame_);
    gtk_layout_put(GTK_LAYOUT(frame_), pages_.widget(), 1, 1);
    gtk_widget_show(pages_.widget());
    form_.setContent(frame_);
    g_signal_connect(window(), "delete-event", G_CALLBACK(&MainWindow::onDeleteEvent), this);
    g_signal_connect(window(), "configure-event", G_CALLBACK(&MainWindow::onConfigure), this);
    pages_.addFrameScript(qqLoginFrameScript(hosts_.qqLoginHost));
    pages_.onLoadFinished = [this](int id, const std::string &uri) { pageLoaded(id, uri); };
    pages_.onLoadFailed = [this](int, const std::string &uri) { return pageFailed(uri); };
    pages_.onButtonPress = [this](const GdkEventButton &press) { lastPress_ = press; };
    askWhereToSaveDownloads(context_, window());
    port_ = PortServer::listen(handle_, [this](wire::Message &&message, PendingReply reply) {
        dispatcher_.receive(std::move(message), std::move(reply));
    });
    addWindowCommands();
    setUpWindow();
}

MainWindow::~MainWindow() {
    port_.reset();
    quietTimer_.reset();
    g_signal_handlers_disconnect_by_data(context_, window());
    g_signal_handlers_disconnect_by_data(window(), this);
}

void MainWindow::setUpWindow() {
    mailbox_.setMainWnd(handle_);
    gtk_window_set_default_size(window(), kWidth, kHeight);
    GdkGeometry minimum{};
    minimum.min_width = kWidth;
    minimum.min_height = kHeight;
    gtk_window_set_geometry_hints(window(), nullptr, &minimum, GDK_HINT_MIN_SIZE);
    gtk_window_set_position(window(), GTK_WIN_POS_CENTER);
    dispatcher_.post({window_message::StartPages, 0, 0, Delivery::Posted, {}});
}

void MainWindow::addWindowCommands() {
    dispatcher_.add(window_message::StartPages, [this](CommandContext &) { startPages(); });
    dispatcher_.add(window_message::ExitSizeMove, [this](CommandContext &) { relayoutBrowser(); });
    dispatcher_.add(command::WMove, [this](CommandContext &) { beginMove(); });
    dispatcher_.add(command::WMin, [this](CommandContext &) { gtk_window_iconify(window()); });
    dispatcher_.add(command::WMax, [this](CommandContext &) {
        if (form_.maximized())
            gtk_window_unmaximize(window());
        else
            gtk_window_maximize(window());
    });
    dispatcher_.add(command::ExitApp, [this](CommandContext &) { close(); });
}

void MainWindow::relayoutBrowser() {
    int width = 0, height = 0;
    gtk_window_get_size(window(), &width, &height);
    GtkWidget *control = pages_.widget();
    if (form_.maximized()) {
        gtk_layout_move(GTK_LAYOUT(frame_), control, 0, 0);
        gtk_widget_set_size_request(control, width, height);
    } else {
        gtk_layout_move(GTK_LAYOUT(frame_), control, 1, 1);
        gtk_widget_set_size_request(control, std::max(width - 2, 1), std::max(height - 2, 1));
    }
}

void MainWindow::onResized() {
    if (!throttle_.resizeWantsLayout(tickCount()))
        return;
    relayoutBrowser();
    throttle_.laidOut(tickCount());
}

gboolean MainWindow::onConfigure(GtkWidget *, GdkEventConfigure *event, gpointer data) {
    auto *self = static_cast<MainWindow *>(data);
    if (event->width != self->width_ || event->height != self->height_) {
        self->width_ = event->width;
        self->height_ = event->height;
        self->onResized();
    }
    self->quietTimer_.reset(
        g_timeout_add(kMoveResizeQuietMs, &MainWindow::onMoveOrResizeEnded, self));
    return FALSE;
}

gboolean MainWindow::onMoveOrResizeEnded(gpointer data) {
    auto *self = static_cast<MainWindow *>(data);
    self->quietTimer_.release();
    self->dispatcher_.dispatch({window_message::ExitSizeMove, 0, 0, Delivery::Posted, {}});
    return G_SOURCE_REMOVE;
}

void MainWindow::startPages() {
    relayoutBrowser();
    // Without a maker's site the workbench of the bundle is the face.
    if (!hosts_.siteUrl.empty())
        pages_.addPage(hosts_.siteUrl + kLoginPath);
    pages_.addPage(startPageUri());
    // A group folder that cannot be made is not reported; start-up goes on.
    g_mkdir_with_parents(folders_.group.c_str(), 0700);
    for (auto &task : startedTasks_)
        task();
    callMakerCin(2);
}

void MainWindow::whenStarted(std::function<void()> task) {
    startedTasks_.push_back(std::move(task));
}

void MainWindow::pageLoaded(int id, const std::string &uri) {
    if (!containsIgnoringCase(uri, "/vorlane/login"))
        return;
    pages_.runScript(id, "document.getElementById(\"qqlogin\").style.display=\"inline\"; ");
    // At start-up the local page, shown and made right after the login page,
    // gives way to it. Later loads of the login page close nothing unless a
    // lower page exists and another page than the one that loaded is shown.
    const int shown = pages_.activeId();
    if (shown != id && pages_.hasPage(shown - 1))
        pages_.closePage(shown, shown - 1);
}

bool MainWindow::pageFailed(const std::string &failedUri) {
    const std::string siteHost = hostOf(hosts_.siteUrl);
    if (siteHost.empty() || !containsIgnoringCase(failedUri, siteHost))
        return false;
    // The page shown tells the user; the failed page stays blank behind it.
    pages_.runScript("loadfail();");
    return true;
}

void MainWindow::beginMove() {
    // A page that asks once the button is up would leave the window manager
    // moving the window with the pointer until the next click.
    GdkSeat *seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkModifierType held{};
    gdk_window_get_device_position(gtk_widget_get_window(GTK_WIDGET(window())),
                                   gdk_seat_get_pointer(seat), nullptr, nullptr, &held);
    if (!(held & (GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK)))
        return;
    // The command comes from page script, outside any input event of ours:
    // start from the press that began it, else from where the pointer is.
    if (lastPress_) {
        gtk_window_begin_move_drag(window(), static_cast<int>(lastPress_->button),
                                   static_cast<int>(lastPress_->x_root),
                                   static_cast<int>(lastPress_->y_root), lastPress_->time);
        return;
    }
    int x = 0, y = 0;
    gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
    gtk_window_begin_move_drag(window(), 1, x, y, GDK_CURRENT_TIME);
}

void MainWindow::show() {
    gtk_widget_show(GTK_WIDGET(window()));
}

void MainWindow::close() {
    if (closed_)
        return;
    closed_ = true;
    sendCloseNotice();
    gtk_widget_hide(GTK_WIDGET(window()));
    gtk_main_quit();
}

void MainWindow::sendCloseNotice() {
    postMessage(mailbox_.peerWnd(), window_message::CloseNotice);
}

gboolean MainWindow::onDeleteEvent(GtkWidget *, GdkEvent *, gpointer self) {
    static_cast<MainWindow *>(self)->close();
    return TRUE;
}

} // namespace vorlane
