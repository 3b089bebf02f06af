#pragma once
#include "channel/mailbox.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace vorlane::test {

// A loopback web server for test pages. Serves files from a folder (the
// maker's login path maps to login.html), collects what pages report, and
// lets page script look at the mailbox with a synchronous request:
//   POST /result/NAME          body: JSON          -> waitResult(NAME)
//   GET  /mailbox                                  -> mailbox fields as JSON
//   GET  /set-mainwnd?value=N                      -> writes mainWnd
//   GET  /barrier?name=X&parties=N                 -> returns when N arrived
//   GET  /script                                   -> the next script for
//        a page that lets the test drive it (harness.js drive()); the page
//        posts its value to /result/eval-N
class PageServer {
public:
    PageServer(const std::string &host, std::filesystem::path folder, Mailbox *mailbox = nullptr);
    ~PageServer();
    PageServer(const PageServer &) = delete;
    PageServer &operator=(const PageServer &) = delete;

    std::string origin() const;
    // The reported JSON, or null when nothing came in time.
    nlohmann::json waitResult(const std::string &name,
                              std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Runs script in the driven page (an async function body: may await) and
    // gives what it returned, or null when no answer came in time.
    nlohmann::json evalInPage(const std::string &body,
                              std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Serves a fixed text at a path, in place of a file: as HTML when the
    // path ends in ".html" or the text starts with "<!DOCTYPE html".
    void serveText(const std::string &path, const std::string &text);
    // Request headers of the first request for that path.
    std::map<std::string, std::string> requestHeaders(const std::string &path);

private:
    void routes();

    std::string host_;
    int port_ = 0;
    std::filesystem::path folder_;
    Mailbox *mailbox_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, nlohmann::json> results_;
    std::map<std::string, int> barriers_;
    std::map<std::string, std::map<std::string, std::string>> headers_;
    std::deque<std::pair<int, std::string>> scripts_;
    std::map<std::string, std::string> texts_;
    int nextScript_ = 1;
    bool stopping_ = false;
};

} // namespace vorlane::test
