// The publisher home page and the end of a sign-in on the home host: the
// login host sends the browser here with a one-time ticket, and this host
// sets the account's cookies, as a real sign-in sets them for the home site.
#include "tools/platform_emulator/platform_emulator.hpp"

#include <algorithm>
#include <httplib.h>

namespace vorlane::emulator {

namespace {

std::string setCookie(const Session::Cookie &cookie) {
    return cookie.name + "=" + cookie.value + "; Path=/" + (cookie.httpOnly ? "; HttpOnly" : "");
}

} // namespace

void PlatformEmulator::homeRoutes() {
    server_->Get("/", [this](const httplib::Request &req, httplib::Response &res) {
        remember(req);
        res.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>阿里妈妈</title>"
                        "</head><body><h1>阿里妈妈 · 模拟首页</h1></body></html>",
                        "text/html;charset=UTF-8");
    });
    server_->Get(
        "/member/sign_in_done.htm",
        [this](const httplib::Request &req, httplib::Response &res) { completeSignIn(req, res); });
}

void PlatformEmulator::completeSignIn(const httplib::Request &req, httplib::Response &res) {
    remember(req);
    bool known = false;
    bool stale = false;
    {
        std::lock_guard lock(mutex_);
        const auto ticket =
            std::find(tickets_.begin(), tickets_.end(), req.get_param_value("ticket"));
        if (ticket != tickets_.end()) {
            tickets_.erase(ticket);
            known = true;
        }
        stale = switches_.staleTokenCookie;
    }
    if (!known) {
        res.status = 403;
        res.set_content("<html><body>登录已失效</body></html>", "text/html;charset=UTF-8");
        return;
    }
    if (stale)
        res.set_header("Set-Cookie", setCookie({"_TB_TOKEN_", "Stale" + session_.token, false}));
    for (const auto &cookie : session_.cookies)
        res.set_header("Set-Cookie", setCookie(cookie));
    // Only back to this site: the address comes from the browser.
    const std::string back = req.get_param_value("redirectURL");
    res.set_redirect(back.starts_with(origin() + "/") ? back : homePage());
}

} // namespace vorlane::emulator
