#include "login/captured_login.hpp"

#include "base/ascii_case.hpp"

namespace vorlane {

CapturedLogin joinCookies(const std::vector<std::pair<std::string, std::string>> &cookies) {
    CapturedLogin login;
    for (const auto &[name, value] : cookies) {
        if (!login.cookie.empty())
            login.cookie += "; ";
        login.cookie += name + "=" + value;
        if (equalsIgnoringCase(name, "_tb_token_"))
            login.token = value;
    }
    return login;
}

} // namespace vorlane
