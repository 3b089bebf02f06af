/*
 * Runs loopback servers for the HTTP client tests. ExchangeFixture registers cpp-httplib routes
 * for redirect chains, odd bodies, statuses, charsets, an echo and a slow reply. It binds a free
 * port on the given host, listens on its own thread and counts every request atomically before
 * routing. RawCapture is a bare socket listener on 127.0.0.1. It polls in 50 ms steps so that its
 * destructor can stop it, keeps each request head under a mutex and answers a fixed "{}" on a
 * connection it then closes.
 */
#include "tests/platform/exchange_fixture.hpp"
#include "tests/support/eventually.hpp"

#include <arpa/inet.h>
#include <chrono>
#include <httplib.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace vorlane::test {

namespace {

// Uppercase hex, two characters per byte, high nibble first (byte 0x0A gives "0A"), so the echoed
// body compares as plain text whatever bytes were sent.
std::string hex(const std::string &bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    return out;
}

std::string headerOrDash(const httplib::Request &req, const char *name) {
    return req.has_header(name) ? req.get_header_value(name) : "-";
}

// /r/K/TAIL redirects to /r/K-1/TAIL, and at K = 0 to /TAIL. So /r/2/x takes four requests: /r/2,
// /r/1, /r/0 and /x itself.
void redirect(const httplib::Request &req, httplib::Response &res) {
    const int left = std::stoi(req.matches[1]);
    const std::string tail = req.matches[2];
    res.set_redirect(left > 0 ? "/r/" + std::to_string(left - 1) + "/" + tail : "/" + tail);
}

// The test text in each charset the tests name.
std::string encodedSample(const std::string &charset) {
    // GBK and gb2312 share one byte sample. Any other name, "-" and unknown charsets included,
    // gets the UTF-8 text.
    if (charset == "GBK" || charset == "gb2312")
        return "{\"t\":\"\xD6\xD0\xCE\xC4 e\"}";
    if (charset == "ISO-8859-1")
        return "{\"t\":\"?? \xE9\"}";
    return "{\"t\":\"中文 é\"}";
}

} // namespace

ExchangeFixture::ExchangeFixture(const std::string &host)
    : host_(host), server_(std::make_unique<httplib::Server>()) {
    auto &s = *server_;
    // Counted before the answer goes out, so a client never sees it first.
    s.set_pre_routing_handler([this](const httplib::Request &, httplib::Response &) {
        ++requests_;
        // Unhandled lets routing go on to the real handler; the hook only counts.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // GET and POST share the chain, so both kinds of exchange can be tested for redirects.
    s.Get(R"(/r/(\d+)/(.*))", redirect);
    s.Post(R"(/r/(\d+)/(.*))", redirect);
    s.Get(R"(/json/.*)",
          [](const auto &, auto &res) { res.set_content("{}", "application/json"); });
    s.Post(R"(/json/.*)",
           [](const auto &, auto &res) { res.set_content("{}", "application/json"); });
    // Valid JSON after a leading space, declared as text/plain, to test how strictly a client
    // recognises JSON.
    s.Get(R"(/space-json/.*)",
          [](const auto &, auto &res) { res.set_content(" {}", "text/plain"); });
    s.Get(R"(/array/.*)",
          [](const auto &, auto &res) { res.set_content("[]", "application/json"); });
    s.Get(R"(/empty/.*)", [](const auto &, auto &res) { res.set_content("", "text/html"); });
    s.Get(R"(/html/.*)", [](const auto &, auto &res) {
        res.set_content("<html><body>page</body></html>", "text/html");
    });
    // Answers with the status N but a JSON body, so a client must go by the status and not the
    // body.
    s.Get(R"(/status/(\d+))", [](const httplib::Request &req, httplib::Response &res) {
        res.status = std::stoi(req.matches[1]);
        res.set_content("{\"status\":\"error page\"}", "application/json");
    });
    s.Get(R"(/charset/(.+))", [](const httplib::Request &req, httplib::Response &res) {
        const std::string charset = req.matches[1];
        // With "-", no charset parameter is declared at all.
        res.set_content(encodedSample(charset), charset == "-"
                                                    ? "application/json"
                                                    : "application/json; charset=" + charset);
    });
    // GBK bytes labelled UTF-8, for a client that reads posts as GBK whatever the label says.
    s.Post("/gbk-reply", [](const auto &, auto &res) {
        res.set_content("\xCC\xD4\xB1\xA6\xC1\xAA\xC3\xCB", "text/plain; charset=utf-8");
    });
    // Each header reads "-" when absent. The body is in hex, so the exact bytes sent can be
    // compared.
    const auto echo = [](const httplib::Request &req, httplib::Response &res) {
        const nlohmann::json seen{{"method", req.method},
                                  {"ua", headerOrDash(req, "User-Agent")},
                                  {"cookie", headerOrDash(req, "Cookie")},
                                  {"accept", headerOrDash(req, "Accept")},
                                  {"contentType", headerOrDash(req, "Content-Type")},
                                  {"body", hex(req.body)}};
        res.set_content(seen.dump(), "application/json");
    };
    s.Get("/echo", echo);
    s.Post("/echo", echo);
    s.Get("/slow", [](const auto &, auto &res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        res.set_content("{}", "application/json");
    });
    // bind_to_any_port picks a free port on host_. listen_after_bind then blocks on its own
    // thread, and the constructor waits up to 10 s for is_running, so no test sends before the
    // server listens.
    port_ = s.bind_to_any_port(host_);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    if (!test::eventually([this] { return server_->is_running(); }, std::chrono::seconds(10))) {
        // The constructor is about to throw, so no destructor will run. Stopping and joining here
        // keeps a joinable thread from being destroyed, which would call std::terminate.
        server_->stop();
        thread_.join();
        throw std::runtime_error("the loopback server on " + host_ + " did not start");
    }
}

ExchangeFixture::~ExchangeFixture() {
    // stop makes listen_after_bind return, so the join that follows can finish.
    server_->stop();
    thread_.join();
}

RawCapture::RawCapture() {
    // address{} leaves the port at 0, so the kernel picks one; getsockname then reads back which.
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listenFd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 8) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("cannot listen");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

RawCapture::~RawCapture() {
    // serve checks the flag at least every 50 ms, when its poll times out, so the join waits at
    // most about that long.
    stopping_ = true;
    thread_.join();
    ::close(listenFd_);
}

std::vector<std::string> RawCapture::heads() {
    std::lock_guard lock(mutex_);
    return heads_;
}

void RawCapture::serve() {
    while (!stopping_) {
        pollfd ready{listenFd_, POLLIN, 0};
        if (::poll(&ready, 1, 50) <= 0)
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::string head;
        char buffer[4096];
        // Reads until the blank line that ends the head, or until the peer closes or fails. Any
        // body beyond that is not read.
        while (head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        {
            std::lock_guard lock(mutex_);
            // Keeps the head up to and including the last header's CRLF, dropping the blank line.
            heads_.push_back(head.substr(0, head.find("\r\n\r\n") + 2));
        }
        // Connection: close, with the close after the send, gives each request its own connection.
        // MSG_NOSIGNAL keeps a peer that already hung up from raising SIGPIPE.
        static constexpr char kAnswer[] = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                          "Content-Length: 2\r\nConnection: close\r\n\r\n{}";
        (void)!::send(fd, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
        ::close(fd);
    }
}

} // namespace vorlane::test
