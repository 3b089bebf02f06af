/*
 * Runs an httplib server on a loopback address and a free port, with routes that answer like a
 * broken platform. The constructor registers every route, binds, starts the listener on a thread
 * of its own and then polls up to 500 times, 10 ms apart (about 5 s), until the server runs. Tests
 * build their addresses from origin(). The destructor sets stopping_ before stopping the server,
 * so a request held in /stall ends within about 10 ms, and then joins the thread. Copying is
 * deleted because the listener thread and the /stall handler both use this object's address.
 */
#pragma once
// A loopback host that answers as a hostile or broken platform would:
//   /deep...           {"a":[[[...]]]}, 100,000 arrays deep (~200 KB)
//   /bytes?n=N         a JSON text of N bytes
//   /picture...?n=N    N bytes of picture
//   /slow?ms=N         "{}" after N ms
//   /stall             nothing until the host stops
//   /bad-utf8          {"t":"a<F4 90 80 80>b"}, declared UTF-8
//   /to?s=CODE&u=URL   a redirect with that status to that address
#include <httplib.h>

#include <atomic>
#include <string>
#include <thread>

namespace vorlane::test {

// Opens and closes depth arrays inside one member: depth 3 gives {"a":[[[]]]}. The length is 2 ×
// depth + 6, so 100,000 gives 200,006 bytes.
inline std::string deeplyNested(int depth) {
    return R"({"a":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

class HostileHost {
public:
    explicit HostileHost(const std::string &host = "127.0.0.1") : host_(host) {
        server_.Get(R"(/deep.*)", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(deeplyNested(100'000), "application/json");
        });
        server_.Get("/bytes", [](const httplib::Request &req, httplib::Response &res) {
            // The body is exactly n bytes: '{' followed by spaces. n must be at least 1 so that
            // front() has a character to replace.
            std::string body(std::stoul(req.get_param_value("n")), ' ');
            body.front() = '{';
            res.set_content(std::move(body), "application/json");
        });
        server_.Get(R"(/picture.*)", [](const httplib::Request &req, httplib::Response &res) {
            res.set_content(std::string(std::stoul(req.get_param_value("n")), 'p'), "image/jpeg");
        });
        server_.Get("/slow", [](const httplib::Request &req, httplib::Response &res) {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::stoi(req.get_param_value("ms"))));
            res.set_content("{}", "application/json");
        });
        // Captures this so it can read stopping_. It polls 3000 times at 10 ms, so it holds a
        // request for about 30 s unless the host is being destroyed.
        server_.Get("/stall", [this](const httplib::Request &, httplib::Response &res) {
            for (int i = 0; i < 3000 && !stopping_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("{}", "application/json");
        });
        server_.Get("/bad-utf8", [](const httplib::Request &, httplib::Response &res) {
            // The literal is split so that the hex escape ends before 'b'. Otherwise 'b' would be
            // read as another hex digit of the escape.
            res.set_content("{\"t\":\"a\xF4\x90\x80\x80"
                            "b\"}",
                            "application/json; charset=utf-8");
        });
        // The status and Location come straight from the query, so a test picks both the redirect
        // code (302, 301, 307) and the target. The same handler serves GET and POST.
        const auto redirect = [](const httplib::Request &req, httplib::Response &res) {
            res.status = std::stoi(req.get_param_value("s"));
            res.set_header("Location", req.get_param_value("u"));
        };
        server_.Get("/to", redirect);
        server_.Post("/to", redirect);
        // Binding to any port lets several hosts run at once on the same or different loopback
        // addresses.
        port_ = server_.bind_to_any_port(host_);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 500 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~HostileHost() {
        // Set before stop() so the /stall loop sees it and returns. Then the server can finish and
        // join() does not wait the full 30 s.
        stopping_ = true;
        server_.stop();
        thread_.join();
    }
    HostileHost(const HostileHost &) = delete;
    HostileHost &operator=(const HostileHost &) = delete;

    std::string origin() const { return "http://" + host_ + ":" + std::to_string(port_); }

private:
    std::string host_;
    httplib::Server server_;
    int port_ = 0;
    // Atomic because it is written by the destroying thread and read by the server's handler
    // threads.
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace vorlane::test
