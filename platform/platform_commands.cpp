/*
 * Registers the platform command handlers on the dispatcher and runs each command's network
 * exchange on a worker through the session's jobs. A handler copies only values (the argument
 * text, ids, a fresh API from apiNow) into the worker, then answers through an OwedReply kept from
 * the command context and shared by the job's callbacks. Provisioning commands copy the session's
 * state into the worker and write the ending state back only while the session lives. ToTkUrl
 * answers by running a script in the asking page instead of replying.
 */
#include "platform/platform_commands.hpp"

#include "channel/command_table.hpp"
#include "platform/campaign_queries.hpp"
#include "platform/json_reading.hpp"
#include "platform/promotion_links.hpp"
#include "platform/web_address.hpp"

namespace vorlane {

namespace {

using Session = std::shared_ptr<PlatformSession>;
using Api = std::shared_ptr<const PlatformApi>;
using TextWork = std::function<ExchangeReply(const PlatformApi &)>;

// The one place a command gives the page nothing: says why in the log.
void answerEmpty(OwedReply &owed, uint32_t number, const std::string &reason) {
    appException(number, reason.c_str());
    owed.clear();
}

// Answers the command when its work, run on a worker, is done; a failure
// is logged and answered empty. Only values go to the worker.
void answerText(CommandContext &c, PlatformSession &s, uint32_t number, TextWork work) {
    // Taken now, while the context exists; the shared pointer lets every callback of the job reach
    // the same owed answer.
    auto owed = std::make_shared<OwedReply>(c.keepReply());
    // The API is made on the calling thread, so the worker uses the login as it was when the
    // command arrived.
    s.jobs().start<ExchangeReply>(
        [api = s.apiNow(), work = std::move(work)] { return work(*api); },
        [owed, number](ExchangeReply &&reply) {
            // A reply holding an error is answered empty, with its reason logged under the
            // command's number.
            if (reply)
                owed->replyText(*reply);
            else
                answerEmpty(*owed, number, reply.error().reason);
        },
        [owed, number](const std::string &reason) { answerEmpty(*owed, number, reason); });
}

// Carries a provisioning run back from the worker: the state to store, the step outcome, and the
// status the run wrote, if any.
struct LookUp {
    ProvisioningState state;
    Provisioning::Step outcome = Done{};
    std::optional<int32_t> status; // none when the run wrote none
};

// A provisioning run on a worker, from the state the session holds now; the
// state it ends with replaces the session's.
void answerLookUp(
    CommandContext &c, const Session &s, uint32_t number,
    std::function<Provisioning::Step(Provisioning &, const Provisioning::StatusWriter &)> run) {
    auto owed = std::make_shared<OwedReply>(c.keepReply());
    // Weak, so a job ending after the session is gone neither keeps it alive nor writes into it;
    // the reply is still answered.
    std::weak_ptr<PlatformSession> session = s;
    s->jobs().start<LookUp>(
        [api = s->apiNow(), state = s->provisioning(), run = std::move(run)] {
            // Built from a copy of the session's state taken when the command arrived, so the
            // worker never touches the session; of two overlapping look-ups, the one that finishes
            // last sets the stored state.
            Provisioning provisioning(*api, state);
            LookUp result;
            // getTkInfo calls the writer only after a successful look-up; when autoCreateTk looks
            // up twice, the second status replaces the first.
            result.outcome =
                run(provisioning, [&result](int32_t status) { result.status = status; });
            result.state = provisioning.state();
            return result;
        },
        [owed, session, number](LookUp &&result) {
            // The ending state is stored even when the outcome is a failure, so ids found before
            // the failure are kept.
            if (auto live = session.lock())
                live->provisioning() = std::move(result.state);
            // A successful run that wrote no status, such as autoCreateTk when the last status was
            // neither 2 nor 22, leaves the owed reply as it is.
            if (!result.outcome)
                answerEmpty(*owed, number, result.outcome.error().reason);
            else if (result.status)
                owed->replyNumber(*result.status);
        },
        [owed, number](const std::string &reason) { answerEmpty(*owed, number, reason); });
}

// Posted: answers through a page function of the page that asked, never
// through the mailbox. An error calls nothing in the page; the log says why.
void toTkUrl(CommandContext &c, PlatformSession &s, const PageHooks &hooks) {
    const std::string argument = c.argText();
    if (!isJsonReply(argument)) {
        appException(command::ToTkUrl, "the argument is not a JSON text");
        return;
    }
    // A text that does not parse ends the handler; the dispatcher logs it.
    const Json link = parseLenient(argument);
    // Only the two ids go to the worker; if either is empty, getSClick returns no script and the
    // page gets nothing.
    const ProvisioningState &ids = s.provisioning();
    PageScriptRunner runInPage = hooks.scriptRunnerFor(c.senderPage());
    using Script = Expected<std::optional<std::string>, HttpFailure>;
    s.jobs().start<Script>(
        [api = s.apiNow(), site = ids.siteId, adzone = ids.adzoneId, iid = textMember(link, "iid"),
         fun = textMember(link, "fun")] { return getSClick(*api, site, adzone, iid, fun); },
        [runInPage](Script &&script) {
            // An empty script (no ids yet, or a name that is not a function) is neither logged nor
            // run.
            if (!script)
                appException(command::ToTkUrl, script.error().reason.c_str());
            else if (*script)
                runInPage(**script);
        },
        [](const std::string &reason) { appException(command::ToTkUrl, reason.c_str()); });
}

void addPassThrough(CommandDispatcher &d, const Session &s) {
    d.add(command::HttpGet, [s](CommandContext &c) {
        answerText(c, *s, command::HttpGet,
                   [url = c.argText()](const PlatformApi &api) { return api.client.httpGet(url); });
    });
    d.add(command::HttpPost, [s](CommandContext &c) {
        const Json request = parseLenient(c.argText());
        answerText(c, *s, command::HttpPost,
                   [url = valueText(plainMember(request, "url")),
                    data = valueText(plainMember(request, "data"))](const PlatformApi &api) {
                       return api.client.httpPost(url, data);
                   });
    });
}

// AutoCreateTk acts on the status stored by the last look-up, so with the initial status 0 it
// creates nothing until GetTkInfo has run.
void addProvisioning(CommandDispatcher &d, const Session &s) {
    d.add(command::GetTkInfo, [s](CommandContext &c) {
        answerLookUp(c, s, command::GetTkInfo,
                     [](Provisioning &p, const Provisioning::StatusWriter &write) {
                         return p.getTkInfo(write);
                     });
    });
    d.add(command::AutoCreateTk, [s](CommandContext &c) {
        answerLookUp(c, s, command::AutoCreateTk,
                     [qq = c.argText()](Provisioning &p, const Provisioning::StatusWriter &write) {
                         return p.autoCreateTk(qq, write);
                     });
    });
    // GetMmid leaves the session's state alone: a fresh Provisioning with an empty state pages
    // through the PID list.
    d.add(command::GetMmid, [s](CommandContext &c) {
        answerText(c, *s, command::GetMmid,
                   [](const PlatformApi &api) { return Provisioning(api).getMmid(); });
    });
}

void addLinks(CommandDispatcher &d, const Session &s, const PageHooks &hooks) {
    d.add(command::ToTkUrl, [s, hooks](CommandContext &c) { toTkUrl(c, *s, hooks); });
    // The picture folder is resolved on the main thread and passed by value; the download and the
    // write happen on the worker.
    d.add(command::GetImg, [s](CommandContext &c) {
        answerText(c, *s, command::GetImg,
                   [url = c.argText(), folder = s->pictureFolder()](const PlatformApi &api) {
                       return getImg(api.client, url, folder);
                   });
    });
    d.add(command::OpenUrl, [hooks](CommandContext &c) {
        const std::string address = c.argText();
        // The address itself stays out of the log: it may carry a token.
        if (!isWebAddress(address))
            appException(command::OpenUrl, "refused: not an http or https address");
        else
            hooks.openUrl(address);
    });
}

void addQueries(CommandDispatcher &d, const Session &s) {
    d.add(command::GetCommoncampaignbyitemid, [s](CommandContext &c) {
        answerText(c, *s, command::GetCommoncampaignbyitemid,
                   [iid = c.argText()](const PlatformApi &api) {
                       return getCommoncampaignbyitemid(api, iid);
                   });
    });
    d.add(command::ApplyforCommoncampaign, [s](CommandContext &c) {
        answerText(c, *s, command::ApplyforCommoncampaign,
                   [argument = c.argText()](const PlatformApi &api) {
                       return applyforcommoncampaign(api, argument);
                   });
    });
    d.add(command::Promotioninfo, [s](CommandContext &c) {
        answerText(c, *s, command::Promotioninfo, [id = c.argText()](const PlatformApi &api) {
            return getPromotioninfo(api, id);
        });
    });
    d.add(command::Search, [s](CommandContext &c) {
        answerText(c, *s, command::Search,
                   [text = c.argText()](const PlatformApi &api) { return getSearch(api, text); });
    });
    // The site id and today's date are read when the command arrives; numValue goes to getRpt as
    // the period code.
    d.add(command::GetRpt, [s](CommandContext &c) {
        answerText(c, *s, command::GetRpt,
                   [site = s->provisioning().siteId, t = c.numValue(), today = s->today()](
                       const PlatformApi &api) { return getRpt(api, site, t, today); });
    });
}

} // namespace

// All four groups share one session, so the ids GetTkInfo finds are the ones ToTkUrl and GetRpt
// read.
void addPlatformHandlers(CommandDispatcher &dispatcher, std::shared_ptr<PlatformSession> session,
                         PageHooks hooks) {
    addPassThrough(dispatcher, session);
    addProvisioning(dispatcher, session);
    addLinks(dispatcher, session, hooks);
    addQueries(dispatcher, session);
}

} // namespace vorlane
