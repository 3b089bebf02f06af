#include "tools/platform_emulator/site_server.hpp"
#include "tools/platform_emulator/site_files.hpp"

#include <httplib.h>

namespace vorlane::emulator {

SiteServer::SiteServer(const std::string &host, std::filesystem::path folder)
    : host_(host), folder_(std::move(folder)), server_(std::make_unique<httplib::Server>()) {
    server_->Get(R"(/(.*))", [this](const httplib::Request &req, httplib::Response &res) {
        serveSiteFile(folder_, req.matches[1], res);
    });
    listening_ = std::make_unique<ListeningThread>(*server_, host_, 0);
}

SiteServer::~SiteServer() = default;

std::string SiteServer::origin() const {
    return "http://" + host_ + ":" + std::to_string(listening_->port());
}

} // namespace vorlane::emulator
