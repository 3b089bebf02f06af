#include "shell/browser_environment.hpp"

#include "base/app_folders.hpp"
#include "base/unique_fd.hpp"
#include "shell/user_agent.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string_view>

namespace vorlane {

namespace {

std::string canonical(const std::string &path) {
    std::error_code error;
    auto resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

bool hasRenderNode() {
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/dev/dri", error))
        if (entry.path().filename().string().starts_with("renderD"))
            return true;
    return false;
}

// Compositing without a GPU renders in software and costs each web process
// some 60 MB under X11; the pages need none of it. VORLANE_COMPOSITING=on
// or off overrides the guess (for measuring).
WebKitHardwareAccelerationPolicy accelerationPolicy() {
    const char *forced = std::getenv("VORLANE_COMPOSITING");
    const std::string_view choice = forced ? forced : "";
    if (choice == "on")
        return WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
    if (choice == "off")
        return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
    return hasRenderNode() ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                           : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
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
    // Made here for this user alone: the network process would make it
    // under its umask, readable by others, with the session cookie in it.
    (void)UniqueFd(::open(cookies.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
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
    : context_(newContext(hosts, folders.cache, extensionFolder)),
      trusted_(bundleFolder(), hosts.siteUrl) {
    const std::string agent = userAgent();
    // Local pages are each an origin of their own: a local file opened in
    // the program can neither script the bundle's pages nor read files.
    // Popups without a click are held back per page (see PageHost).
    settings_.reset(webkit_settings_new_with_settings(
        "user-agent", agent.c_str(), "enable-developer-extras", FALSE,
        "allow-file-access-from-file-urls", FALSE, "allow-universal-access-from-file-urls", FALSE,
        "javascript-can-access-clipboard", TRUE, "javascript-can-open-windows-automatically", TRUE,
        "hardware-acceleration-policy", accelerationPolicy(), nullptr));
    // The bundle's pages may still read the bundle's own files.
    for (const std::string &folder : {bundleFolder(), canonical(bundleFolder())})
        readableFolders_.push_back("file://" + folder + "/*");
}

BrowserEnvironment::~BrowserEnvironment() = default;

GtkWidget *BrowserEnvironment::newView(WebKitUserContentManager *scripts) const {
    GtkWidget *view =
        GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "settings",
                                settings_.get(), "user-content-manager", scripts, nullptr));
    allowBundleReads(WEBKIT_WEB_VIEW(view));
    return view;
}

void BrowserEnvironment::allowBundleReads(WebKitWebView *view) const {
    std::vector<const char *> patterns;
    for (const std::string &pattern : readableFolders_)
        patterns.push_back(pattern.c_str());
    patterns.push_back(nullptr);
    webkit_web_view_set_cors_allowlist(view, patterns.data());
}

bool BrowserEnvironment::mayOpenPopupsUnasked(const std::string &uri) const {
    return trusted_.allows(uri);
}

} // namespace vorlane
