/*
 * Serves a folder read-only over HTTP. One GET route maps each request path to a file under the
 * folder, and the site's login path is rewritten to login.html first. A path that contains ".." or
 * does not name a regular file gets 404. The constructor registers the route before it starts the
 * listener, and origin() builds the URL from the host and the port the listener reports.
 */
#include "tools/platform_emulator/site_server.hpp"

#include <fstream>
#include <httplib.h>
#include <sstream>

namespace vorlane::emulator {

SiteServer::SiteServer(const std::string &host, std::filesystem::path folder)
    : host_(host), folder_(std::move(folder)), server_(std::make_unique<httplib::Server>()) {
    server_->Get(R"(/(.*))", [this](const httplib::Request &req, httplib::Response &res) {
        std::string path = req.matches[1];
        if (path == "index.php/vorlane/login")
            path = "login.html";
        const auto file = folder_ / path;
        if (path.find("..") != std::string::npos || !std::filesystem::is_regular_file(file)) {
            res.status = 404;
            return;
        }
        std::stringstream body;
        body << std::ifstream(file, std::ios::binary).rdbuf();
        res.set_content(body.str(),
                        file.extension() == ".js" ? "text/javascript" : "text/html; charset=utf-8");
    });
    listening_ = std::make_unique<ListeningThread>(*server_, host_, 0);
}

SiteServer::~SiteServer() = default;

std::string SiteServer::origin() const {
    return "http://" + host_ + ":" + std::to_string(listening_->port());
}

} // namespace vorlane::emulator
