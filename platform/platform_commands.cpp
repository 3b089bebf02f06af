#include "platform/platform_commands.hpp"

#include "channel/command_table.hpp"
#include "platform/campaign_queries.hpp"
#include "platform/json_reading.hpp"
#include "platform/promotion_links.hpp"

namespace vorlane {

namespace {

using Session = std::shared_ptr<PlatformSession>;

// Posted: answers through a page function, never through the mailbox. Every
// error ends it silently.
void toTkUrl(PlatformSession &session, const PageHooks &hooks, const std::string &argument) {
    if (!isJsonReply(argument))
        return;
    try {
        const Json link = parseLenient(argument);
        const std::string iid = textMember(link, "iid");
        const std::string fun = textMember(link, "fun");
        const Provisioning &ids = session.provisioning();
        if (auto script = getSClick(session.api(), ids.siteId(), ids.adzoneId(), iid, fun))
            hooks.runScript(*script);
    } catch (const std::exception &) {
    }
}

std::string httpPostCommand(const PlatformSession &session, const std::string &argument) {
    const Json request = parseLenient(argument);
    const std::string url = valueText(plainMember(request, "url"));
    const std::string data = valueText(plainMember(request, "data"));
    return session.api().client.httpPost(url, data);
}

void addPassThrough(CommandDispatcher &d, const Session &s) {
    d.add(command::HttpGet,
          [s](CommandContext &c) { c.replyText(s->api().client.httpGet(c.argText())); });
    d.add(command::HttpPost,
          [s](CommandContext &c) { c.replyText(httpPostCommand(*s, c.argText())); });
}

void addProvisioning(CommandDispatcher &d, const Session &s) {
    d.add(command::GetTkInfo, [s](CommandContext &c) {
        s->provisioning().getTkInfo([&c](int32_t status) { c.replyNumber(status); });
    });
    d.add(command::AutoCreateTk, [s](CommandContext &c) {
        const std::string qq = c.argText();
        s->provisioning().autoCreateTk(qq, [&c](int32_t status) { c.replyNumber(status); });
    });
    d.add(command::GetMmid, [s](CommandContext &c) { c.replyText(s->provisioning().getMmid()); });
}

void addLinks(CommandDispatcher &d, const Session &s, const PageHooks &hooks) {
    d.add(command::ToTkUrl, [s, hooks](CommandContext &c) { toTkUrl(*s, hooks, c.argText()); });
    d.add(command::GetImg,
          [s](CommandContext &c) { c.replyText(getImg(s->api().client, c.argText())); });
    d.add(command::OpenUrl, [hooks](CommandContext &c) { hooks.openUrl(c.argText()); });
}

void addQueries(CommandDispatcher &d, const Session &s) {
    d.add(command::GetCommoncampaignbyitemid, [s](CommandContext &c) {
        c.replyText(getCommoncampaignbyitemid(s->api(), c.argText()));
    });
    d.add(command::ApplyforCommoncampaign,
          [s](CommandContext &c) { c.replyText(applyforcommoncampaign(s->api(), c.argText())); });
    d.add(command::Promotioninfo,
          [s](CommandContext &c) { c.replyText(getPromotioninfo(s->api(), c.argText())); });
    d.add(command::Search,
          [s](CommandContext &c) { c.replyText(getSearch(s->api(), c.argText())); });
    d.add(command::GetRpt, [s](CommandContext &c) {
        const int t = c.numValue();
        c.replyText(getRpt(s->api(), s->provisioning().siteId(), t, s->today()));
    });
}

} // namespace

void addPlatformHandlers(CommandDispatcher &dispatcher, std::shared_ptr<PlatformSession> session,
                         PageHooks hooks) {
    addPassThrough(dispatcher, session);
    addProvisioning(dispatcher, session);
    addLinks(dispatcher, session, hooks);
    addQueries(dispatcher, session);
}

} // namespace vorlane
