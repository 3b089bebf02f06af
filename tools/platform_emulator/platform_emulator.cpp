/*
 * Runs the emulated publisher API: a fixed session of cookies and a token, endpoints wrapped by an
 * admission check, landing pages that redirects point at, and control endpoints for tests. Each
 * endpoint registered through get or post first passes through admit. admit records the request,
 * applies the current Switches and the session check, and then either answers the request itself
 * or lets the handler run. mutex_ guards the switches, the request record, the tickets and the
 * account, because tests read and change these while requests are being served.
 */
#include "tools/platform_emulator/platform_emulator.hpp"

#include <chrono>
#include <httplib.h>
#include <random>
#include <sstream>

namespace vorlane::emulator {

namespace {

// Lower-case hex of the given length, used for the session id, the "t" cookie and tickets.
std::string randomHex(std::size_t length) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < length; ++i)
        out += kHex[random() % 16];
    return out;
}

// The session cookie's value in a Cookie header, if it carries one.
std::string cookieValue(const std::string &header, const std::string &name) {
    // Splits on ';', drops leading spaces and returns the first pair whose name matches exactly.
    // An empty header or no match gives "".
    std::istringstream pairs(header);
    std::string pair;
    while (std::getline(pairs, pair, ';')) {
        const auto start = pair.find_first_not_of(' ');
        if (start == std::string::npos)
            continue;
        pair = pair.substr(start);
        if (pair.starts_with(name + "="))
            return pair.substr(name.size() + 1);
    }
    return {};
}

RecordedRequest record(const httplib::Request &req) {
    // The query is the raw text after the first '?' of the target, kept as sent rather than
    // decoded. Headers go into the case-insensitive map.
    RecordedRequest seen{req.method, req.path, {}, req.body, {}};
    if (const auto mark = req.target.find('?'); mark != std::string::npos)
        seen.query = req.target.substr(mark + 1);
    for (const auto &[name, value] : req.headers)
        seen.headers.emplace(name, value);
    return seen;
}

const char *const kPng =
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4"
    "\x89\0\0\0\rIDATx\x9c"
    "c\xf8\xcf\xc0\xf0\x1f\0\x05\0\x01\xff\x89\x99=\x1d\0\0"
    "\0\0IEND\xae"
    "B`\x82";
// The length is kept apart from the literal because the bytes contain NULs, where a length taken
// from the C string would stop.
constexpr std::size_t kPngSize = 70;

// Letters of both cases and digits: the token's letter case must survive.
std::string randomToken(std::size_t length) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char kChars[] =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string out;
    for (std::size_t i = 0; i < length; ++i)
        out += kChars[random() % (sizeof kChars - 1)];
    return out;
}

} // namespace

bool CaseInsensitiveLess::operator()(const std::string &a, const std::string &b) const {
    // Uses httplib's case-insensitive comparison, so a lookup of "cookie" finds a recorded
    // "Cookie".
    return httplib::detail::ci()(a, b);
}

