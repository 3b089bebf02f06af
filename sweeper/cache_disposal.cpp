#include "sweeper/cache_disposal.hpp"

#include "base/gobject_ptr.hpp"
#include "sweeper/tree_removal.hpp"

#include <gio/gio.h>

namespace vorlane::sweeper {

bool disposeOf(const std::string &path) {
    GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    GError *rawError = nullptr;
    if (g_file_trash(file.get(), nullptr, &rawError))
        return true;
    GErrorPtr error(rawError);
    // No trash on this file system, or no way to write it: delete for good.
    return removeTree(path);
}

} // namespace vorlane::sweeper
