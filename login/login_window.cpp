/*
 * Runs the modal login window. showModal shows it, opens a fresh browser on the login page and
 * spins a nested main loop until end quits it. Each finished main-frame load that leaves the login
 * host starts a cookie capture, numbered by generations_ so that an older asynchronous answer is
 * ignored. captured joins the home page's cookies, hands them to onCaptured, writes the registry
 * copy and ends with 1. Closing the window or hiding the owner ends it with 2, and the cancellable
 * stops cookie requests still in flight when the window is destroyed.
 */
#include "login/login_window.hpp"

#include "login/login_address.hpp"
#include "login/registry_copy.hpp"

#include "base/uri.hpp"
#include "channel/command_dispatcher.hpp"
#include "channel/command_table.hpp"
#include "shell/popup_window.hpp"

#include <libsoup/soup.h>
#include <memory>

namespace vorlane {

namespace {

constexpr int kClientWidth = 491;
constexpr int kClientHeight = 452;
constexpr const char *kCaption = "淘宝帐号登陆";
constexpr const char *kBackground = "/bk.png";
// The height of the caption band above the browser. The browser fills the rest, leaving one pixel
// at each side and at the bottom.
constexpr int kCaptionBand = 41;

// One cookie request in flight: whose, and of which capture.
struct PendingCapture {
    // A raw pointer to the owner. It stays usable because the destructor cancels the request, so
    // onCookies sees a cancellation instead of reaching a destroyed window.
    LoginWindow *window;
    uint64_t generation;
};

} // namespace

LoginWindow::LoginWindow(Settings settings)
    : settings_(std::move(settings)),
      form_(BorderStyle::Single, CaptionIcons{}, kClientWidth, kClientHeight),
      webSettings_(webkit_settings_new_with_settings("user-agent", settings_.userAgent.c_str(),
                                                     "enable-developer-extras", FALSE, nullptr)),
      cancellable_(g_cancellable_new()) {
    gtk_window_set_title(window(), kCaption);
    gtk_window_set_type_hint(window(), GDK_WINDOW_TYPE_HINT_DIALOG);
    form_.onResize = [this](int width, int height) { layOutBrowser(width, height); };
    g_signal_connect(window(), "delete-event", G_CALLBACK(&LoginWindow::onDelete), this);
    // The program is ending: the login ends with it.
    if (settings_.owner)
        g_signal_connect_swapped(settings_.owner, "hide", G_CALLBACK(&LoginWindow::onOwnerHidden),
                                 this);
    applySkin();
}

LoginWindow::~LoginWindow() {
    // Cancelling first makes any pending cookie callback end with an error and return before
    // touching this object.
    g_cancellable_cancel(cancellable_.get());
    g_signal_handlers_disconnect_by_data(window(), this);
    if (settings_.owner)
        g_signal_handlers_disconnect_by_data(settings_.owner, this);
    dropBrowser();
    // Any showModal still waiting is released from its nested loop.
    for (GMainLoop *wait : waits_)
        g_main_loop_quit(wait);
}

void LoginWindow::applySkin() {
    form_.setBkImage(settings_.skinFolder + kBackground, 1000, 45, 10, 45);
}

void LoginWindow::layOutBrowser(int width, int height) {
    if (browser_)
        form_.place(browser_.get(), 1, kCaptionBand, width - 2, height - kCaptionBand - 1);
}

void LoginWindow::openBrowser() {
    // A new browser at every show: its web process ends with it at the hide.
    GtkWidget *view =
        GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", settings_.context, "settings",
                                webSettings_.get(), nullptr));
    // g_object_ref_sink takes the floating reference, so browser_ owns the view until dropBrowser
    // destroys it.
    browser_.reset(GTK_WIDGET(g_object_ref_sink(view)));
    g_signal_connect(view, "load-changed", G_CALLBACK(&LoginWindow::onLoadChanged), this);
    g_signal_connect(view, "context-menu", G_CALLBACK(&LoginWindow::onContextMenu), this);
    g_signal_connect(view, "create", G_CALLBACK(&LoginWindow::onCreate), this);
    form_.put(view, 1, kCaptionBand, kClientWidth - 2, kClientHeight - kCaptionBand - 1);
    gtk_widget_show(view);
    gtk_widget_grab_focus(view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "about:blank");
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view),
                             loginAddress(settings_.loginUrl, settings_.homeUrl).c_str());
}

void LoginWindow::centreOnOwner() {
    if (!settings_.owner)
        return;
    int x = 0, y = 0, width = 0, height = 0;
    gtk_window_get_position(settings_.owner, &x, &y);
    gtk_window_get_size(settings_.owner, &width, &height);
    // Example: an owner at (100, 50) sized 1000 by 800 puts the window at (354, 224).
    gtk_window_move(window(), x + (width - kClientWidth) / 2, y + (height - kClientHeight) / 2);
}

void LoginWindow::dropBrowser() {
    if (!browser_)
        return;
    // Handlers are disconnected before the view is destroyed, so no load or create signal reaches
    // this object during teardown.
    g_signal_handlers_disconnect_by_data(browser_.get(), this);
    gtk_widget_destroy(browser_.get());
    browser_.reset();
}

