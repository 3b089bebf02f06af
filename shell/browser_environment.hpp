#pragma once
#include "base/app_folders.hpp"
#include "base/gobject_ptr.hpp"
#include "channel/trusted_origin.hpp"
#include "shell/host_settings.hpp"

#include <string>
#include <vector>
#include <webkit2/webkit2.h>

namespace vorlane {

// The browser settings of the main process: one web context (cache folder,
// locale, the script-bridge extension) and the page settings its views share.
class BrowserEnvironment {
public:
    BrowserEnvironment(const HostSettings &hosts, const AppFolders &folders,
                       const std::string &extensionFolder);
    ~BrowserEnvironment();
    BrowserEnvironment(const BrowserEnvironment &) = delete;
    BrowserEnvironment &operator=(const BrowserEnvironment &) = delete;

    WebKitWebContext *context() const { return context_.get(); }
    WebKitSettings *settings() const { return settings_.get(); }
    // A new view in this context with the shared settings (a floating ref),
    // running the given user scripts.
    GtkWidget *newView(WebKitUserContentManager *scripts) const;
    // Lets the pages of a view read the bundle's files (and no others).
    void allowBundleReads(WebKitWebView *view) const;
    // Whether a page at this address may open popups without a click:
    // only the bundle's pages and the maker's site.
    bool mayOpenPopupsUnasked(const std::string &uri) const;
    // Whether a page at this address is one of the program's own (the
    // bundle's pages, the maker's site): the pages told of the program's news.
    bool trustsPage(const std::string &uri) const { return trusted_.allows(uri); }

private:
    GObjectPtr<WebKitWebContext> context_;
    GObjectPtr<WebKitSettings> settings_;
    TrustedOrigins trusted_;
    std::vector<std::string> readableFolders_;
};

} // namespace vorlane
