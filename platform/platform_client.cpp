#include "platform/platform_client.hpp"

#include "platform/form_encoding.hpp"
#include "platform/json_reading.hpp"
#include "platform/loop_wait.hpp"
#include "platform/outcome_code.hpp"
#include "platform/text_codec.hpp"

namespace vorlane {

namespace {

HttpOutcome exchangeWhileLoopTurns(const HttpRequest &request) {
    HttpOutcome outcome;
    waitWhileLoopTurns([&request, &outcome] { outcome = performExchange(request); });
    return outcome;
}

} // namespace

HttpResponse PlatformClient::run(const HttpRequest &request) const {
    HttpOutcome outcome = exchangeWhileLoopTurns(request);
    if (auto *failure = std::get_if<HttpFailure>(&outcome))
        throw ExchangeError(failure->reason);
    return std::get<HttpResponse>(std::move(outcome));
}

std::string PlatformClient::httpGet(const std::string &url) const {
    const HttpResponse response = run({url, userAgent_, login_.cookie, {}, {}, true});
    std::string body = decodeToUtf8(response.body, charsetOf(response.contentType));
    if (isJsonReply(body))
        return body;
    return outcomeCode(pathAndQuery(response.lastUrl));
}

std::string PlatformClient::httpPost(const std::string &url, const std::string &data) const {
    const HttpResponse response = run({url, userAgent_, login_.cookie, utf8ToGbk(data), {}, true});
    return gbkToUtf8(response.body);
}

std::string PlatformClient::formPost(const std::string &url,
                                     const std::vector<std::string> &fields) const {
    const HttpResponse response = run({url, kFormPostAgent, login_.cookie, formEncode(fields),
                                       "application/x-www-form-urlencoded", false});
    return decodeToUtf8(response.body, charsetOf(response.contentType));
}

std::optional<std::string> PlatformClient::download(const std::string &url) const {
    HttpOutcome outcome = exchangeWhileLoopTurns({url, userAgent_, {}, {}, {}, true});
    // A chain of redirects that ran out is no image either.
    auto *response = std::get_if<HttpResponse>(&outcome);
    if (response && response->status / 100 == 2)
        return std::move(response->body);
    return std::nullopt;
}

} // namespace vorlane
