/*
 * Keeps a GTK stack of web views under increasing integer ids, one visible at a time, and routes
 * each view's load, context-menu, popup and button-press signals back to this host through static
 * handlers that get the host as user data. Scripts for a page that has not finished its first load
 * are queued in waitingScripts_ and run by loadChanged once it finishes. After that, runScript
 * evaluates them at once. loadFailed sets a per-view "vorlane-load-failed" flag, and load start
 * clears it, so loadChanged can hold back onLoadFinished after a failure. Handlers are
 * disconnected by host pointer when a page closes and when the host is destroyed.
 */
#include "shell/page_host.hpp"

#include "base/uri.hpp"
#include "channel/command_dispatcher.hpp"
#include "shell/browser_environment.hpp"
#include "shell/context_menu_filter.hpp"
#include "shell/popup_window.hpp"

#include <exception>

namespace vorlane {

namespace {

// Every script added by addFrameScript goes into this one world name.
constexpr const char *kFrameScriptWorld = "vorlane-frames";

// Signal handlers are C callbacks: nothing may escape them.
template <typename F> void guarded(F &&work) {
    // Any exception from a callback is handed to appException with code 0 and swallowed, so it
    // never unwinds into the GTK main loop.
    try {
        work();
    } catch (const std::exception &error) {
        appException(0, error.what());
    } catch (...) {
        appException(0, "unknown error");
    }
}

// Items are judged by stock action only, so items with any other action, custom ones included,
// stay in the menu.
bool isUnwanted(WebKitContextMenuItem *item) {
    // Back, forward, print and view source; this engine offers the first two
    // as items (printing and the source view are not in its page menu).
    const auto action = webkit_context_menu_item_get_stock_action(item);
    return action == WEBKIT_CONTEXT_MENU_ACTION_GO_BACK ||
           action == WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD;
}

// What a page's script is trusted by: its origin; for a local file its
// folder. Empty for what cannot be read.
std::string originOfUri(const char *uri) {
    // A null or unparsable address gives an empty origin, which scriptRunnerFor treats as matching
    // nothing.
    const auto parts = uri ? parseUri(uri) : std::nullopt;
    if (!parts)
        return {};
    if (parts->scheme == "file")
        return "file://" + parts->path.substr(0, parts->path.rfind('/') + 1);
    return originOf(uri);
}

} // namespace

// Flags are gathered before anything is removed, because removing while walking the item list
// would break the walk. Each position is looked up on the live menu at the moment of removal, so
// the positions from contextMenuRemovals must allow for earlier removals.
void trimContextMenu(WebKitContextMenu *menu) {
    std::vector<bool> unwanted;
    for (GList *item = webkit_context_menu_get_items(menu); item; item = item->next)
        unwanted.push_back(isUnwanted(WEBKIT_CONTEXT_MENU_ITEM(item->data)));
    for (int position : contextMenuRemovals(unwanted))
        webkit_context_menu_remove(menu, webkit_context_menu_get_item_at_position(menu, position));
}

// One content manager serves every view this host creates, so a frame script added later reaches
// all pages. The stack is ref-sunk so the host owns it before any window holds it.
PageHost::PageHost(const BrowserEnvironment &browser)
    : browser_(browser), scripts_(webkit_user_content_manager_new()),
      stack_(GTK_WIDGET(g_object_ref_sink(gtk_stack_new()))) {}

PageHost::~PageHost() {
    // The views may already be out of a destroyed window; our references
    // keep them valid until here.
    for (auto &[id, view] : views_)
        g_signal_handlers_disconnect_by_data(view.get(), this);
}

WebKitWebView *PageHost::view(int id) const {
    auto found = views_.find(id);
    return found == views_.end() ? nullptr : found->second.get();
}

// Reads back the id stored by addPage. A view not made by addPage gives 0, which is never a real
// id because ids start at 1.
int PageHost::idOf(WebKitWebView *view) const {
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), "vorlane-page-id"));
}

