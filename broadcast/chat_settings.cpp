#include "chat_settings.hpp"

#include "base/gobject_ptr.hpp"

#include <glib.h>
#include <memory>

namespace vorlane::broadcast {

namespace {

struct KeyFileFree {
    void operator()(GKeyFile *file) const { g_key_file_free(file); }
};

void readKey(GKeyFile *file, const char *key, std::string &value) {
    gchar *text = g_key_file_get_string(file, "Chat", key, nullptr);
    if (text && *text)
        value = text;
    g_free(text);
}

} // namespace

ChatClasses parseChatSettings(const std::string &keyFileText) {
    ChatClasses classes;
    std::unique_ptr<GKeyFile, KeyFileFree> file(g_key_file_new());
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
    const std::string path = settingsFolder + "/chat.ini";
    gchar *text = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &text, &length, nullptr))
        return {};
    const GCharPtr owned(text);
    return parseChatSettings(std::string(text, length));
}

} // namespace vorlane::broadcast
