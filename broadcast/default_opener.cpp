/*
 * Turns a local path into a file URI and asks GIO to launch its default handler, returning GIO's
 * success flag.
 */
#include "default_opener.hpp"

#include "base/gobject_ptr.hpp"

#include <gio/gio.h>

namespace vorlane::broadcast {

bool openWithDefaultHandler(const std::string &path) {
    const GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    if (!uri)
        return false;
    GError *error = nullptr;
    const bool opened = g_app_info_launch_default_for_uri(uri.get(), nullptr, &error);
    // Owns the error only to free it; its message is dropped.
    const GErrorPtr failure(error);
    return opened;
}

} // namespace vorlane::broadcast
