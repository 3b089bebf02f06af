/*
 * Runs the login host's sign-in form on its own HTTP server and hands a finished sign-in over to
 * the platform emulator. A GET shows the form unless the request carries an "lgc" value this
 * object issued. A POST with a non-empty account and password issues a new value and sets it as a
 * cookie. Both paths end in toHome, which redirects to the platform's sign_in_done page with a
 * fresh ticket. mutex_ guards the issued values and both counters, because requests are answered
 * while other threads read the counters.
 */
#include "tools/platform_emulator/login_emulator.hpp"

#include "tools/platform_emulator/platform_emulator.hpp"

#include <cctype>
#include <chrono>
#include <httplib.h>
#include <random>
#include <stdexcept>

namespace vorlane::emulator {

namespace {

// Escapes the five characters that are special in HTML, so the notice and the redirect can sit
// inside an element and a double-quoted attribute.
std::string htmlEscaped(const std::string &text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Every byte but the unreserved ones percent-encoded, ":" and "/" included.
std::string queryEncoded(const std::string &text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string randomId() {
    // One generator per thread, seeded once. The id is two 64-bit draws written in decimal, one
    // after the other.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    return std::to_string(random()) + std::to_string(random());
}

std::string cookieNamed(const std::string &header, const std::string &name) {
    const std::string key = name + "=";
    size_t at = 0;
    // A match counts only at the header's start or after a space or ';', so "xlgc=1" is not taken
    // for "lgc". The value runs to the next ';', e.g. "a=1; lgc=42; b=2" gives "42".
    while ((at = header.find(key, at)) != std::string::npos) {
        if (at == 0 || header[at - 1] == ' ' || header[at - 1] == ';') {
            const size_t end = header.find(';', at);
            return header.substr(at + key.size(),
                                 end == std::string::npos ? end : end - at - key.size());
        }
        at += key.size();
    }
    return {};
}

// The hidden redirectURL field carries the return address through the POST.
std::string page(const std::string &redirect, const std::string &notice) {
    return R"(<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>淘宝网 - 登录（模拟）</title>
<style>
  body { font: 14px/1.6 "WenQuanYi Micro Hei", sans-serif; margin: 0; background: #fff; color: #3c3c3c; }
  form { width: 300px; margin: 40px auto 0; }
  h1 { font-size: 18px; margin: 0 0 16px; }
  label { display: block; margin-bottom: 10px; }
  input[type=text], input[type=password] { box-sizing: border-box; width: 100%; height: 34px; padding: 0 8px; }
  button { width: 100%; height: 38px; border: 0; background: #f40; color: #fff; font-size: 16px; }
  .notice { color: #c00; min-height: 22px; }
</style></head>
<body><form method="post" action="/member/login.jhtml">
<h1>密码登录</h1>
<div class="notice">)" +
           htmlEscaped(notice) + R"(</div>
<input type="hidden" name="redirectURL" value=")" +
           htmlEscaped(redirect) + R"(">
<label>帐号 <input type="text" name="account" id="account" autofocus autocomplete="off"></label>
<label>密码 <input type="password" name="password" id="password"></label>
<button type="submit" id="submit">登录</button>
</form></body></html>
)";
}

} // namespace

// Routes are registered before listening_ is constructed, because the listening thread starts
// serving when it is constructed.
LoginEmulator::LoginEmulator(PlatformEmulator &platform, const std::string &host, int port)
    : platform_(platform), host_(host), server_(std::make_unique<httplib::Server>()) {
    server_->Get("/member/login.jhtml",
                 [this](const httplib::Request &req, httplib::Response &res) { form(req, res); });
    server_->Post("/member/login.jhtml", [this](const httplib::Request &req,
                                                httplib::Response &res) { signIn(req, res); });
    listening_.emplace(*server_, host_, port);
}

LoginEmulator::~LoginEmulator() {
    // Stops the listening thread first, so no handler that uses this object runs while its members
    // are destroyed.
    listening_.reset();
}

std::string LoginEmulator::origin() const {
    return "http://" + host_ + ":" + std::to_string(listening_->port());
}

int LoginEmulator::signIns() const {
    std::lock_guard lock(mutex_);
    return signIns_;
}

int LoginEmulator::formsShown() const {
    std::lock_guard lock(mutex_);
    return formsShown_;
}

bool LoginEmulator::signedIn(const httplib::Request &req) const {
    const std::string login = cookieNamed(req.get_header_value("Cookie"), "lgc");
    std::lock_guard lock(mutex_);
    return !login.empty() && logins_.contains(login);
}

void LoginEmulator::form(const httplib::Request &req, httplib::Response &res) {
    const std::string redirect = req.get_param_value("redirectURL");
    // A browser that already holds an issued cookie skips the form and is not counted. signedIn
    // takes mutex_ itself, so it must be called without holding it.
    if (signedIn(req))
        return toHome(redirect, res);
    res.set_content(page(redirect, ""), "text/html;charset=UTF-8");
    std::lock_guard lock(mutex_);
    ++formsShown_;
}

void LoginEmulator::signIn(const httplib::Request &req, httplib::Response &res) {
    const std::string redirect = req.get_param_value("redirectURL");
    // An empty or missing account or password shows the form again with a notice, issuing no
    // cookie and counting no sign-in.
    if (req.get_param_value("account").empty() || req.get_param_value("password").empty())
        return res.set_content(page(redirect, "请输入帐号和密码"), "text/html;charset=UTF-8");
    // Every other pair is accepted. Each sign-in gets a fresh id, which is kept in logins_ so
    // later GETs recognise it.
    const std::string login = randomId();
    {
        std::lock_guard lock(mutex_);
        logins_.insert(login);
        ++signIns_;
    }
    res.set_header("Set-Cookie", "lgc=" + login + "; Path=/; HttpOnly");
    toHome(redirect, res);
}

void LoginEmulator::toHome(const std::string &redirect, httplib::Response &res) {
    const std::string home = platform_.homePage();
    // Only a redirect that begins with the platform's home page is passed on. Anything else, an
    // empty one included, becomes the home page.
    const std::string back = redirect.starts_with(home) ? redirect : home;
    res.set_redirect(platform_.origin() + "/member/sign_in_done.htm?ticket=" +
                     platform_.issueTicket() + "&redirectURL=" + queryEncoded(back));
}

} // namespace vorlane::emulator