int LoginWindow::showModal() {
    // Only the first of nested calls sets up the window and opens the browser. result_ starts at
    // 2, so any end without a capture reports a close.
    if (!shown_) {
        shown_ = true;
        result_ = 2;
        gtk_window_set_transient_for(window(), settings_.owner);
        centreOnOwner();
        gtk_window_set_modal(window(), TRUE);
        gtk_widget_show(GTK_WIDGET(window()));
        gtk_window_present(window());
        openBrowser();
    }
    // Commands keep being answered meanwhile; a nested show waits here too.
    GMainLoop *wait = g_main_loop_new(nullptr, FALSE);
    waits_.push_back(wait);
    g_main_loop_run(wait);
    std::erase(waits_, wait);
    g_main_loop_unref(wait);
    return result_;
}

void LoginWindow::end(int result) {
    // A second end, for example the owner hiding after the user closed the window, changes
    // nothing.
    if (!shown_)
        return;
    shown_ = false;
    result_ = result;
    gtk_widget_hide(GTK_WIDGET(window()));
    gtk_window_set_modal(window(), FALSE);
    dropBrowser();
    for (GMainLoop *wait : waits_)
        g_main_loop_quit(wait);
}

void LoginWindow::loadFinished() {
    // browser_ is set here because the signal comes only from the current view, and dropBrowser
    // disconnects it.
    const char *uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(browser_.get()));
    // Example: the home page loading after sign-in has a host other than the login host and starts
    // a capture. A reload of the login page does not.
    if (uri && loadEndsSignIn(uri, hostOf(settings_.loginUrl)))
        startCapture();
}

void LoginWindow::startCapture() {
    // Each finished load gets a new generation, so only the latest capture's cookies count.
    const uint64_t generation = generations_.start();
    // The login is cleared while the capture runs, as the capture replaces it.
    if (onCaptured)
        onCaptured({});
    WebKitCookieManager *cookies = webkit_web_context_get_cookie_manager(settings_.context);
    auto pending = std::make_unique<PendingCapture>(PendingCapture{this, generation});
    // Ownership of the pending record passes to the request. onCookies takes it back and frees it
    // on every path.
    webkit_cookie_manager_get_cookies(cookies, homePageAddress(settings_.homeUrl).c_str(),
                                      cancellable_.get(), &LoginWindow::onCookies,
                                      pending.release());
}

void LoginWindow::onCookies(GObject *manager, GAsyncResult *result, gpointer data) {
    std::unique_ptr<PendingCapture> pending(static_cast<PendingCapture *>(data));
    GError *error = nullptr;
    GList *cookies =
        webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(manager), result, &error);
    if (error) {
        // Cancelled: the window is gone. Otherwise the capture ends unfinished.
        const bool gone = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        // Other errors are reported. The login stays cleared and the window stays open.
        if (!gone)
            appException(command::ShowTkLogin, error->message);
        g_error_free(error);
        return;
    }
    pending->window->captured(pending->generation, cookies);
    g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
}

void LoginWindow::captured(uint64_t generation, GList *cookies) {
    // An older capture's answer after a newer one began: the newer one counts.
    if (!generations_.isCurrent(generation) || !cookies)
        return;
    // One past the bound is enough to refuse: the rest of the jar is not read.
    std::vector<std::pair<std::string, std::string>> pairs;
    // The loop stops after kMaxCapturedCookies + 1 pairs, which joinCookies refuses.
    for (GList *item = cookies; item && pairs.size() <= kMaxCapturedCookies; item = item->next) {
        auto *cookie = static_cast<SoupCookie *>(item->data);
        pairs.emplace_back(soup_cookie_get_name(cookie), soup_cookie_get_value(cookie));
    }
    const std::optional<CapturedLogin> joined = joinCookies(pairs);
    if (!joined) {
        // Nothing is stored; the user reads why in the window and closes it.
        appException(command::ShowTkLogin, "sign-in not kept: the home page's cookies are "
                                           "past the bound of a login");
        // browser_ can be empty here if the window ended while the request was in flight.
        if (browser_)
            webkit_web_view_load_html(WEBKIT_WEB_VIEW(browser_.get()), refusedCaptureHtml().c_str(),
                                      nullptr);
        return;
    }
    const CapturedLogin &login = *joined;
    // The login state is set before the registry copy is tried, so a failed write does not undo
    // it.
    if (onCaptured)
        onCaptured(login);
    // Without the copy the program still works in the user's name; programs
    // outside it see the previous login until the next capture.
    if (const auto written = writeRegistryCopy(settings_.registryFolder, login.cookie, login.token);
        !written)
        appException(command::ShowTkLogin,
                     ("registry copy not written: " + written.error()).c_str());
    // The window ends with 1 even when the registry copy failed.
    end(1);
}

void LoginWindow::onLoadChanged(WebKitWebView *, WebKitLoadEvent event, gpointer self) {
    if (event == WEBKIT_LOAD_FINISHED)
        static_cast<LoginWindow *>(self)->loadFinished();
}

gboolean LoginWindow::onContextMenu(WebKitWebView *, WebKitContextMenu *, GdkEvent *,
                                    WebKitHitTestResult *, gpointer) {
    return TRUE; // no context menu in the login window
}

GtkWidget *LoginWindow::onCreate(WebKitWebView *view, WebKitNavigationAction *, gpointer) {
    return openPopupWindow(view);
}

void LoginWindow::onOwnerHidden(gpointer self) {
    // Hiding the owner ends the login the same way a close does, with result 2.
    static_cast<LoginWindow *>(self)->end(2);
}

gboolean LoginWindow::onDelete(GtkWidget *, GdkEvent *, gpointer self) {
    static_cast<LoginWindow *>(self)->end(2);
    return TRUE; // hidden, kept for the next login
}

} // namespace vorlane
