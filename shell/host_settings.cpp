#include "shell/host_settings.hpp"

#include <cstdlib>
#include <glib.h>
#include <memory>

namespace vorlane {

namespace {

struct KeyFileDeleter {
    void operator()(GKeyFile *file) const { g_key_file_unref(file); }
};

std::string pick(GKeyFile *file, const char *variable, const char *key, const char *fallback) {
    if (const char *value = std::getenv(variable); value && *value)
        return value;
    if (file) {
        if (gchar *value = g_key_file_get_string(file, "Hosts", key, nullptr)) {
            std::string text = value;
            g_free(value);
            if (!text.empty())
                return text;
        }
    }
    return fallback;
}

} // namespace

HostSettings HostSettings::load(const std::string &configFolder) {
    std::unique_ptr<GKeyFile, KeyFileDeleter> file(g_key_file_new());
    const std::string path = configFolder + "/hosts.ini";
    if (configFolder.empty() ||
        !g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, nullptr))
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
