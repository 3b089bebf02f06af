#include "shell/browser_environment.hpp"

#include "base/app_folders.hpp"
#include "shell/version.hpp"

#include <filesystem>

namespace vorlane {

std::string userAgent() {
    return std::string("Mozilla/5.0 (Windows; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
                       "Chrome/49.0.2623.110 Vorlane/") +
           kVersionText;
}

namespace {

std::string canonical(const std::string &path) {
    std::error_code error;
    auto resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

WebKitWebContext *newContext(const HostSettings &hosts, const std::string &cache,
                             const std::string &extensionFolder) {
    WebKitWebsiteDataManager *data = webkit_website_data_manager_new(
        "base-cache-directory", cache.c_str(), "base-data-directory", cache.c_str(), nullptr);
    WebKitWebContext *context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);

    const char *languages[] = {"zh-CN", nullptr};
    webkit_web_context_set_preferred_languages(context, languages);
    const std::string cookies = cache + "/cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context),
                                                 cookies.c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    webkit_web_context_set_web_extensions_directory(context, extensionFolder.c_str());
    // The extension trusts only the bundle's pages and the maker's site.
    webkit_web_context_set_web_extensions_initialization_user_data(
        context, g_variant_new("(ss)", canonical(bundleFolder()).c_str(), hosts.siteUrl.c_str()));
    return context;
}

} // namespace

BrowserEnvironment::BrowserEnvironment(const HostSettings &hosts, const AppFolders &folders,
                                       const std::string &extensionFolder)
    : context_(newContext(hosts, folders.cache, extensionFolder)) {
    const std::string agent = userAgent();
    settings_ = webkit_settings_new_with_settings(
        "user-agent", agent.c_str(), "enable-developer-extras", FALSE,
        "allow-file-access-from-file-urls", TRUE, "allow-universal-access-from-file-urls", TRUE,
        "javascript-can-access-clipboard", TRUE, "javascript-can-open-windows-automatically", TRUE,
        nullptr);
}

BrowserEnvironment::~BrowserEnvironment() {
    g_object_unref(settings_);
    g_object_unref(context_);
}

GtkWidget *BrowserEnvironment::newView(WebKitUserContentManager *scripts) const {
    return GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "settings",
                                   settings_, "user-content-manager", scripts, nullptr));
}

} // namespace vorlane
