/*
 * Runs an httplib server on its own thread, bound to any free port on host_, whose handlers share
 * one mutex and condition variable with the test thread. Pages post results and join barriers, and
 * the test waits on changed_ in waitResult. evalInPage queues scripts that a page long-polls from
 * /script and answers through /result/eval-N. Fixed texts from serveText take precedence over
 * files in folder_. The destructor sets stopping_ before stopping the server, so a waiting /script
 * poll returns at once.
 */
#include "tests/support/page_server.hpp"

#include <fstream>
#include <httplib.h>
#include <sstream>

namespace vorlane::test {

PageServer::PageServer(const std::string &host, std::filesystem::path folder, Mailbox *mailbox)
    : host_(host), folder_(std::move(folder)), mailbox_(mailbox),
      server_(std::make_unique<httplib::Server>()) {
    routes();
    // Binding before listening makes port_ known before the constructor returns; the loop below
    // waits until the listener thread is actually serving.
    port_ = server_->bind_to_any_port(host_);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

PageServer::~PageServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    server_->stop();
    thread_.join();
}

std::string PageServer::origin() const {
    return "http://" + host_ + ":" + std::to_string(port_);
}

void PageServer::routes() {
    server_->set_logger([this](const httplib::Request &req, const httplib::Response &) {
        std::lock_guard lock(mutex_);
        auto &seen = headers_[req.path];
        // Only the first request's headers are kept for each path.
        if (seen.empty())
            for (auto &[name, value] : req.headers)
                seen.emplace(name, value);
    });
    server_->Post(
        R"(/result/([\w.-]+))", [this](const httplib::Request &req, httplib::Response &res) {
            {
                std::lock_guard lock(mutex_);
                // Parsing does not throw: invalid JSON is stored as a discarded value instead of
                // failing the request.
                results_[req.matches[1]] = nlohmann::json::parse(req.body, nullptr, false);
            }
            changed_.notify_all();
            res.set_content("ok", "text/plain");
        });
    server_->Get("/mailbox", [this](const httplib::Request &, httplib::Response &res) {
        nlohmann::json box;
        if (mailbox_)
            box = {{"mainWnd", mailbox_->mainWnd()},
                   {"peerWnd", mailbox_->peerWnd()},
                   {"argText", mailbox_->readTextUtf8(Slot::ArgText)},
                   {"retText", mailbox_->readTextUtf8(Slot::RetText)},
                   {"numValue", mailbox_->numValue()}};
        res.set_content(box.dump(), "application/json");
    });
    server_->Get("/set-mainwnd", [this](const httplib::Request &req, httplib::Response &res) {
        if (mailbox_)
            mailbox_->setMainWnd(static_cast<uint32_t>(std::stoul(req.get_param_value("value"))));
        res.set_content("ok", "text/plain");
    });
    server_->Get("/barrier", [this](const httplib::Request &req, httplib::Response &res) {
        const std::string name = req.get_param_value("name");
        const int parties = std::stoi(req.get_param_value("parties"));
        std::unique_lock lock(mutex_);
        ++barriers_[name];
        changed_.notify_all();
        // wait_for releases the mutex while it waits, so other arrivals can count, and each
        // arrival notifies. With parties=3 the third GET wakes the first two and all three answer
        // "go"; otherwise the answer is "timeout" after 20 s.
        const bool met = changed_.wait_for(lock, std::chrono::seconds(20),
                                           [&] { return barriers_[name] >= parties; });
        res.set_content(met ? "go" : "timeout", "text/plain");
    });
    server_->Get("/script", [this](const httplib::Request &, httplib::Response &res) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10),
                          [&] { return stopping_ || !scripts_.empty(); });
        if (scripts_.empty()) {
            res.status = 204;
            return;
        }
        auto [id, body] = scripts_.front();
        scripts_.pop_front();
        res.set_content(nlohmann::json({{"id", id}, {"body", body}}).dump(), "application/json");
    });
    server_->Get(R"(/(.*))", [this](const httplib::Request &req, httplib::Response &res) {
        std::string path = req.matches[1];
        {
            std::lock_guard lock(mutex_);
            // Keyed by the full request path, leading slash included.
            if (auto text = texts_.find(req.path); text != texts_.end())
                return res.set_content(text->second,
                                       req.path.ends_with(".html") ||
                                               text->second.starts_with("<!DOCTYPE html")
                                           ? "text/html; charset=utf-8"
                                           : "text/plain");
        }
        if (path == "index.php/vorlane/login")
            path = "login.html";
        const auto file = folder_ / path;
        // Any ".." in the path is refused, so requests stay inside folder_.
        if (path.find("..") != std::string::npos || !std::filesystem::is_regular_file(file)) {
            res.status = 404;
            return;
        }
        std::stringstream body;
        body << std::ifstream(file, std::ios::binary).rdbuf();
        res.set_content(body.str(),
                        file.extension() == ".js" ? "text/javascript" : "text/html; charset=utf-8");
    });
}

nlohmann::json PageServer::waitResult(const std::string &name, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Null when the name did not arrive in time. A result stays stored, so a later wait for the
    // same name returns it at once.
    changed_.wait_for(lock, timeout, [&] { return results_.contains(name); });
    auto found = results_.find(name);
    return found == results_.end() ? nlohmann::json() : found->second;
}

nlohmann::json PageServer::evalInPage(const std::string &body, std::chrono::milliseconds timeout) {
    int id;
    {
        std::lock_guard lock(mutex_);
        id = nextScript_++;
        scripts_.emplace_back(id, body);
    }
    changed_.notify_all();
    auto answer = waitResult("eval-" + std::to_string(id), timeout);
    // The page's report wraps the returned value in "value".
    return answer.is_null() ? answer : answer["value"];
}

void PageServer::serveText(const std::string &path, const std::string &text) {
    std::lock_guard lock(mutex_);
    texts_[path] = text;
}

std::map<std::string, std::string> PageServer::requestHeaders(const std::string &path) {
    std::lock_guard lock(mutex_);
    // operator[] gives an empty map for a path that has not been requested yet.
    return headers_[path];
}

} // namespace vorlane::test
