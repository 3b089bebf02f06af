/*
 * Helpers for tests of an installed copy of the program: a loopback port that refuses connections,
 * and an app tree built from the test binaries with a filled-in start page.
 */
#include "tests/support/installed_program.hpp"

#include "base/unique_fd.hpp"
#include "tests/support/child_process.hpp"

#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>

namespace vorlane::test {

namespace fs = std::filesystem;

int closedLoopbackPort(unsigned address) {
    // Bound and released: free now, and nobody listens there.
    const UniqueFd fd(socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(address);
    // Port 0 lets the kernel pick a free port, and getsockname reads which one it chose. Returns 0
    // when binding fails. The socket closes on return, leaving the port unused.
    if (bind(fd.get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
        return 0;
    socklen_t len = sizeof addr;
    getsockname(fd.get(), reinterpret_cast<sockaddr *>(&addr), &len);
    return ntohs(addr.sin_port);
}

std::string installWithStartPage(const fs::path &root, const std::string &startPageTemplate,
                                 const std::string &server) {
    const fs::path app = root / "app";
    fs::create_directories(app / "skin" / "top");
    fs::copy_file(binDir() + "/Vorlane", app / "Vorlane");
    // webext is linked rather than copied, so the tree uses the build's own folder.
    fs::create_directory_symlink(binDir() + "/webext", app / "webext");
    std::stringstream page;
    page << std::ifstream(startPageTemplate).rdbuf();
    std::string text = page.str();
    if (const auto at = text.find("{{SERVER}}"); at != std::string::npos)
        text.replace(at, 10, server);
    std::ofstream(app / "skin" / "top" / "index.html") << text;
    return (app / "Vorlane").string();
}

} // namespace vorlane::test
