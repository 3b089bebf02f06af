/*
 * Reads the chat programs' window classes from the [Chat] group of a GLib key file. Each class
 * keeps its default where its key is absent or empty, and all of them do when the text does not
 * parse. Loading goes through the settings-file reader and falls back to every default on any
 * failure.
 */
#include "broadcast/chat_settings.hpp"

#include "base/gobject_ptr.hpp"
#include "base/settings_file.hpp"

#include <glib.h>

namespace vorlane::broadcast {

namespace {

void readKey(GKeyFile *file, const char *key, std::string &value) {
    // A missing group or key gives null, and an empty value is ignored the same way, so the
    // default stays.
    const GCharPtr text(g_key_file_get_string(file, "Chat", key, nullptr));
    if (text && *text)
        value = text.get();
}

} // namespace

ChatClasses parseChatSettings(const std::string &keyFileText) {
    ChatClasses classes;
    const GKeyFilePtr file(g_key_file_new());
    if (!g_key_file_load_from_data(file.get(), keyFileText.data(), keyFileText.size(),
                                   G_KEY_FILE_NONE, nullptr))
        return classes;
    readKey(file.get(), "qqClass", classes.qqClass);
    readKey(file.get(), "wxClass", classes.wxClass);
    return classes;
}

ChatClasses loadChatSettings(const std::string &settingsFolder) {
    if (settingsFolder.empty())
        return {};
    const auto text = readSettingsFile(settingsFolder + "/chat.ini");
    return text ? parseChatSettings(*text) : ChatClasses{};
}

} // namespace vorlane::broadcast
