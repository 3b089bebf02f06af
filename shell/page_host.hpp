#pragma once
#include "base/gobject_ptr.hpp"

#include <functional>
#include <map>
#include <string>
#include <vector>
#include <webkit2/webkit2.h>

namespace vorlane {

class BrowserEnvironment;

// The pages of a browser control: web views with increasing ids, one shown.
// Trims each page's context menu and opens popups in windows of their own.
class PageHost {
public:
    explicit PageHost(const BrowserEnvironment &browser);
    ~PageHost();
    PageHost(const PageHost &) = delete;
    PageHost &operator=(const PageHost &) = delete;

    GtkWidget *widget() const { return stack_.get(); }

    // Creates a page, loads the address and shows the page; its id.
    int addPage(const std::string &uri);
    int activeId() const { return active_; }
    bool hasPage(int id) const { return views_.contains(id); }
    WebKitWebView *view(int id) const;
    // Closes one page, then shows another if a page of that id exists.
    void closePage(int id, int showId);
    // Runs script in the main frame of the page shown; the result is not used.
    // A page still loading its first document runs it once that has loaded.
    void runScript(const std::string &code);
    void runScript(int id, const std::string &code);
    // Runs script in the page shown only while it is at an address of the
    // program's own: a page that went on to another site is told nothing.
    void runScriptInTrustedPage(const std::string &code);
    // A runner of scripts in the page of this web page id while it shows the
    // origin (scheme, host, port) it shows now; it drops them once the page
    // has gone or moved to another origin, and when no page has that id.
    std::function<void(const std::string &)> scriptRunnerFor(uint64_t webPageId);
    // A script run at the end of every document in every frame of every
    // page, in a world of its own that page script cannot reach.
    void addFrameScript(const std::string &source);

    // A main frame finished loading (not after a failure), with the page's id.
    std::function<void(int id, const std::string &uri)> onLoadFinished;
    // A main frame failed to load. True when the failure has been dealt with
    // and the engine's own error page would only be in the way.
    std::function<bool(int id, const std::string &failedUri)> onLoadFailed;
    // The last button press in any page: where a window move starts from.
    std::function<void(const GdkEventButton &press)> onButtonPress;

private:
    void show(int id);
    static void loadChanged(WebKitWebView *view, WebKitLoadEvent event, gpointer self);
    static gboolean loadFailed(WebKitWebView *view, WebKitLoadEvent, gchar *uri, GError *error,
                               gpointer self);
    static gboolean contextMenu(WebKitWebView *, WebKitContextMenu *menu, GdkEvent *,
                                WebKitHitTestResult *, gpointer);
    static GtkWidget *createPopup(WebKitWebView *view, WebKitNavigationAction *, gpointer self);
    static gboolean buttonPressed(GtkWidget *, GdkEventButton *event, gpointer self);
    int idOf(WebKitWebView *view) const;
    void runWaitingScripts(int id);

    const BrowserEnvironment &browser_;
    GObjectPtr<WebKitUserContentManager> scripts_;
    GObjectPtr<GtkWidget> stack_;
    std::map<int, GObjectPtr<WebKitWebView>> views_;
    std::map<int, std::vector<std::string>> waitingScripts_; // pages not loaded yet
    int nextId_ = 1;
    int active_ = 0;
};

// Applies the context-menu trimming to a real menu (exposed for tests).
void trimContextMenu(WebKitContextMenu *menu);

} // namespace vorlane
