#pragma once
#include <optional>
#include <string>
#include <variant>

namespace vorlane {

// One HTTP exchange, described completely before it starts so that it can
// run away from the user-interface thread.
struct HttpRequest {
    std::string url;
    std::string userAgent;
    std::optional<std::string> cookie;      // the "Cookie: " line; none when empty
    std::optional<std::string> body;        // a POST when present
    std::optional<std::string> contentType; // none: no Content-Type line at all
    bool followRedirects = true;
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

// Redirects followed by this loop, not by the library.
inline constexpr int kMaxRedirects = 14;

// Runs the exchange to its end with a handle of its own (no cookies or
// connections outlive it). Redirects, when followed, go at most 14 deep; a
// 15th redirect answer ends the exchange with an empty body. Failures: no
// connection, a broken one, a final answer outside 2xx, a redirect when not
// following, a scheme other than http and https.
HttpOutcome performExchange(const HttpRequest &request);

} // namespace vorlane