int PageHost::addPage(const std::string &uri) {
    // Ids are never reused, even after closePage.
    const int id = nextId_++;
    // Sinking the floating reference gives views_ a strong reference of its own, independent of
    // the stack.
    auto *view = WEBKIT_WEB_VIEW(g_object_ref_sink(browser_.newView(scripts_.get())));
    views_[id].reset(view);
    g_object_set_data(G_OBJECT(view), "vorlane-page-id", GINT_TO_POINTER(id));
    g_signal_connect(view, "load-changed", G_CALLBACK(&PageHost::loadChanged), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(&PageHost::loadFailed), this);
    g_signal_connect(view, "context-menu", G_CALLBACK(&PageHost::contextMenu), this);
    g_signal_connect(view, "create", G_CALLBACK(&PageHost::createPopup), this);
    g_signal_connect(view, "button-press-event", G_CALLBACK(&PageHost::buttonPressed), this);
    gtk_widget_show(GTK_WIDGET(view));
    gtk_stack_add_named(GTK_STACK(stack_.get()), GTK_WIDGET(view), std::to_string(id).c_str());
    // Creates the empty queue that holds this page's scripts until its first LOAD_FINISHED.
    waitingScripts_[id];
    webkit_web_view_load_uri(view, uri.empty() ? "about:blank" : uri.c_str());
    show(id);
    return id;
}

// An unknown id changes nothing, and active_ keeps its old value.
void PageHost::show(int id) {
    if (auto *page = view(id)) {
        gtk_stack_set_visible_child(GTK_STACK(stack_.get()), GTK_WIDGET(page));
        active_ = id;
    }
}

void PageHost::closePage(int id, int showId) {
    if (auto found = views_.find(id); found != views_.end()) {
        // Ours until destroyed: the view may still be in a window.
        const GObjectPtr<WebKitWebView> page = std::move(found->second);
        // Disconnecting first keeps signals emitted during destruction from reaching this host for
        // an id it no longer has.
        g_signal_handlers_disconnect_by_data(page.get(), this);
        views_.erase(found);
        waitingScripts_.erase(id);
        // 0 means no page is active, so runScript(code) does nothing until another page is shown.
        if (active_ == id)
            active_ = 0;
        gtk_widget_destroy(GTK_WIDGET(page.get()));
    }
    // Runs even when id was not found.
    show(showId);
}

void PageHost::runScript(const std::string &code) {
    runScript(active_, code);
}

// Scripts are queued while the page's queue exists. The result callback is null, so results and
// script errors are dropped.
void PageHost::runScript(int id, const std::string &code) {
    if (auto waiting = waitingScripts_.find(id); waiting != waitingScripts_.end()) {
        waiting->second.push_back(code);
        return;
    }
    if (auto *page = view(id))
        webkit_web_view_evaluate_javascript(page, code.c_str(), static_cast<gssize>(code.size()),
                                            nullptr, nullptr, nullptr, nullptr, nullptr);
}

void PageHost::runScriptInTrustedPage(const std::string &code) {
    WebKitWebView *shown = view(active_);
    const char *uri = shown ? webkit_web_view_get_uri(shown) : nullptr;
    // Trust is checked against the address at call time, not when the script was written.
    if (uri && browser_.trustsPage(uri))
        runScript(active_, code);
}

// The returned runner captures this, so it must not be called after the host is destroyed.
std::function<void(const std::string &)> PageHost::scriptRunnerFor(uint64_t webPageId) {
    for (const auto &[id, page] : views_) {
        if (webkit_web_view_get_page_id(page.get()) != webPageId)
            continue;
        // The origin is fixed when the runner is made. Each call compares it with the page's
        // current origin and drops the script when they differ or when it is empty.
        return [this, id, origin = originOfUri(webkit_web_view_get_uri(page.get()))](
                   const std::string &code) {
            WebKitWebView *shown = view(id);
            if (shown && !origin.empty() && originOfUri(webkit_web_view_get_uri(shown)) == origin)
                runScript(id, code);
        };
    }
    return [](const std::string &) {};
}

