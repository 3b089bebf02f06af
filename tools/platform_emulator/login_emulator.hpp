#pragma once
#include "tools/platform_emulator/listening_thread.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace vorlane::emulator {

class PlatformEmulator;

// The account login pages on a loopback address of their own (so that the
// cookies it sets stay apart from the home host's):
//   GET  /member/login.jhtml?...&redirectURL=HOME  the sign-in form (account,
//        password, a sign-in button); with the cookie of an earlier sign-in
//        it goes on to the home page at once
//   POST /member/login.jhtml  any non-empty account and password sign in:
//        sets the login host's own cookie "lgc" and sends the browser to the
//        home host, which sets the account's cookies and redirects to HOME
class LoginEmulator {
public:
    LoginEmulator(PlatformEmulator &platform, const std::string &host, int port = 0);
    ~LoginEmulator();
    LoginEmulator(const LoginEmulator &) = delete;
    LoginEmulator &operator=(const LoginEmulator &) = delete;

    std::string origin() const;
    int signIns() const;
    int formsShown() const;

private:
    void form(const httplib::Request &req, httplib::Response &res);
    void signIn(const httplib::Request &req, httplib::Response &res);
    void toHome(const std::string &redirect, httplib::Response &res);
    bool signedIn(const httplib::Request &req) const;

    PlatformEmulator &platform_;
    std::string host_;
    mutable std::mutex mutex_;
    std::set<std::string> logins_; // values of "lgc" given out
    int signIns_ = 0;
    int formsShown_ = 0;
    std::unique_ptr<httplib::Server> server_;
    std::optional<ListeningThread> listening_; // after the server: stops first
};

} // namespace vorlane::emulator