std::string RecordedRequest::header(const std::string &name) const {
    auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

bool RecordedRequest::has(const std::string &name) const {
    return headers.contains(name);
}

std::string RecordedRequest::param(const std::string &name) const {
    httplib::Params params;
    // Query parameters are parsed first. A form-encoded body adds its own to the same multimap.
    httplib::detail::parse_query_text(query, params);
    if (header("Content-Type").starts_with("application/x-www-form-urlencoded"))
        httplib::detail::parse_query_text(body, params);
    auto found = params.find(name);
    return found == params.end() ? std::string() : found->second;
}

PlatformEmulator::PlatformEmulator(const std::string &host, int port)
    : host_(host), server_(std::make_unique<httplib::Server>()) {
    // The session stays fixed for the object's life: cookie2 carries sessionId_, _tb_token_
    // carries the token, and session_.cookie joins all four as "t=…; cookie2=…; _tb_token_=…;
    // v=0".
    sessionId_ = randomHex(32);
    session_.token = randomToken(13);
    session_.cookies = {{"t", randomHex(32), false},
                        {"cookie2", sessionId_, true},
                        {"_tb_token_", session_.token, false},
                        {"v", "0", false}};
    for (const auto &cookie : session_.cookies)
        session_.cookie += (session_.cookie.empty() ? "" : "; ") + cookie.name + "=" + cookie.value;
    // Every route is registered before listening_ starts serving.
    routes();
    listening_.emplace(*server_, host_, port);
}

PlatformEmulator::~PlatformEmulator() {
    listening_.reset();
}

std::string PlatformEmulator::origin() const {
    return "http://" + host_ + ":" + std::to_string(listening_->port());
}

void PlatformEmulator::setSwitches(const Switches &switches) {
    std::lock_guard lock(mutex_);
    switches_ = switches;
}

Switches PlatformEmulator::switches() const {
    std::lock_guard lock(mutex_);
    return switches_;
}

std::vector<RecordedRequest> PlatformEmulator::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<RecordedRequest> PlatformEmulator::requestsTo(const std::string &path) const {
    std::vector<RecordedRequest> out;
    // requests() copies the record under the lock, so the filtering needs no lock and can move
    // entries out of the copy.
    for (auto &seen : requests())
        if (seen.path == path)
            out.push_back(std::move(seen));
    return out;
}

void PlatformEmulator::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

void PlatformEmulator::get(const std::string &path, Handler handler) {
    server_->Get(path, [this, handler](const httplib::Request &req, httplib::Response &res) {
        if (admit(req, res))
            (this->*handler)(req, res);
    });
}

void PlatformEmulator::post(const std::string &path, Handler handler) {
    server_->Post(path, [this, handler](const httplib::Request &req, httplib::Response &res) {
        if (admit(req, res))
            (this->*handler)(req, res);
    });
}

bool PlatformEmulator::signedIn(const httplib::Request &req) const {
    // Reads switches_ without locking, so it is called only from admit while mutex_ is held. In
    // anonymous mode a request without cookie2 counts as signed in; otherwise cookie2 must equal
    // sessionId_.
    const std::string cookie = req.get_header_value("Cookie");
    if (switches_.anonymousIsSession && cookieValue(cookie, "cookie2").empty())
        return true;
    return cookieValue(cookie, "cookie2") == sessionId_;
}

bool PlatformEmulator::admit(const httplib::Request &req, httplib::Response &res) {
    Switches now;
    bool signedIn = false;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(record(req));
        now = switches_;
        signedIn = this->signedIn(req);
    }
    // An empty delayPath is found at position 0 of every path, so it delays every request.
    if (now.delayMs > 0 && req.path.find(now.delayPath) != std::string::npos)
        std::this_thread::sleep_for(std::chrono::milliseconds(now.delayMs));
    // The full URL of this request, encoded as one query value, so the sign-in or limit page can
    // point back to it.
    const std::string back = httplib::detail::encode_query_param(origin() + req.target);
    // The first check that applies answers. For example, with both denied and rateLimited on, the
    // client goes to /deny.html.
    if (now.redirectLoop) {
        res.set_redirect(origin() + "/loop/1");
    } else if (now.denied) {
        res.set_redirect(origin() + "/deny.html");
    } else if (now.rateLimited) {
        res.set_redirect(origin() + "/limit_status.htm?redirect=" + back);
    } else if (now.signedOut || !signedIn) {
        res.set_redirect(origin() + "/member/login.htm?redirectURL=" + back);
    } else if (req.get_param_value("_tb_token_") != session_.token &&
               !(now.anonymousIsSession && req.get_param_value("_tb_token_").empty())) {
        reply(res, refusal("令牌无效，请重新登录", "_tb_token_"));
    } else if (req.method == "POST" && now.failFormPosts) {
        res.status = 500;
        res.set_content("<html><body>系统繁忙</body></html>", "text/html;charset=UTF-8");
    } else {
        // Only this branch lets the endpoint handler run; each other branch has already filled the
        // response.
        return true;
    }
    return false;
}

void PlatformEmulator::reply(httplib::Response &res, const Json &body) const {
    // Compact output, with invalid UTF-8 replaced so that dump does not throw.
    res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    "application/json;charset=UTF-8");
}

