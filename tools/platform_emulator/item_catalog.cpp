/*
 * Answers the item endpoints from a fixed table of eight items and keeps no state between calls.
 * Search matches a query against item ids and titles. Link, campaign and promotion data are
 * derived from std::hash of the request text, so the same input gives the same answer within one
 * process. Money fields are written as strings with two decimals.
 */
#include "tools/platform_emulator/item_catalog.hpp"

#include <array>
#include <functional>
#include <sstream>

namespace vorlane::emulator {

namespace {

struct Item {
    int64_t id;
    const char *title;
    const char *shop;
    double price;
    double rate; // percent
    int sales;
    // An empty string means no coupon, which itemJson reports with an amount of 0.
    const char *coupon;
};

constexpr std::array<Item, 8> kItems{{
    {520114201314, "夏季新款纯棉短袖T恤 男士宽松", "禾木服饰旗舰店", 59.0, 20.5, 8211,
     "满50元减10元"},
    {530998877665, "儿童保温杯 316不锈钢 带吸管", "小象母婴专营店", 89.9, 30.0, 5120,
     "满80元减20元"},
    {541234509876, "无线蓝牙耳机 入耳式 超长续航", "声学数码专营店", 129.0, 15.0, 15032, ""},
    {552020202020, "云南普洱茶 熟茶 357克 茶饼", "茶马古道茶叶店", 168.0, 35.5, 960,
     "满150元减30元"},
    {563141592653, "加厚珊瑚绒毛毯 冬季 双人", "暖居家纺旗舰店", 79.0, 25.0, 3342, "满70元减15元"},
    {574433221100, "手机支架 桌面 懒人 可折叠", "极简生活馆", 19.9, 40.0, 22871, "满19元减3元"},
    {585566778899, "led desk lamp 护眼台灯 学生", "光语灯饰", 99.0, 18.0, 4410, ""},
    {596677889900, "坚果礼盒 每日坚果 30包装", "松林食品旗舰店", 138.0, 22.0, 12003,
     "满100元减25元"},
}};

// Fixed notation with two decimals: 59.0 * 1.3 is written as "76.70".
std::string money(double value) {
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(2);
    text << value;
    return text.str();
}

bool matches(const Item &item, const std::string &query) {
    // An item's address or id finds that item, as on the platform.
    if (query.find(std::to_string(item.id)) != std::string::npos)
        return true;
    std::istringstream words(query);
    std::string word;
    bool any = false;
    // Every whitespace-separated word must appear in the title; a query with no words matches
    // nothing.
    while (words >> word) {
        any = true;
        // A byte-wise, case-sensitive find, so "LED" does not match the title that has "led".
        if (std::string(item.title).find(word) == std::string::npos)
            return false;
    }
    return any;
}

Json itemJson(const Item &item, const std::string &imageBase) {
    // Commission is the price times the rate in percent: 89.9 at 30% gives 26.97.
    const double fee = item.price * item.rate / 100;
    return Json{{"auctionId", item.id},
                {"title", item.title},
                {"pictUrl", imageBase + "/images/" + std::to_string(item.id) + ".jpg"},
                {"auctionUrl", "http://item.taobao.com/item.htm?id=" + std::to_string(item.id)},
                {"shopTitle", item.shop},
                {"zkPrice", item.price},
                {"reservePrice", money(item.price * 1.3)},
                {"tkRate", item.rate},
                {"tkCommFee", money(fee)},
                {"biz30day", item.sales},
                {"couponInfo", item.coupon[0] ? item.coupon : "无"},
                {"couponAmount", item.coupon[0] ? 10 : 0},
                {"userType", 1}};
}

// std::hash results need only agree within one run of a program, so codes and seeds may differ
// between builds.
uint64_t digest(const std::string &text) {
    return std::hash<std::string>{}(text);
}

} // namespace

Json searchItems(const std::string &query, const std::string &imageBase) {
    Json list = Json::array();
    for (const auto &item : kItems)
        if (matches(item, query))
            list.push_back(itemJson(item, imageBase));
    // pageNo and pageSize are fixed, since the eight items always fit in one list of 40.
    const auto found = list.size();
    return Json{{"head", {{"q", query}, {"docsfound", found}, {"pageNo", 1}, {"pageSize", 40}}},
                {"pageList", std::move(list)},
                {"navigator", Json::array()}};
}

Json auctionCode(const std::string &itemId, const std::string &pid) {
    // The code is not padded, so it can be shorter than eight digits, and substr(0, 6) then takes
    // fewer than six.
    const std::string code = std::to_string(digest(itemId + pid) % 100000000);
    const std::string token = "\xEF\xBF\xA5"
                              "Vk" +
                              code.substr(0, 6) + "\xEF\xBF\xA5";
    return Json{
        {"clickUrl", "https://s.click.taobao.com/t?e=m%3D2%26s%3D" + code + "&pid=" + pid},
        {"shortLinkUrl", "https://s.click.taobao.com/" + code},
        {"taoToken", token},
        {"couponLink", "https://uland.taobao.com/coupon/edetail?itemId=" + itemId + "&pid=" + pid},
        {"couponShortLinkUrl", "https://s.click.taobao.com/c" + code},
        {"couponLinkTaoToken", "\xEF\xBF\xA5"
                               "Cp" +
                                   code.substr(0, 6) + "\xEF\xBF\xA5"},
        {"qrCodeUrl", "//gqrcode.alicdn.com/img?type=hv&text=" + code}};
}

Json commonCampaigns(const std::string &itemId) {
    // One hash of the item id seeds both the shop keeper id, in 1000000..9999999, and the campaign
    // ids.
    const uint64_t seed = digest(itemId);
    const int64_t keeper = 1000000 + static_cast<int64_t>(seed % 9000000);
    Json list = Json::array();
    const char *names[] = {"通用推广计划", "定向推广计划-高佣", "定向推广计划-新品"};
    for (int i = 0; i < 3; ++i)
        list.push_back({{"CampaignID", 30000 + static_cast<int64_t>(seed % 1000) * 3 + i},
                        {"CampaignName", names[i]},
                        {"CampaignType", i == 0 ? "通用" : "定向"},
                        {"ShopKeeperID", keeper},
                        {"commissionRate", money(10 + 5.5 * i) + "%"},
                        {"Properties", i == 0 ? "不需要审核" : "需要审核"},
                        {"Exist", false}});
    return list;
}

Json promotionInfo(const std::string &memberId) {
    const uint64_t seed = digest(memberId);
    // nick is "tb" and up to eight digits, promotionCount stays below 500, and avgCommissionRate
    // runs from 5.00% to 34.99%.
    return Json{{"memberId", memberId},
                {"nick", "tb" + std::to_string(seed % 100000000)},
                {"promotionCount", static_cast<int>(seed % 500)},
                {"avgCommissionRate", money(5 + static_cast<double>(seed % 3000) / 100) + "%"},
                {"blocks", Json::array({{{"blockId", 1}, {"name", "淘宝客推广"}}})}};
}

} // namespace vorlane::emulator
