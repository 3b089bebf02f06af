/*
 * Builds each platform request from the client's login, agent and limits, runs it through
 * performExchange and turns the answer into reply text, converting between GBK and UTF-8 where
 * each kind of exchange needs it.
 */
#include "platform/platform_client.hpp"

#include "platform/form_encoding.hpp"
#include "platform/json_reading.hpp"
#include "platform/outcome_code.hpp"
#include "platform/text_codec.hpp"

#include <algorithm>

namespace vorlane {

HttpRequest PlatformClient::request(std::string url, std::string agent,
                                    std::optional<std::string> cookie,
                                    std::optional<std::string> body) const {
    HttpRequest r;
    r.url = std::move(url);
    r.userAgent = std::move(agent);
    r.cookie = std::move(cookie);
    r.body = std::move(body);
    r.limits = limits_;
    // Text replies are held to kMaxTextReply, whatever larger limit the client was given.
    r.limits.maxBody = std::min(limits_.maxBody, kMaxTextReply);
    r.cancel = cancel_;
    return r;
}

Expected<HttpResponse, HttpFailure> PlatformClient::run(const HttpRequest &request) const {
    HttpOutcome outcome = performExchange(request);
    if (auto *failure = std::get_if<HttpFailure>(&outcome))
        return std::move(*failure);
    return std::get<HttpResponse>(std::move(outcome));
}

ExchangeReply PlatformClient::httpGet(const std::string &url) const {
    const auto response = run(request(url, userAgent_, login_.cookie));
    if (!response)
        return response.error();
    std::string body = decodeToUtf8(response->body, charsetOf(response->contentType));
    // A body that is not a JSON object, or that nests too deep, yields the outcome code of the
    // final address: a reply ending on ".../login.htm" gives "nck", any other page "".
    if (isJsonReply(body) && nestsWithinLimit(body))
        return body;
    return outcomeCode(pathAndQuery(response->lastUrl));
}

ExchangeReply PlatformClient::httpPost(const std::string &url, const std::string &data) const {
    const auto response = run(request(url, userAgent_, login_.cookie, utf8ToGbk(data)));
    if (!response)
        return response.error();
    return gbkToUtf8(response->body);
}

ExchangeReply PlatformClient::formPost(const std::string &url,
                                       const std::vector<std::string> &fields) const {
    HttpRequest post = request(url, kFormPostAgent, login_.cookie, formEncode(fields));
    post.contentType = "application/x-www-form-urlencoded";
    // A redirect answer to this post is a failure, not a followed hop.
    post.followRedirects = false;
    const auto response = run(post);
    if (!response)
        return response.error();
    return decodeToUtf8(response->body, charsetOf(response->contentType));
}

std::optional<std::string> PlatformClient::download(const std::string &url) const {
    HttpRequest get = request(url, userAgent_, std::nullopt);
    // The lower of the client's limit and kMaxPicture: a 32 MiB client limit still caps a picture
    // at 20 MiB.
    get.limits.maxBody = std::min(limits_.maxBody, kMaxPicture);
    HttpOutcome outcome = performExchange(get);
    // A chain of redirects that ran out is no image either.
    auto *response = std::get_if<HttpResponse>(&outcome);
    if (response && response->status / 100 == 2)
        return std::move(response->body);
    return std::nullopt;
}

} // namespace vorlane
