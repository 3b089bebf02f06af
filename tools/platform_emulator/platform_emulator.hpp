#pragma once
#include "tools/platform_emulator/listening_thread.hpp"

#include "tools/platform_emulator/emulator_account.hpp"
#include <optional>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace vorlane::emulator {

// How the emulated account answers, besides normally.
struct Switches {
    bool signedOut = false;          // redirects to the sign-in page (…/member/login.htm)
    bool denied = false;             // redirects to /deny.html
    bool rateLimited = false;        // redirects to /limit_status.htm
    bool failFormPosts = false;      // form posts answer 500
    bool redirectLoop = false;       // every answer redirects, without end
    int delayMs = 0;                 // answers wait this long first,
    std::string delayPath;           // only those whose path contains this, when set
    bool anonymousIsSession = false; // demo: no cookie and no token count as signed in
    bool staleTokenCookie = false;   // the sign-in also leaves an older "_TB_TOKEN_" behind
};

// The login the emulator issued: what a browser would have captured.
struct Session {
    std::string cookie; // name=value pairs joined by "; "
    std::string token;  // the value of _tb_token_
    // The cookies the home page's sign-in sets, in order: name, value, HttpOnly.
    struct Cookie {
        std::string name, value;
        bool httpOnly = false;
    };
    std::vector<Cookie> cookies;
};

struct CaseInsensitiveLess {
    bool operator()(const std::string &a, const std::string &b) const;
};

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string query; // raw, as sent
    std::string body;
    std::multimap<std::string, std::string, CaseInsensitiveLess> headers;

    // The first value of a header ("" when absent); `has` tells absent apart.
    std::string header(const std::string &name) const;
    bool has(const std::string &name) const;
    // A query or form parameter, decoded (bytes as sent, "+" as space).
    std::string param(const std::string &name) const;
};

// The publisher API of the affiliate platform, emulated on one loopback
// address: the endpoints the program uses, with account state, the session
// check, switches for unhappy answers and a record of what it received.
class PlatformEmulator {
public:
    explicit PlatformEmulator(const std::string &host, int port = 0);
    ~PlatformEmulator();
    PlatformEmulator(const PlatformEmulator &) = delete;
    PlatformEmulator &operator=(const PlatformEmulator &) = delete;

    std::string origin() const;
    Session session() const { return session_; }
    // The publisher home page, on the same host: where a sign-in ends.
    std::string homePage() const { return origin() + "/"; }
    // A one-time ticket of a completed sign-in, for the login host to send
    // the browser to the home host with (the home host sets its cookies).
    std::string issueTicket();

    template <typename Change> auto withAccount(Change change) {
        std::lock_guard lock(mutex_);
        return change(account_);
    }
    void setSwitches(const Switches &switches);
    Switches switches() const;

    std::vector<RecordedRequest> requests() const;
    // Requests whose path is `path`.
    std::vector<RecordedRequest> requestsTo(const std::string &path) const;
    void clearRequests();

private:
    using Handler = void (PlatformEmulator::*)(const httplib::Request &, httplib::Response &);

    void routes();
    void controlRoutes();
    void landingRoutes();
    void homeRoutes();
    void dealRoutes();
    // Records a request that no switch or session check answers.
    void remember(const httplib::Request &req);
    void completeSignIn(const httplib::Request &req, httplib::Response &res);
    void get(const std::string &path, Handler handler);
    void post(const std::string &path, Handler handler);
    // Records the request and answers it when a switch or the session check
    // says so; true when the endpoint should answer.
    bool admit(const httplib::Request &req, httplib::Response &res);
    bool signedIn(const httplib::Request &req) const;
    void reply(httplib::Response &res, const Json &body) const;

    void siteList(const httplib::Request &req, httplib::Response &res);
    void createSite(const httplib::Request &req, httplib::Response &res);
    void createAdzone(const httplib::Request &req, httplib::Response &res);
    void adzonePage(const httplib::Request &req, httplib::Response &res);
    void auctionCode(const httplib::Request &req, httplib::Response &res);
    void campaigns(const httplib::Request &req, httplib::Response &res);
    void applyCampaign(const httplib::Request &req, httplib::Response &res);
    void promotion(const httplib::Request &req, httplib::Response &res);
    void search(const httplib::Request &req, httplib::Response &res);
    void report(const httplib::Request &req, httplib::Response &res);

    std::string host_;
    Session session_;
    std::string sessionId_;
    mutable std::mutex mutex_;
    Account account_;
    Switches switches_;
    std::vector<RecordedRequest> requests_;
    std::vector<std::string> tickets_;
    std::atomic<int> formPosts_{0};
    std::unique_ptr<httplib::Server> server_;
    std::optional<ListeningThread> listening_; // after the server: stops first
};

} // namespace vorlane::emulator
