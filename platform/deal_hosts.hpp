#pragma once
#include <optional>
#include <string>
#include <vector>

namespace vorlane {

// Which hosts a deal link may name: the item pages (Taobao, Tmall and their
// sub-domains) and the short-link hosts that only redirect to them. A host is
// in a domain when it is the domain or ends with "." and the domain.
struct DealHosts {
    std::vector<std::string> itemDomains{"taobao.com", "tmall.com", "tmall.hk", "alimama.com"};
    std::vector<std::string> shortDomains{"tb.cn", "e22a.com"};
    std::vector<std::string> shortHosts{"s.click.taobao.com", "uland.taobao.com"};

    bool isShortLink(const std::string &host) const;
    // Any host a resolution may pass through.
    bool isAllowed(const std::string &host) const;
};

// The lower-case host of an http(s) address; none when it is not one.
std::optional<std::string> dealHostOf(const std::string &url);

// The item id an item page's address shows (?id=, /i<id>.htm, /item/<id>.htm),
// on an item host only.
std::optional<std::string> itemIdInAddress(const std::string &url, const DealHosts &hosts);

// The first item id a short link's landing page names in its text: an item
// address in a script or link, or an "itemId" field.
std::optional<std::string> itemIdInPage(const std::string &page, const DealHosts &hosts);

} // namespace vorlane
