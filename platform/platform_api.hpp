#pragma once
#include "platform/platform_client.hpp"

#include <string>
#include <string_view>

namespace vorlane {

// The publisher API as the operations see it: the exchanges and the host
// that every request path is on.
struct PlatformApi {
    PlatformClient client;
    std::string host; // scheme, host and port, no trailing slash

    PlatformApi(PlatformClient c, std::string apiUrl)
        : client(std::move(c)), host(std::move(apiUrl)) {
        while (host.ends_with('/'))
            host.pop_back();
    }

    std::string url(std::string_view path) const { return host + std::string(path); }
    const std::string &token() const { return client.login().token; }
};

} // namespace vorlane
