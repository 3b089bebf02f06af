#pragma once
#include <string>

namespace vorlane::broadcast {

// The window classes of the chat programs' chat windows. A user whose chat
// client has other classes names them in chat.ini, group [Chat].
struct ChatClasses {
    std::string qqClass = "TXGuiFoundation";
    std::string wxClass = "ChatWnd";
    bool operator==(const ChatClasses &) const = default;
};

// The classes from a key file's text; missing or empty keys keep the
// defaults, and so does text that is no key file.
ChatClasses parseChatSettings(const std::string &keyFileText);
// From "chat.ini" in the program's settings folder; defaults when the folder
// is unknown (empty) or the file cannot be read, is no regular file or is
// too large to be settings.
ChatClasses loadChatSettings(const std::string &settingsFolder);

} // namespace vorlane::broadcast
