#pragma once
#include <filesystem>
#include <string>

namespace vorlane::test {

// A port on the loopback address (host order) that nothing listens on.
int closedLoopbackPort(unsigned address);

// The program copied into root/app as an installed tree, its start page the
// given template with "{{SERVER}}" replaced by server. Answers the program's
// path.
std::string installWithStartPage(const std::filesystem::path &root,
                                 const std::string &startPageTemplate, const std::string &server);

} // namespace vorlane::test
