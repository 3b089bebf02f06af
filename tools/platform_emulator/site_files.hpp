#pragma once
#include <filesystem>
#include <string>

namespace httplib {
struct Response;
}

namespace vorlane::emulator {

// Answers a GET of `path` (relative, as requested) from the site's folder:
// the file when it is a regular file inside the folder, else 404. The maker's
// login path is served by login.html, as the real site routes it.
void serveSiteFile(const std::filesystem::path &folder, std::string path, httplib::Response &res);

} // namespace vorlane::emulator
