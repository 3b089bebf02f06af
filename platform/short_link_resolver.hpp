#pragma once
#include "platform/deal_hosts.hpp"

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <variant>

namespace vorlane {

class ExchangeCancel;

struct ResolveLimits {
    int maxHops = 8;
    std::chrono::milliseconds total{5'000};
    std::size_t maxPage = 256u << 10;
};

struct ResolvedLink {
    std::string itemId;
    std::string finalUrl;
    int hops = 0;
};

struct ResolveFailure {
    std::string reason; // shown to the user, in Chinese
};

using ResolveOutcome = std::variant<ResolvedLink, ResolveFailure>;

// Follows a short or click link to the item it stands for: redirects only
// through the deal hosts, no cookie and no login sent, within the limits; the
// id is read from the final address, else from the landing page's text.
// Blocking: call it away from the user-interface thread.
ResolveOutcome resolveShortLink(const std::string &url, const std::string &userAgent,
                                const DealHosts &hosts, const ResolveLimits &limits = {},
                                ExchangeCancel *cancel = nullptr);

// Resolutions kept for the session: the same link is followed once.
class ShortLinkCache {
public:
    ResolveOutcome resolve(const std::string &url, const std::string &userAgent,
                           const DealHosts &hosts, ExchangeCancel *cancel = nullptr);

private:
    std::mutex mutex_;
    std::map<std::string, ResolvedLink> resolved_;
};

} // namespace vorlane
