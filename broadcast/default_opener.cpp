#include "default_opener.hpp"

#include <gio/gio.h>

namespace vorlane::broadcast {

bool openWithDefaultHandler(const std::string &path) {
    gchar *uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri)
        return false;
    GError *error = nullptr;
    const bool opened = g_app_info_launch_default_for_uri(uri, nullptr, &error);
    g_clear_error(&error);
    g_free(uri);
    return opened;
}

} // namespace vorlane::broadcast
