/*
 * Answers one site-page request from a folder. One fixed path maps to login.html. Paths containing
 * ".." or naming no regular file get a bodiless 404. Anything found is sent as raw bytes, typed as
 * JavaScript for ".js" and as HTML otherwise.
 */
#include "tools/platform_emulator/site_files.hpp"

#include <fstream>
#include <httplib.h>
#include <sstream>

namespace vorlane::emulator {

void serveSiteFile(const std::filesystem::path &folder, std::string path, httplib::Response &res) {
    if (path == "index.php/vorlane/login")
        path = "login.html";
    const auto file = folder / path;
    if (path.find("..") != std::string::npos || !std::filesystem::is_regular_file(file)) {
        res.status = 404;
        return;
    }
    std::stringstream body;
    body << std::ifstream(file, std::ios::binary).rdbuf();
    res.set_content(body.str(),
                    file.extension() == ".js" ? "text/javascript" : "text/html; charset=utf-8");
}

} // namespace vorlane::emulator
