/*
 * Keeps one account's sites and ad zones in memory and renders them as the JSON that the site
 * look-up and the ad-zone list return. Sites and ad zones draw ids from a single counter, so no id
 * repeats across the two. PIDs are spelled from the member id and a site and ad-zone pair.
 * Look-ups are linear scans over sites_.
 */
#include "tools/platform_emulator/emulator_account.hpp"

#include <algorithm>

namespace vorlane::emulator {

// Returns a reference into sites_, which a later addSite or addFillerAdzones may invalidate by
// growing or shifting the vector.
Site &Account::addSite(const std::string &name) {
    sites_.push_back({nextId_++, name, {}});
    return sites_.back();
}

// Returns a copy of the new ad zone, not a reference into the site.
std::optional<Adzone> Account::addAdzone(int64_t siteId, const std::string &name) {
    for (auto &site : sites_)
        if (site.id == siteId) {
            site.adzones.push_back({nextId_++, name});
            return site.adzones.back();
        }
    return std::nullopt;
}

// The filler site takes its id before its zones: with a fresh counter it is 28000000 and count=3
// gives zones 28000001 to 28000003. Inserting at the front moves every existing site back one
// place.
void Account::addFillerAdzones(int count) {
    Site filler{nextId_++, "我的导购站", {}};
    for (int i = 1; i <= count; ++i)
        filler.adzones.push_back({nextId_++, "推广位 " + std::to_string(i)});
    sites_.insert(sites_.begin(), std::move(filler));
}

const Site *Account::site(int64_t id) const {
    auto found =
        std::find_if(sites_.begin(), sites_.end(), [id](const Site &s) { return s.id == id; });
    return found == sites_.end() ? nullptr : &*found;
}

// False both for an unknown site and for an ad zone that belongs to another site.
bool Account::hasAdzone(int64_t siteId, int64_t adzoneId) const {
    const Site *s = site(siteId);
    return s && std::any_of(s->adzones.begin(), s->adzones.end(),
                            [adzoneId](const Adzone &a) { return a.id == adzoneId; });
}

// Does not check that the pair exists; the auction-code handler calls hasAdzone first.
std::string Account::pid(int64_t siteId, int64_t adzoneId) const {
    return "mm_" + std::to_string(memberId_) + "_" + std::to_string(siteId) + "_" +
           std::to_string(adzoneId);
}

Json Account::siteList() const {
    Json sites = Json::array();
    for (const auto &site : sites_) {
        Json sub = Json::array();
        for (const auto &adzone : site.adzones)
            sub.push_back({{"id", adzone.id}, {"name", adzone.name}, {"tag", 29}});
        sites.push_back({{"id", site.id},
                         {"name", site.name},
                         {"sub", std::move(sub)},
                         {"tag", 29},
                         {"siteType", 1}});
    }
    return Json{{"otherAdzones", std::move(sites)}, {"otherList", Json::array()}};
}

Json Account::adzonePage(int page, int perPage) const {
    Json all = Json::array();
    for (const auto &site : sites_)
        for (const auto &adzone : site.adzones)
            all.push_back({{"adzoneId", adzone.id},
                           {"name", adzone.name},
                           {"adzonePid", pid(site.id, adzone.id)},
                           {"siteId", site.id},
                           {"siteName", site.name},
                           {"mixClick30day", 0}});
    const int items = static_cast<int>(all.size());
    // Ceiling division: 45 ad zones at 40 per page give 2 pages, the second holding entries 40 to
    // 44.
    const int pages = perPage > 0 ? (items + perPage - 1) / perPage : 0;
    Json list = nullptr;
    // Pages outside 1..pages leave pagelist null while the paginator still reports the totals;
    // with no ad zones this holds for every page.
    if (page >= 1 && page <= pages) {
        list = Json::array();
        for (int i = (page - 1) * perPage; i < std::min(items, page * perPage); ++i)
            list.push_back(all[static_cast<std::size_t>(i)]);
    }
    return Json{
        {"pagelist", std::move(list)},
        {"paginator", {{"length", perPage}, {"page", page}, {"pages", pages}, {"items", items}}}};
}

} // namespace vorlane::emulator