// Injected at document end in every frame, including frames loaded after this call.
void PageHost::addFrameScript(const std::string &source) {
    WebKitUserScript *script = webkit_user_script_new_for_world(
        source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, kFrameScriptWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(scripts_.get(), script);
    // The content manager keeps its own reference, so ours is released here.
    webkit_user_script_unref(script);
}

void PageHost::loadChanged(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
    auto *self = static_cast<PageHost *>(data);
    // A new load clears any earlier failure so that its own finish can be reported.
    if (event == WEBKIT_LOAD_STARTED)
        g_object_set_data(G_OBJECT(view), "vorlane-load-failed", nullptr);
    // Queued scripts run on any finish, even one that follows a failure, so they are not held
    // forever.
    if (event == WEBKIT_LOAD_FINISHED)
        self->runWaitingScripts(self->idOf(view));
    // The engine reports FINISHED after a failure too; that is no load end.
    if (event != WEBKIT_LOAD_FINISHED || g_object_get_data(G_OBJECT(view), "vorlane-load-failed"))
        return;
    const char *uri = webkit_web_view_get_uri(view);
    if (self->onLoadFinished)
        guarded([&] { self->onLoadFinished(self->idOf(view), uri ? uri : ""); });
}

void PageHost::runWaitingScripts(int id) {
    auto waiting = waitingScripts_.find(id);
    if (waiting == waitingScripts_.end())
        return;
    // The queue is moved out and erased before running, so runScript finds no queue and evaluates
    // each script instead of queueing it again.
    const std::vector<std::string> scripts = std::move(waiting->second);
    waitingScripts_.erase(waiting);
    for (const auto &code : scripts)
        runScript(id, code);
}

gboolean PageHost::loadFailed(WebKitWebView *view, WebKitLoadEvent, gchar *uri, GError *error,
                              gpointer data) {
    auto *self = static_cast<PageHost *>(data);
    // Set even for cancelled loads, so the FINISHED that follows is never reported as a finish.
    g_object_set_data(G_OBJECT(view), "vorlane-load-failed", GINT_TO_POINTER(1));
    // A load replaced by another one or stopped did not fail to reach anything.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR,
                        WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
        return FALSE;
    bool handled = false;
    if (self->onLoadFailed)
        guarded([&] { handled = self->onLoadFailed(self->idOf(view), uri ? uri : ""); });
    // If the handler throws, handled stays false and the engine shows its own error page.
    return handled;
}

gboolean PageHost::contextMenu(WebKitWebView *, WebKitContextMenu *menu, GdkEvent *,
                               WebKitHitTestResult *, gpointer) {
    guarded([&] { trimContextMenu(menu); });
    // FALSE lets the engine go on to show the trimmed menu.
    return FALSE;
}

GtkWidget *PageHost::createPopup(WebKitWebView *view, WebKitNavigationAction *action,
                                 gpointer data) {
    auto *self = static_cast<PageHost *>(data);
    // Other pages get a popup only for a click of the user's.
    const char *uri = webkit_web_view_get_uri(view);
    // An unasked popup is refused, by returning null, unless the browser allows it for the
    // opener's address.
    if (!webkit_navigation_action_is_user_gesture(action) &&
        !self->browser_.mayOpenPopupsUnasked(uri ? uri : ""))
        return nullptr;
    // Popups open in a window of their own, never as a page of the control.
    GtkWidget *popup = openPopupWindow(view);
    // The returned widget is the view itself, as the create signal expects, not its window.
    self->browser_.allowBundleReads(WEBKIT_WEB_VIEW(popup));
    return popup;
}

gboolean PageHost::buttonPressed(GtkWidget *, GdkEventButton *event, gpointer data) {
    auto *self = static_cast<PageHost *>(data);
    // Only single presses are passed on; double and triple press events are skipped. FALSE lets
    // the page still receive the press.
    if (self->onButtonPress && event->type == GDK_BUTTON_PRESS)
        self->onButtonPress(*event);
    return FALSE;
}

} // namespace vorlane