void PlatformEmulator::remember(const httplib::Request &req) {
    std::lock_guard lock(mutex_);
    requests_.push_back(record(req));
}

std::string PlatformEmulator::issueTicket() {
    std::lock_guard lock(mutex_);
    // Each ticket is 24 hex characters and stays in tickets_.
    tickets_.push_back(randomHex(24));
    return tickets_.back();
}

void PlatformEmulator::landingRoutes() {
    // These pages bypass admit, so they answer even while a switch is on; otherwise the redirect
    // to /deny.html would itself be redirected to /deny.html.
    const auto page = [this](const char *title) {
        return [this, title](const httplib::Request &req, httplib::Response &res) {
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(record(req));
            }
            res.set_content(
                std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + title +
                    "</title></head><body><h1>" + title + "</h1></body></html>",
                "text/html;charset=UTF-8");
        };
    };
    homeRoutes();
    server_->Get("/member/login.htm", page("登录"));
    server_->Get("/deny.html", page("访问被拒绝"));
    server_->Get("/limit_status.htm", page("访问受限"));
    server_->Get(R"(/loop/(\d+))", [this](const httplib::Request &req, httplib::Response &res) {
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(record(req));
        }
        // Each step redirects to the next number, e.g. /loop/1 to /loop/2, so a client that
        // follows redirects never reaches an end.
        res.set_redirect(origin() + "/loop/" + std::to_string(std::stoll(req.matches[1]) + 1));
    });
    server_->Get(R"(/images/.+)", [this](const httplib::Request &req, httplib::Response &res) {
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(record(req));
        }
        res.set_content(std::string(kPng, kPngSize), "image/png");
    });
}

void PlatformEmulator::controlRoutes() {
    server_->Get("/_emulator/session", [this](const httplib::Request &, httplib::Response &res) {
        // Not passed through admit, so no switch blocks tests from reading the cookie string and
        // the token.
        reply(res, Json{{"cookie", session_.cookie}, {"token", session_.token}});
    });
    server_->Get("/_emulator/switches",
                 [this](const httplib::Request &req, httplib::Response &res) {
                     std::lock_guard lock(mutex_);
                     // A flag changes only when its parameter is present: "1" turns it on, and any
                     // other value turns it off.
                     const auto flag = [&req](const char *name, bool &value) {
                         if (req.has_param(name))
                             value = req.get_param_value(name) == "1";
                     };
                     flag("signedOut", switches_.signedOut);
                     flag("denied", switches_.denied);
                     flag("rateLimited", switches_.rateLimited);
                     flag("failFormPosts", switches_.failFormPosts);
                     flag("redirectLoop", switches_.redirectLoop);
                     flag("staleTokenCookie", switches_.staleTokenCookie);
                     if (req.has_param("delayMs"))
                         switches_.delayMs = std::stoi(req.get_param_value("delayMs"));
                     // Lets pages served from another origin read the answer.
                     res.set_header("Access-Control-Allow-Origin", "*");
                     reply(res, Json{{"signedOut", switches_.signedOut},
                                     {"denied", switches_.denied},
                                     {"rateLimited", switches_.rateLimited},
                                     {"failFormPosts", switches_.failFormPosts},
                                     {"redirectLoop", switches_.redirectLoop},
                                     {"delayMs", switches_.delayMs}});
                 });
    // Lists the recorded requests with method, path, raw query, Cookie and User-Agent only.
    // Reading the list does not add to it.
    server_->Get("/_emulator/requests", [this](const httplib::Request &, httplib::Response &res) {
        Json list = Json::array();
        for (const auto &seen : requests())
            list.push_back({{"method", seen.method},
                            {"path", seen.path},
                            {"query", seen.query},
                            {"cookie", seen.header("Cookie")},
                            {"userAgent", seen.header("User-Agent")}});
        res.set_header("Access-Control-Allow-Origin", "*");
        res.set_content(list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                        "application/json;charset=UTF-8");
    });
}

} // namespace vorlane::emulator
