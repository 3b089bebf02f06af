#pragma once
#include "tools/platform_emulator/envelope.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlane::emulator {

struct Adzone {
    int64_t id;
    std::string name;
};

struct Site {
    int64_t id;
    std::string name;
    std::vector<Adzone> adzones;
};

// One publisher account: its promotion sites with their ad zones, and the
// campaigns it has applied to.
class Account {
public:
    explicit Account(int64_t memberId = 109876543) : memberId_(memberId) {}

    int64_t memberId() const { return memberId_; }
    const std::vector<Site> &sites() const { return sites_; }

    Site &addSite(const std::string &name);
    // The new ad zone, or empty when there is no site of that id.
    std::optional<Adzone> addAdzone(int64_t siteId, const std::string &name);
    // `count` ad zones named "推广位 N" in a site of their own, listed before
    // every other, so that a PID search has pages to go through.
    void addFillerAdzones(int count);
    const Site *site(int64_t id) const;
    bool hasAdzone(int64_t siteId, int64_t adzoneId) const;
    std::string pid(int64_t siteId, int64_t adzoneId) const;
    void apply(const std::string &campaignId) { applied_.push_back(campaignId); }
    const std::vector<std::string> &applied() const { return applied_; }

    // "data" of the site look-up: the sites in "otherAdzones".
    Json siteList() const;
    // "data" of one page of the ad-zone list; "pagelist" null past the end.
    Json adzonePage(int page, int perPage) const;

private:
    int64_t memberId_;
    int64_t nextId_ = 28000000;
    std::vector<Site> sites_;
    std::vector<std::string> applied_;
};

} // namespace vorlane::emulator
