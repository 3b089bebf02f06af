#pragma once
#include "platform/http_exchange.hpp"
#include "shell/login_state.hpp"

#include "base/expected.hpp"

#include <string>
#include <vector>

namespace vorlane {

// A reply's text, or why the exchange failed.
using ExchangeReply = Expected<std::string, HttpFailure>;

// The three kinds of exchange with the platform, each carrying the login
// cookie as it was when the client was made. Each blocks the calling thread
// until its exchange ends: commands run them on worker threads.
class PlatformClient {
public:
    PlatformClient(LoginState login, std::string userAgent, ExchangeLimits limits = {},
                   ExchangeCancel *cancel = nullptr)
        : login_(std::move(login)), userAgent_(std::move(userAgent)), limits_(limits),
          cancel_(cancel) {}

    // GET: the JSON body, or the outcome code of the address last requested,
    // or "".
    ExchangeReply httpGet(const std::string &url) const;
    // POST of the text as GBK, no content type; the reply read as GBK.
    ExchangeReply httpPost(const std::string &url, const std::string &data) const;
    // Form post with the form component's own agent, no redirects followed;
    // the reply decoded by its declared charset.
    ExchangeReply formPost(const std::string &url, const std::vector<std::string> &fields) const;
    // The bytes at the address (at most a picture's limit), without the
    // login cookie; empty on failure.
    std::optional<std::string> download(const std::string &url) const;

    const LoginState &login() const { return login_; }

private:
    HttpRequest request(std::string url, std::string agent, std::optional<std::string> cookie,
                        std::optional<std::string> body = {}) const;
    Expected<HttpResponse, HttpFailure> run(const HttpRequest &request) const;

    LoginState login_;
    std::string userAgent_;
    ExchangeLimits limits_;
    ExchangeCancel *cancel_;
};

inline constexpr const char *kFormPostAgent = "Mozilla/3.0 (compatible; Indy Library)";

} // namespace vorlane
