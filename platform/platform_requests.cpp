/*
 * Builds the publisher API's request paths and form posts as plain strings: each function
 * concatenates fixed query text with its arguments, which go in unescaped except the search text.
 * Paths are relative to the API host; callers turn them into addresses with the API's url and send
 * them with GET. A FormPost carries a path and its name=value fields in order, for a form post.
 */
#include "platform/platform_requests.hpp"

#include "platform/form_encoding.hpp"

namespace vorlane::requests {

namespace {

// Appends the parts in order into one string; views need not end in a null, and an empty list
// gives "".
std::string join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const auto part : parts)
        out += part;
    return out;
}

} // namespace

std::string siteLookup(std::string_view token) {
    return join(
        {"/common/adzone/newSelfAdzone2.json?tag=29&_tb_token_=", token, "&_input_charset=utf-8"});
}

// page is written in decimal, so page 3 gives toPage=3; forty entries are asked for per page.
std::string pidSearch(int page, std::string_view token) {
    return join({"/common/adzone/adzoneManage.json?tab=3&toPage=", std::to_string(page),
                 "&perPageSize=40&gcid=8&_tb_token_=", token, "&_input_charset=utf-8"});
}

std::string auctionCode(std::string_view iid, std::string_view adzoneId, std::string_view siteId,
                        std::string_view token) {
    return join({"/common/code/getAuctionCode.json?auctionid=", iid, "&adzoneid=", adzoneId,
                 "&siteid=", siteId, "&_tb_token_=", token, "&scenes=1"});
}

std::string commonCampaigns(std::string_view iid, std::string_view token) {
    return join({"/pubauc/getCommonCampaignByItemId.json?itemId=", iid, "&_tb_token_=", token});
}

std::string promotionInfo(std::string_view memberId, std::string_view token) {
    return join({"/pubauc/searchPromotionInfo.json?oriMemberId=", memberId,
                 "&blockId=&_tb_token_=", token});
}

// Only the search text is encoded here, by searchEncode; the token goes in raw as everywhere else.
std::string itemSearch(std::string_view text, std::string_view token) {
    return join({"/items/search.json?q=", searchEncode(text), "&_tb_token_=", token});
}

std::string mediaReport(std::string_view siteId, std::string_view start, std::string_view end,
                        std::string_view token) {
    return join({"/report/mediaRpt.json?gcId=8&siteType=&siteId=", siteId, "&startTime=", start,
                 "&endTime=", end, "&pvid=&_tb_token_=", token, "&_input_charset=utf-8"});
}

// The site name is always kSiteName, and account2 is always sent with an empty value.
FormPost createSite(std::string_view qq, std::string_view token) {
    return {"/common/site/generalize/guideAdd.json",
            {join({"name=", kSiteName}), "categoryId=13", join({"account1=", qq}),
             "account2=", join({"_tb_token_=", token})}};
}

// Takes the id of an existing site; an empty siteId sends siteid with an empty value.
FormPost createAdzone(std::string_view siteId, std::string_view token) {
    return {"/common/adzone/selfAdzoneCreate.json",
            {"tag=29", "gcid=8", join({"siteid=", siteId}), "selectact=add",
             join({"newadzonename=", kAdzoneName}), "channelIds=", join({"_tb_token_=", token})}};
}

FormPost applyForCampaign(std::string_view campId, std::string_view keeperId,
                          std::string_view reason, std::string_view token) {
    return {"/pubauc/applyForCommonCampaign.json",
            {join({"campId=", campId}), join({"keeperid=", keeperId}),
             join({"applyreason=", reason}), join({"_tb_token_=", token})}};
}

} // namespace vorlane::requests
