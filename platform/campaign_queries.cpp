/*
 * Turns each of the page's platform queries into one HTTP exchange on the api's client, with path
 * and token built by the requests helpers. The GET queries return the client's reply unchanged.
 * The application posts form fields read from a JSON argument. The report first turns the period
 * code and today's date into start and end times.
 */
#include "platform/campaign_queries.hpp"

#include "platform/json_reading.hpp"
#include "platform/platform_requests.hpp"
#include "platform/report_answer.hpp"
#include "platform/report_period.hpp"

namespace vorlane {

ExchangeReply getCommoncampaignbyitemid(const PlatformApi &api, const std::string &iid) {
    return api.client.httpGet(api.url(requests::commonCampaigns(iid, api.token())));
}

ExchangeReply getPromotioninfo(const PlatformApi &api, const std::string &memberId) {
    return api.client.httpGet(api.url(requests::promotionInfo(memberId, api.token())));
}

ExchangeReply getSearch(const PlatformApi &api, const std::string &text) {
    return api.client.httpGet(api.url(requests::itemSearch(text, api.token())));
}

ExchangeReply applyforcommoncampaign(const PlatformApi &api, const std::string &argument) {
    // parseLenient's exception is not caught here, so it reaches the caller.
    const Json application = parseLenient(argument);
    const auto post = requests::applyForCampaign(
        textMember(application, "campId"), textMember(application, "keeperid"),
        textMember(application, "applyreason"), api.token());
    return api.client.formPost(api.url(post.path), post.fields);
}

ExchangeReply getRpt(const PlatformApi &api, const std::string &siteId, int t,
                     std::chrono::year_month_day today) {
    const ReportPeriod period = reportPeriod(t, today);
    const ExchangeReply reply = api.client.httpGet(
        api.url(requests::mediaReport(siteId, period.startTime, period.endTime, api.token())));
    // A failed exchange passes its error on; only a received reply is reduced by reportAnswer.
    if (!reply)
        return reply.error();
    return reportAnswer(*reply);
}

} // namespace vorlane
