/*
 * Turns a short or click link into an item id, fetching only when the address alone does not give
 * one. resolveShortLink adds a scheme and refuses hosts outside DealHosts. When the id is already
 * in the address it returns at once with zero hops. Otherwise it runs one HTTP exchange, checking
 * every redirect against the same hosts, then reads the id from the last address or from the page
 * body. failureOf turns exchange failures into user messages, and ShortLinkCache keeps successful
 * results under a mutex, keyed by the link text.
 */
#include "platform/short_link_resolver.hpp"

#include "platform/http_exchange.hpp"

namespace vorlane {

namespace {

std::string withScheme(const std::string &url) {
    return url.find("://") == std::string::npos ? "https://" + url : url;
}

// Reasons not matched here are passed on after a generic prefix, so the user still sees the cause.
ResolveFailure failureOf(const std::string &why) {
    if (why == "timed out" || why == "Timeout was reached")
        return {"短链接解析超时"};
    if (why.starts_with("redirect to a host"))
        return {"短链接跳到了淘宝以外的网站，已停止"};
    if (why == "reply over the size limit")
        return {"短链接的落地页过大，无法读取"};
    if (why == "cancelled")
        return {"已取消"};
    return {"短链接无法打开：" + why};
}

} // namespace

ResolveOutcome resolveShortLink(const std::string &link, const std::string &userAgent,
                                const DealHosts &hosts, const ResolveLimits &limits,
                                ExchangeCancel *cancel) {
    const std::string url = withScheme(link);
    const auto host = dealHostOf(url);
    if (!host || !hosts.isAllowed(*host))
        return ResolveFailure{"不是淘宝或天猫的链接"};
    if (auto id = itemIdInAddress(url, hosts))
        return ResolvedLink{*id, url, 0};

    HttpRequest request;
    request.url = url;
    request.userAgent = userAgent;
    request.maxRedirects = limits.maxHops;
    // Runs for each redirect, so a hop to a host outside the list is refused instead of followed.
    request.allowRedirect = [&hosts](const std::string &next) {
        const auto nextHost = dealHostOf(next);
        return nextHost && hosts.isAllowed(*nextHost);
    };
    request.limits.connect = limits.total;
    request.limits.total = limits.total;
    request.limits.maxBody = limits.maxPage;
    request.cancel = cancel;

    const HttpOutcome outcome = performExchange(request);
    if (const auto *failure = std::get_if<HttpFailure>(&outcome))
        return failureOf(failure->reason);
    const auto &response = std::get<HttpResponse>(outcome);
    // Redirects are followed up to maxHops, so any status of 300 or more ends the resolution here,
    // before any id is looked for.
    if (response.status >= 300)
        return ResolveFailure{"短链接跳转次数过多"};
    if (auto id = itemIdInAddress(response.lastUrl, hosts))
        return ResolvedLink{*id, response.lastUrl, response.redirects};
    if (auto id = itemIdInPage(response.body, hosts))
        return ResolvedLink{*id, response.lastUrl, response.redirects};
    return ResolveFailure{"短链接没有指向商品（可能已失效）"};
}

ResolveOutcome ShortLinkCache::resolve(const std::string &url, const std::string &userAgent,
                                       const DealHosts &hosts, ExchangeCancel *cancel) {
    {
        std::lock_guard lock(mutex_);
        // The lock is released before the fetch, so two callers with the same new link may both
        // resolve it; emplace then keeps the first result stored.
        if (auto it = resolved_.find(url); it != resolved_.end())
            return it->second;
    }
    ResolveOutcome outcome = resolveShortLink(url, userAgent, hosts, {}, cancel);
    // Only successes are stored, so a failed or cancelled link is tried again on the next call.
    if (const auto *link = std::get_if<ResolvedLink>(&outcome)) {
        std::lock_guard lock(mutex_);
        resolved_.emplace(url, *link);
    }
    return outcome;
}

} // namespace vorlane
