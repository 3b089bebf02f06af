/*
 * Writes the login cookie and token into an INI file that other programs read, after making sure
 * its folder exists and only its owner can open it. The existing file is read first so its other
 * groups and keys stay. The two keys are then set in one fixed group, and the whole text is
 * written back with GLib's consistent replace at mode 0600.
 */
#include "login/registry_copy.hpp"

#include "base/gobject_ptr.hpp"
#include "base/settings_file.hpp"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

namespace vorlane {

namespace {

// Both keys live in this one group; the backslashes are part of the group name itself, not escapes
// in the file.
constexpr const char *kGroup = "HKEY_CURRENT_USER\\Software\\Vorlane";

Expected<Done, std::string> privateFolder(const std::string &folder) {
    // g_mkdir_with_parents also succeeds when the folder already exists, so the chmod below is
    // what tightens a folder made earlier.
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0)
        return "cannot make " + folder + ": " + g_strerror(errno);
    // A folder made earlier by someone else's rules is closed to others too.
    if (g_chmod(folder.c_str(), 0700) != 0)
        return "cannot protect " + folder + ": " + g_strerror(errno);
    return Done{};
}

} // namespace

Expected<Done, std::string> writeRegistryCopy(const std::string &folder, const std::string &cookie,
                                              const std::string &token) {
    if (auto made = privateFolder(folder); !made)
        return made;
    const std::string path = folder + "/registry.ini";
    const GKeyFilePtr file(g_key_file_new());
    // A missing or unreadable file starts empty; its other values are kept
    // when it can be read.
    if (const auto text = readSettingsFile(path))
        g_key_file_load_from_data(file.get(), text->data(), text->size(), G_KEY_FILE_KEEP_COMMENTS,
                                  nullptr);
    g_key_file_set_string(file.get(), kGroup, "cookie", cookie.c_str());
    g_key_file_set_string(file.get(), kGroup, "token", token.c_str());
    gsize length = 0;
    GCharPtr text(g_key_file_to_data(file.get(), &length, nullptr));
    GError *raw = nullptr;
    const bool written =
        g_file_set_contents_full(path.c_str(), text.get(), static_cast<gssize>(length),
                                 G_FILE_SET_CONTENTS_CONSISTENT, 0600, &raw);
    // Taking ownership right after the call frees the GError whichever way the write went.
    GErrorPtr failure(raw);
    if (!written)
        return failure ? std::string(failure->message) : "cannot write " + path;
    return Done{};
}

} // namespace vorlane
