// The publisher endpoints the program calls, answering from the account.
#include "tools/platform_emulator/item_catalog.hpp"
#include "tools/platform_emulator/media_report.hpp"
#include "tools/platform_emulator/platform_emulator.hpp"

#include <glib.h>
#include <httplib.h>

namespace vorlane::emulator {

namespace {

// A decimal id parameter; 0 when it is not one.
int64_t idParam(const httplib::Request &req, const char *name) {
    // A missing parameter comes back empty, so it ends at 0 like any non-digit text.
    const std::string text = req.get_param_value(name);
    // Digits only and at most 18 of them keep stoll within int64_t (eighteen nines is below 2^63,
    // about 9.22e18), so it cannot throw; a sign or a space gives 0.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 18)
        return 0;
    return std::stoll(text);
}

// The search text arrives as percent-encoded GBK.
std::string fromGbk(const std::string &bytes) {
    // Undecodable bytes become "?" rather than failing the whole conversion; a null result gives
    // an empty query.
    gchar *text = g_convert_with_fallback(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8",
                                          "GBK", "?", nullptr, nullptr, nullptr);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

} // namespace

// Registers every handler: the control, landing and deal routes first, then the publisher JSON
// endpoints, each bound to a member handler.
void PlatformEmulator::routes() {
    controlRoutes();
    landingRoutes();
    dealRoutes();
    get("/common/adzone/newSelfAdzone2.json", &PlatformEmulator::siteList);
    post("/common/site/generalize/guideAdd.json", &PlatformEmulator::createSite);
    post("/common/adzone/selfAdzoneCreate.json", &PlatformEmulator::createAdzone);
    get("/common/adzone/adzoneManage.json", &PlatformEmulator::adzonePage);
    get("/common/code/getAuctionCode.json", &PlatformEmulator::auctionCode);
    get("/pubauc/getCommonCampaignByItemId.json", &PlatformEmulator::campaigns);
    post("/pubauc/applyForCommonCampaign.json", &PlatformEmulator::applyCampaign);
    get("/pubauc/searchPromotionInfo.json", &PlatformEmulator::promotion);
    get("/items/search.json", &PlatformEmulator::search);
    get("/report/mediaRpt.json", &PlatformEmulator::report);
}

// Every handler here that reads or changes account_ holds mutex_, since the server may run
// handlers on several threads at once.
void PlatformEmulator::siteList(const httplib::Request &, httplib::Response &res) {
    std::lock_guard lock(mutex_);
    reply(res, envelope(account_.siteList()));
}

void PlatformEmulator::createSite(const httplib::Request &req, httplib::Response &res) {
    // Each post sets a cookie of its own; a client that kept cookies between
    // exchanges would send it back.
    res.set_header("Set-Cookie", "_emu_post=" + std::to_string(++formPosts_) + "; Path=/");
    // The cookie and the post count are set before validation, so a refused form still gets both
    // but adds nothing to the account.
    const std::string name = req.get_param_value("name");
    if (name.empty() || req.get_param_value("categoryId").empty())
        return reply(res, refusal("请填写完整的导购信息"));
    std::lock_guard lock(mutex_);
    // The site takes the next id from the account's one counter, which ad zones share, so site and
    // ad-zone ids never collide.
    const Site &site = account_.addSite(name);
    reply(res, envelope(Json{{"guideId", site.id}}));
}

void PlatformEmulator::createAdzone(const httplib::Request &req, httplib::Response &res) {
    res.set_header("Set-Cookie", "_emu_post=" + std::to_string(++formPosts_) + "; Path=/");
    const std::string name = req.get_param_value("newadzonename");
    // Only selectact=add creates; any other value gets the same refusal as an empty name.
    if (name.empty() || req.get_param_value("selectact") != "add")
        return reply(res, refusal("推广位名称不能为空"));
    std::lock_guard lock(mutex_);
    // A missing or malformed siteid becomes 0, which no site has because ids start at 28000000, so
    // it falls through to the no-site refusal.
    const auto adzone = account_.addAdzone(idParam(req, "siteid"), name);
    if (!adzone)
        return reply(res, refusal("导购推广位所属媒体不存在"));
    // The site id is parsed again from the request rather than taken from the new ad zone.
    reply(res, envelope(Json{{"adzoneId", adzone->id}, {"siteId", idParam(req, "siteid")}}));
}

void PlatformEmulator::adzonePage(const httplib::Request &req, httplib::Response &res) {
    // Absent or non-numeric values become 0: page 0 is out of range and yields a null page list,
    // while a size of 0 falls back to 40 per page.
    const int page = static_cast<int>(idParam(req, "toPage"));
    const int perPage = static_cast<int>(idParam(req, "perPageSize"));
    std::lock_guard lock(mutex_);
    reply(res, envelope(account_.adzonePage(page, perPage > 0 ? perPage : 40)));
}

void PlatformEmulator::auctionCode(const httplib::Request &req, httplib::Response &res) {
    const int64_t item = idParam(req, "auctionid");
    const int64_t site = idParam(req, "siteid");
    const int64_t adzone = idParam(req, "adzoneid");
    std::lock_guard lock(mutex_);
    // The checks run in order: no item, then an opted-out item, then an unknown site and ad-zone
    // pair, so an id ending in 4040 is refused even with a bad ad zone.
    if (item == 0)
        return reply(res, refusal("商品不存在"));
    // Ids ending in 4040 stand for items whose sellers left the programme.
    if (std::to_string(item).ends_with("4040"))
        return reply(res, refusal("该商品不支持推广"));
    if (!account_.hasAdzone(site, adzone))
        return reply(res, refusal("推广位不存在"));
    // With the default member, site 28000000 and ad zone 28000001 give the PID
    // mm_109876543_28000000_28000001.
    reply(res, envelope(emulator::auctionCode(std::to_string(item), account_.pid(site, adzone))));
}

void PlatformEmulator::campaigns(const httplib::Request &req, httplib::Response &res) {
    // Only the id's form is checked. The campaigns come from the raw parameter text, so "0123" and
    // "123" give different campaigns.
    if (idParam(req, "itemId") == 0)
        return reply(res, refusal("商品不存在"));
    reply(res, envelope(commonCampaigns(req.get_param_value("itemId"))));
}

void PlatformEmulator::applyCampaign(const httplib::Request &req, httplib::Response &res) {
    res.set_header("Set-Cookie", "_emu_post=" + std::to_string(++formPosts_) + "; Path=/");
    // The campaign itself is never looked up, so any pair of positive digit ids is recorded and
    // answered with a fixed status.
    if (idParam(req, "campId") == 0 || idParam(req, "keeperid") == 0)
        return reply(res, refusal("计划不存在"));
    std::lock_guard lock(mutex_);
    // Stores the raw campId text, duplicates included, so repeated applications show up more than
    // once in applied().
    account_.apply(req.get_param_value("campId"));
    reply(res, envelope(Json{{"campId", idParam(req, "campId")},
                             {"applyreason", req.get_param_value("applyreason")},
                             {"status", "审核中"}}));
}

void PlatformEmulator::promotion(const httplib::Request &req, httplib::Response &res) {
    if (idParam(req, "oriMemberId") == 0)
        return reply(res, refusal("会员不存在"));
    reply(res, envelope(promotionInfo(req.get_param_value("oriMemberId"))));
}

void PlatformEmulator::search(const httplib::Request &req, httplib::Response &res) {
    // No lock is taken: searchItems reads only the fixed catalogue and never touches account_.
    reply(res, envelope(searchItems(fromGbk(req.get_param_value("q")), origin())));
}

void PlatformEmulator::report(const httplib::Request &req, httplib::Response &res) {
    const int64_t site = idParam(req, "siteId");
    std::lock_guard lock(mutex_);
    // site(0) is null, so a missing or malformed siteId is refused here before the dates are
    // looked at.
    if (!account_.site(site))
        return reply(res, refusal("媒体不存在"));
    const auto data =
        mediaReport(site, req.get_param_value("startTime"), req.get_param_value("endTime"));
    // An empty result from mediaReport, for a date range it will not accept, becomes a refusal.
    if (!data)
        return reply(res, refusal("请选择正确的时间范围"));
    reply(res, envelope(*data));
}

} // namespace vorlane::emulator
