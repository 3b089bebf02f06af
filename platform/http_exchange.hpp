#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace vorlane {

class ExchangeCancel;

// How long an exchange may take and how much it may bring back. A host that
// stalls, or sends more, ends the exchange as a failure.
struct ExchangeLimits {
    std::chrono::milliseconds connect{15'000};
    std::chrono::milliseconds total{60'000}; // all redirects together
    std::size_t maxBody = 32u << 20;
};

inline constexpr std::size_t kMaxTextReply = 32u << 20;
inline constexpr std::size_t kMaxPicture = 20u << 20;

// One HTTP exchange, described completely before it starts so that it can
// run away from the user-interface thread.
// Redirects followed by this loop, not by the library.
inline constexpr int kMaxRedirects = 14;

struct HttpRequest {
    std::string url;
    std::string userAgent;
    std::optional<std::string> cookie;      // the "Cookie: " line; none when empty
    std::optional<std::string> body;        // a POST when present
    std::optional<std::string> contentType; // none: no Content-Type line at all
    bool followRedirects = true;
    int maxRedirects = kMaxRedirects;
    // Asked before each redirect is followed (absolute address); a refused
    // hop ends the exchange as a failure. None: every http(s) hop is taken.
    std::function<bool(const std::string &url)> allowRedirect;
    ExchangeLimits limits;
    ExchangeCancel *cancel = nullptr; // none: runs to its end or its time-out
};

struct HttpResponse {
    long status = 0;
    std::string body;        // raw bytes
    std::string contentType; // as the final answer declared it
    std::string lastUrl;     // the address last requested
    int redirects = 0;
};

struct HttpFailure {
    std::string reason;
};

using HttpOutcome = std::variant<HttpResponse, HttpFailure>;

// Runs the exchange to its end with a handle of its own (no cookies or
// connections outlive it). Redirects, when followed, go at most maxRedirects
// deep (14 by default); one more redirect answer ends the exchange with an
// empty body and that redirect's status. The cookie goes
// only to the scheme, host and port of the address requested, never to a
// redirect that leaves them. Failures: no connection, a broken one, a final
// answer outside 2xx, a redirect when not following, a scheme other than http
// and https, a time-out, a body over the limit, a cancel.
HttpOutcome performExchange(const HttpRequest &request);

} // namespace vorlane
