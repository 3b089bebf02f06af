#pragma once
#include "platform/deal_hosts.hpp"

#include "channel/command_dispatcher.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorlane {

// One page's request to follow its short links: the page's own number for
// it and the links, in the order their answers are wanted.
struct ResolveRequest {
    int64_t request = 0;
    std::vector<std::string> links;
};

inline constexpr std::size_t kMaxResolveText = 64u << 10;
inline constexpr std::size_t kMaxResolveLinks = 200;
inline constexpr std::size_t kMaxLinkBytes = 2048;

// The argument of `resolve`: {"request": 1.., "links": ["…", …]} within the
// caps above; otherwise why not, in words for the page.
std::variant<ResolveRequest, std::string> readResolveRequest(std::string_view text);
// The argument of `cancel`: {"request": 1..}.
std::variant<int64_t, std::string> readCancelRequest(std::string_view text);

struct DealCommandSettings {
    DealHosts hosts;
    std::vector<std::string> extraHosts; // what the page is told to look for besides the real hosts
    std::string userAgent;
    // A runner of scripts in the given page, bound to what it shows now.
    std::function<std::function<void(const std::string &)>(uint32_t)> scriptRunnerFor;
};

// The deal commands of the bundle's pages. `resolve` answers at once and
// follows the links on worker threads, a few at a time; each answer goes to
// the asking page alone, through its function vorlaneDealResolved(answer):
//   {"request":n,"index":i,"itemId":"…","hops":h} or {"request":n,"index":i,"reason":"…"}
// and, last, {"request":n,"done":true,"cancelled":bool}.
void addDealHandlers(CommandDispatcher &dispatcher, DealCommandSettings settings);

} // namespace vorlane
