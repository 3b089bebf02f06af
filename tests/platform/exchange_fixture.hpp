#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace vorlane::test {

// A loopback server with the answers an HTTP client must cope with:
//   /r/K/TAIL       K redirects, then /TAIL     (GET and POST)
//   /json/...       "{}"            /space-json/...  " {}"
//   /array/...      "[]"            /empty/...       nothing
//   /html/...       an HTML page    /status/N        that status
//   /charset/NAME   {"t":"中文 é"} encoded in NAME, declared as NAME ("-": none)
//   /gbk-reply      GBK text declared as UTF-8
//   /echo           the request as JSON (method, ua, cookie, accept,
//                   contentType, each "-" when absent; body in hex)
//   /slow           "{}" after 300 ms
class ExchangeFixture {
public:
    explicit ExchangeFixture(const std::string &host = "127.0.0.1");
    ~ExchangeFixture();
    ExchangeFixture(const ExchangeFixture &) = delete;
    ExchangeFixture &operator=(const ExchangeFixture &) = delete;

    std::string origin() const { return "http://" + host_ + ":" + std::to_string(port_); }
    int port() const { return port_; }
    int requests() const { return requests_.load(); }

private:
    std::string host_;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
};

// A bare listener that keeps the head of every request as it arrived (the
// server above drops header lines without a value) and answers "{}".
class RawCapture {
public:
    RawCapture();
    ~RawCapture();
    RawCapture(const RawCapture &) = delete;
    RawCapture &operator=(const RawCapture &) = delete;

    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The request heads received so far, in order.
    std::vector<std::string> heads();

private:
    void serve();

    int listenFd_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<std::string> heads_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace vorlane::test
