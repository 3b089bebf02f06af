#include "sweeper/cache_disposal.h"

#include "base/gobject_ptr.hpp"
#include "sweeper/tree_removal.h"

#include <gio/gio.h>

namespace sweeper {

using vorlane::GErrorPtr;
using vorlane::GObjectPtr;

bool dispose_of(const std::string &path) {
    GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    GError *raw_error = nullptr;
    if (g_file_trash(file.get(), nullptr, &raw_error))
        return true;
    GErrorPtr error(raw_error);
    // No trash on this file system, or no way to write it: delete for good.
    return remove_tree(path);
}

} // namespace sweeper
