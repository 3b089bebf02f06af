#pragma once
#include <functional>
#include <map>
#include <string>
#include <webkit2/webkit2.h>

namespace vorlane {

class BrowserEnvironment;

// The pages of a browser control: web views with increasing ids, one shown.
class PageHost {
public:
    explicit PageHost(const BrowserEnvironment &browser);
    ~PageHost();
    PageHost(const PageHost &) = delete;
    PageHost &operator=(const PageHost &) = delete;

    GtkWidget *widget() const { return stack_; }

    // Creates a page, loads the address and shows the page; its id.
    int addPage(const std::string &uri);
    int activeId() const { return active_; }
    bool hasPage(int id) const { return views_.contains(id); }
    WebKitWebView *view(int id) const;
    // Closes one page, then shows another if a page of that id exists.
    void closePage(int id, int showId);
    // Runs script in the main frame of the page shown; the result is not used.
    void runScript(const std::string &code);

    // Every load event of every page, with the page's id.
    std::function<void(int id, WebKitWebView *view, WebKitLoadEvent event)> onLoadChanged;

private:
    void show(int id);
    static void loadChanged(WebKitWebView *view, WebKitLoadEvent event, gpointer self);

    const BrowserEnvironment &browser_;
    GtkWidget *stack_;
    std::map<int, WebKitWebView *> views_;
    int nextId_ = 1;
    int active_ = 0;
};

} // namespace vorlane
