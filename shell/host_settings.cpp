/*
 * Resolves each remote host setting from its environment variable first, then from its key in the
 * [Hosts] group of hosts.ini, then from a built-in fallback. The key file is loaded once and
 * shared by every lookup.
 */
#include "shell/host_settings.hpp"

#include "base/gobject_ptr.hpp"
#include "base/settings_file.hpp"

#include <cstdlib>
#include <glib.h>

namespace vorlane {

namespace {

std::string pick(GKeyFile *file, const char *variable, const char *key, const char *fallback) {
    // A variable that is set but empty counts as unset, so it never overrides the file or the
    // fallback.
    if (const char *value = std::getenv(variable); value && *value)
        return value;
    if (file) {
        const GCharPtr value(g_key_file_get_string(file, "Hosts", key, nullptr));
        if (value && *value)
            return value.get();
    }
    return fallback;
}

} // namespace

HostSettings HostSettings::load(const std::string &configFolder) {
    GKeyFilePtr file(g_key_file_new());
    const auto text =
        configFolder.empty() ? std::nullopt : readSettingsFile(configFolder + "/hosts.ini");
    // A missing folder, unreadable file or parse failure drops the key file, leaving only the
    // environment and the defaults.
    if (!text || !g_key_file_load_from_data(file.get(), text->data(), text->size(), G_KEY_FILE_NONE,
                                            nullptr))
        file.reset();
    return {
        pick(file.get(), "VORLANE_SITE_URL", "site", ""),
        pick(file.get(), "VORLANE_API_URL", "api", "https://pub.alimama.com"),
        pick(file.get(), "VORLANE_HOME_URL", "home", "https://www.alimama.com"),
        pick(file.get(), "VORLANE_LOGIN_URL", "login", "https://login.taobao.com"),
        pick(file.get(), "VORLANE_QQLOGIN_HOST", "qqlogin", "xui.ptlogin2.qq.com"),
    };
}

} // namespace vorlane
