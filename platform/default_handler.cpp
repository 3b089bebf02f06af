/*
 * Launches the URI with GIO's default application and frees any error without passing it on.
 */
#include "platform/default_handler.hpp"

#include <gio/gio.h>

namespace vorlane {

void openWithDefaultHandler(const std::string &uri) {
    GError *error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error))
        g_clear_error(&error);
}

} // namespace vorlane
