/*
 * Joins a cookie list into one captured login, and builds the page shown when a capture is refused
 * for its size.
 */
#include "login/captured_login.hpp"

#include "base/ascii_case.hpp"

namespace vorlane {

std::optional<CapturedLogin>
joinCookies(const std::vector<std::pair<std::string, std::string>> &cookies) {
    // The count bound is checked before any joining. The text bound is checked after each cookie,
    // so an oversized jar is refused as soon as it passes kMaxCookieText.
    if (cookies.size() > kMaxCapturedCookies)
        return std::nullopt;
    CapturedLogin login;
    for (const auto &[name, value] : cookies) {
        if (!login.cookie.empty())
            login.cookie += "; ";
        login.cookie += name + "=" + value;
        if (login.cookie.size() > kMaxCookieText)
            return std::nullopt;
        // A later _tb_token_ overwrites an earlier one, so the last one wins.
        if (equalsIgnoringCase(name, "_tb_token_"))
            login.token = value;
    }
    return login;
}

std::string refusedCaptureHtml() {
    // The bounds shown come from the constants, the text bound in whole kilobytes (32 for 32 *
    // 1024).
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
           "<body style=\"font-family:sans-serif;padding:24px\">"
           "<h3>登录未完成</h3>"
           "<p>登录后的网站写入了过多的 Cookie（超过 " +
           std::to_string(kMaxCapturedCookies) + " 个或 " + std::to_string(kMaxCookieText / 1024) +
           " KB），本程序无法保存这次登录。</p>"
           "<p>请关闭此窗口后重新登录；若仍如此，请联系网站客服。</p></body></html>";
}

} // namespace vorlane
