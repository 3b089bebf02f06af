#pragma once
#include "tools/platform_emulator/listening_thread.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace vorlane::emulator {

// The maker's site: the files of a folder, read-only, with the site's login
// path (index.php/vorlane/login) serving login.html.
class SiteServer {
public:
    SiteServer(const std::string &host, std::filesystem::path folder);
    ~SiteServer();
    SiteServer(const SiteServer &) = delete;
    SiteServer &operator=(const SiteServer &) = delete;

    std::string origin() const;

private:
    std::string host_;
    std::filesystem::path folder_;
    std::unique_ptr<httplib::Server> server_;
    std::unique_ptr<ListeningThread> listening_;
};

} // namespace vorlane::emulator
