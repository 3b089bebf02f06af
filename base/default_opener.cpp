/*
 * Both functions return Done or the GLib error message; openPath turns a path into a file URI
 * first and then goes through openUri.
 */
#include "base/default_opener.hpp"

#include "base/gobject_ptr.hpp"

#include <gio/gio.h>

namespace vorlane {

Expected<Done, std::string> openUri(const std::string &uri) {
    GError *error = nullptr;
    const bool opened = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
    // Owned at once, so the GError is freed on every return path.
    const GErrorPtr failure(error);
    if (!opened)
        return failure ? std::string(failure->message) : std::string("no handler started");
    return Done{};
}

Expected<Done, std::string> openPath(const std::string &path) {
    GError *error = nullptr;
    const GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, &error));
    const GErrorPtr failure(error);
    // g_filename_to_uri refuses relative paths; the fallback text covers a failure that set no
    // error.
    if (!uri)
        return failure ? std::string(failure->message) : std::string("not an absolute path");
    return openUri(uri.get());
}

} // namespace vorlane
