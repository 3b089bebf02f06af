/*
 * Decides which hosts belong to deal links and finds item ids in addresses and landing pages.
 * dealHostOf parses with libcurl's URL API and gives a lower-case host only for http or https
 * addresses without user info. itemIdInAddress accepts only item domains and looks for the id in
 * the path first, then in the query of a known item page. itemIdInPage scans page text for
 * addresses first, then for itemId fields. Domain checks match the domain itself or a sub-domain,
 * not a bare suffix.
 */
#include "platform/deal_hosts.hpp"

#include "base/ascii_case.hpp"
#include "platform/curl_handles.hpp"

#include <algorithm>
#include <string_view>

namespace vorlane {

namespace {

// Ids longer than 20 digits are refused; an unsigned 64-bit number has at most 20 digits.
constexpr std::size_t kMaxIdDigits = 20;

bool inDomain(const std::string &host, const std::string &domain) {
    // The dot check keeps "notexample.com" out of "example.com", while "a.example.com" passes
    // because the character before the suffix is a dot.
    return host == domain || (host.size() > domain.size() && host.ends_with(domain) &&
                              host[host.size() - domain.size() - 1] == '.');
}

bool inAny(const std::string &host, const std::vector<std::string> &domains) {
    return std::any_of(domains.begin(), domains.end(),
                       [&](const std::string &d) { return inDomain(host, d); });
}

std::optional<std::string> urlPart(CURLU *url, CURLUPart part) {
    char *text = nullptr;
    // curl_url_get allocates the text, so it is copied and freed with curl_free; a part the
    // address lacks gives none.
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text)
        return std::nullopt;
    std::string value(text);
    curl_free(text);
    return value;
}

bool allDigits(const std::string &text) {
    return !text.empty() && text.size() <= kMaxIdDigits &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool endsWithPage(const std::string &path, std::size_t from) {
    const std::string tail = asciiLowered(path.substr(from));
    return tail == ".htm" || tail == ".html";
}

// "/i<id>.htm" and "/item/<id>.htm", with .html too.
std::optional<std::string> idInPath(const std::string &path) {
    const std::string lower = asciiLowered(path);
    // from is where the id starts: 6 after "/item/", 2 after "/i". "/item/" is tried first because
    // it also starts with "/i".
    std::size_t from = 0;
    if (lower.starts_with("/item/"))
        from = 6;
    else if (lower.starts_with("/i"))
        from = 2;
    else
        return std::nullopt;
    // The id runs to the first dot, and the rest must be exactly .htm or .html in any case:
    // "/i123.htm" gives "123", "/i123.htm.x" gives none.
    const std::size_t dot = path.find('.', from);
    if (dot == std::string::npos || !endsWithPage(path, dot))
        return std::nullopt;
    const std::string id = path.substr(from, dot - from);
    return allDigits(id) ? std::optional(id) : std::nullopt;
}

bool isItemPage(const std::string &path) {
    const std::string lower = asciiLowered(path);
    for (const char *page : {"/item.htm", "/item.html", "/detail.htm", "/detail.html"})
        if (lower.ends_with(page))
            return true;
    return false;
}

bool isAddressChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~%/?&=;:\\").find(c) != std::string_view::npos;
}

std::optional<std::string> idInQuery(const std::string &query) {
    std::size_t at = 0;
    // at <= size still visits an empty last pair, and an empty query makes one empty pass; each
    // pair splits at its first '='.
    while (at <= query.size()) {
        const std::size_t end = std::min(query.find('&', at), query.size());
        const std::string pair = query.substr(at, end - at);
        const std::size_t eq = pair.find('=');
        std::string name = asciiLowered(pair.substr(0, eq));
        // This prefix covers a '&' escaped as "&amp;": "a=1&amp;id=5" splits into "amp;id=5" and
        // still yields 5.
        if (name.starts_with("amp;"))
            name.erase(0, 4);
        if (eq != std::string::npos && (name == "id" || name == "itemid" || name == "item_id")) {
            const std::string value = pair.substr(eq + 1);
            // A matching name with a non-numeric value does not end the scan; a later pair may
            // still carry the id.
            if (allDigits(value))
                return value;
        }
        at = end + 1;
    }
    return std::nullopt;
}

} // namespace

bool DealHosts::isShortLink(const std::string &host) const {
    // shortHosts must match exactly, while shortDomains also match their sub-domains.
    return inAny(host, shortDomains) ||
           std::find(shortHosts.begin(), shortHosts.end(), host) != shortHosts.end();
}

bool DealHosts::isAllowed(const std::string &host) const {
    return isShortLink(host) || inAny(host, itemDomains);
}

std::optional<std::string> dealHostOf(const std::string &url) {
    CurlUrl handle(curl_url());
    // An address libcurl cannot parse gives none.
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    const auto scheme = urlPart(handle.get(), CURLUPART_SCHEME);
    if (!scheme || (*scheme != "http" && *scheme != "https"))
        return std::nullopt;
    if (urlPart(handle.get(), CURLUPART_USER))
        return std::nullopt; // user@host addresses hide their real host
    const auto host = urlPart(handle.get(), CURLUPART_HOST);
    // Lower-casing makes the byte-exact domain comparisons case-insensitive.
    return host ? std::optional(asciiLowered(*host)) : std::nullopt;
}

std::optional<std::string> itemIdInAddress(const std::string &url, const DealHosts &hosts) {
    const auto host = dealHostOf(url);
    if (!host || !inAny(*host, hosts.itemDomains))
        return std::nullopt;
    CurlUrl handle(curl_url());
    curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0);
    // A missing path counts as "/", which matches no item pattern.
    const std::string path = urlPart(handle.get(), CURLUPART_PATH).value_or("/");
    if (auto id = idInPath(path))
        return id;
    if (!isItemPage(path))
        return std::nullopt;
    return idInQuery(urlPart(handle.get(), CURLUPART_QUERY).value_or(""));
}

std::optional<std::string> itemIdInPage(const std::string &page, const DealHosts &hosts) {
    // Addresses as they sit in a landing page's script or links, possibly
    // with escaped slashes ("https:\/\/...").
    for (std::size_t at = page.find("http"); at != std::string::npos;) {
        std::size_t end = at + 4;
        // Backslashes count as address characters, so escaped slashes stay inside the match and
        // are stripped on the next lines.
        while (end < page.size() && isAddressChar(page[end]))
            ++end;
        std::string url = page.substr(at, end - at);
        std::erase(url, '\\');
        if (auto id = itemIdInAddress(url, hosts))
            return id;
        at = page.find("http", end); // each character is looked at once
    }
    // An "itemId" field in the page's data.
    const std::string lower = asciiLowered(page);
    for (const char *name : {"itemid", "item_id"}) {
        for (std::size_t at = lower.find(name); at != std::string::npos;
             at = lower.find(name, at + 1)) {
            // Quotes, spaces, colons and equals signs after the name are skipped, so both
            // itemId":"123456 and item_id=123456 reach the digits.
            std::size_t v = at + std::string_view(name).size();
            while (v < page.size() &&
                   std::string_view("\"' :=").find(page[v]) != std::string_view::npos)
                ++v;
            std::size_t end = v;
            while (end < page.size() && page[end] >= '0' && page[end] <= '9')
                ++end;
            const std::string id = page.substr(v, end - v);
            // Fewer than six digits, as in itemid:0, are skipped, and the search goes on to the
            // next occurrence of the name.
            if (id.size() >= 6 && allDigits(id))
                return id;
        }
    }
    return std::nullopt;
}

} // namespace vorlane
