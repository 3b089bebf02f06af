#pragma once
#include "login/captured_login.hpp"

#include "base/gobject_ptr.hpp"
#include "shell/skinned_window.hpp"

#include <functional>
#include <gtk/gtk.h>
#include <string>
#include <vector>
#include <webkit2/webkit2.h>

namespace vorlane {

// The account login window: a skinned window with the close button alone
// and a browser below its caption band, where the user signs in on the
// platform's own login page. When a page other than the login page has
// finished loading, it reads the cookies the engine would send to the home
// page, and the window ends with 1; closed by the user it ends with 2.
//
// The browser exists only while the window is shown: hidden, the window
// holds no web process, and the page it shows runs in a web process of its
// own, apart from the main window's pages (one of which waits for it).
class LoginWindow {
public:
    struct Settings {
        std::string loginUrl;       // the login host setting
        std::string homeUrl;        // the home page setting
        std::string registryFolder; // where the registry copy goes
        std::string skinFolder;     // the page bundle, which holds bk.png
        std::string userAgent;
        WebKitWebContext *context = nullptr; // the program's: cookies in its cache folder
        GtkWindow *owner = nullptr;          // centred on it, modal over it
    };

    explicit LoginWindow(Settings settings);
    ~LoginWindow();
    LoginWindow(const LoginWindow &) = delete;
    LoginWindow &operator=(const LoginWindow &) = delete;

    // Shows the window modally and waits in a nested loop until it ends;
    // 1 after a completed capture, 2 when the user closed it. A second call
    // while it is shown waits for the same end.
    int showModal();

    // A completed capture, before the window ends: the login state is set here.
    std::function<void(const CapturedLogin &)> onCaptured;

    GtkWindow *window() const { return form_.window(); }

private:
    // The background image, once.
    void applySkin();
    // Fits the browser below the caption band at a new client size.
    void layOutBrowser(int width, int height);
    // A new browser at each show, loading the login page.
    void openBrowser();
    void centreOnOwner();
    void dropBrowser();
    void loadFinished();
    void startCapture();
    void captured(uint64_t generation, GList *cookies);
    void end(int result);
    static void onLoadChanged(WebKitWebView *view, WebKitLoadEvent event, gpointer self);
    static gboolean onContextMenu(WebKitWebView *, WebKitContextMenu *, GdkEvent *,
                                  WebKitHitTestResult *, gpointer);
    static GtkWidget *onCreate(WebKitWebView *view, WebKitNavigationAction *, gpointer);
    static gboolean onDelete(GtkWidget *, GdkEvent *, gpointer self);
    static void onOwnerHidden(gpointer self);
    static void onCookies(GObject *manager, GAsyncResult *result, gpointer pending);

    Settings settings_;
    SkinnedWindow form_;
    GObjectPtr<WebKitSettings> webSettings_;
    GObjectPtr<GCancellable> cancellable_;
    GObjectPtr<GtkWidget> browser_; // while shown
    CaptureGenerations generations_;
    std::vector<GMainLoop *> waits_;
    bool shown_ = false;
    int result_ = 2;
};

} // namespace vorlane
