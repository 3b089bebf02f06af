#include "captured_login.hpp"

#include <glib.h>

namespace vorlane {

CapturedLogin joinCookies(const std::vector<std::pair<std::string, std::string>> &cookies) {
    CapturedLogin login;
    for (const auto &[name, value] : cookies) {
        if (!login.cookie.empty())
            login.cookie += "; ";
        login.cookie += name + "=" + value;
        if (g_ascii_strcasecmp(name.c_str(), "_tb_token_") == 0)
            login.token = value;
    }
    return login;
}

} // namespace vorlane
