/*
 * Serves the pages' deal commands. resolve takes a list of short links, answers at once with how
 * many it accepted and follows the links on worker threads; cancel stops a run. DealService keeps
 * one Run per page and request number and starts at most four links of a run at a time. Each
 * finished link sends its answer through that page's script runner and starts the next waiting
 * one. When nothing of a run is in flight, its done message goes out and the run is removed.
 * Worker callbacks reach the service only through a weak pointer.
 */
#include "platform/deal_commands.hpp"

#include "channel/command_table.hpp"
#include "platform/exchange_jobs.hpp"
#include "platform/json_reading.hpp"
#include "platform/short_link_resolver.hpp"

#include <deque>
#include <limits>
#include <map>
#include <memory>

namespace vorlane {

namespace {

// At most this many links of one run are followed at once; the rest wait in order.
constexpr std::size_t kParallelPerRequest = 4;
// Cap on runs at once across all pages, so at most 16 × 4 = 64 link exchanges run together.
constexpr std::size_t kMaxRunning = 16;

// Size, JSON shape and nesting depth are checked before Json::parse sees the text; a parse error
// or a value that is not an object both give none.
std::optional<Json> readObject(std::string_view text, std::size_t cap) {
    if (text.size() > cap || !isJsonReply(text) || !nestsWithinLimit(text))
        return std::nullopt;
    try {
        Json value = Json::parse(text);
        if (value.is_object())
            return value;
    } catch (const Json::exception &) {
    }
    return std::nullopt;
}

std::optional<int64_t> requestNumber(const Json &object) {
    const auto found = object.find("request");
    if (found == object.end() || !found->is_number_integer())
        return std::nullopt;
    const int64_t number = found->get<int64_t>();
    // Keeps 1 to the 32-bit maximum; a number written as 3.0 is already refused above, since
    // is_number_integer is false for it.
    if (number < 1 || number > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return number;
}

std::string error(const std::string &why) {
    // ensure_ascii together with the replace handler turns invalid UTF-8 in why into escaped
    // replacement characters instead of throwing.
    return Json{{"error", why}}.dump(-1, ' ', true, Json::error_handler_t::replace);
}

// Only ASCII in the script: every other character is escaped.
std::string answerScript(const Json &answer) {
    // The guard on window.vorlaneDealResolved makes the script do nothing on a page that has not
    // defined the function.
    return "window.vorlaneDealResolved&&window.vorlaneDealResolved(" +
           answer.dump(-1, ' ', true, Json::error_handler_t::replace) + ");";
}

// One resolve request in progress: waiting holds the indexes of links not yet started, in order;
// inFlight counts those started and not yet ended; cancel is shared with every worker of the run.
struct Run {
    int64_t request;
    std::vector<std::string> links;
    std::deque<std::size_t> waiting;
    std::size_t inFlight = 0;
    std::shared_ptr<ExchangeCancel> cancel = std::make_shared<ExchangeCancel>();
    std::function<void(const std::string &)> toPage;
};

class DealService : public std::enable_shared_from_this<DealService> {
public:
    explicit DealService(DealCommandSettings settings) : settings_(std::move(settings)) {}
    ~DealService() {
        // The workers end at once, before the jobs wait for them.
        for (auto &[key, run] : runs_)
            run->cancel->cancel();
    }

    std::string resolve(uint32_t page, std::string_view text) {
        auto read = readResolveRequest(text);
        if (auto *why = std::get_if<std::string>(&read))
            return error(*why);
        auto &request = std::get<ResolveRequest>(read);
        const Key key{page, request.request};
        // A page can reuse a request number only after its run has ended and been erased.
        if (runs_.count(key))
            return error("this request is under way");
        if (runs_.size() >= kMaxRunning)
            return error("too many requests at once");
        auto run = std::make_shared<Run>();
        run->request = request.request;
        run->links = std::move(request.links);
        for (std::size_t i = 0; i < run->links.size(); ++i)
            run->waiting.push_back(i);
        run->toPage = settings_.scriptRunnerFor(page);
        // The run is stored before startMore, because startMore looks it up by key.
        runs_[key] = run;
        startMore(key);
        // run is a local shared_ptr, so reading run->links stays valid even if startMore has
        // erased the map entry.
        return Json{{"accepted", run->links.size()}}.dump();
    }

    std::string cancel(uint32_t page, std::string_view text) {
        auto read = readCancelRequest(text);
        if (auto *why = std::get_if<std::string>(&read))
            return error(*why);
        const auto found = runs_.find(Key{page, std::get<int64_t>(read)});
        if (found == runs_.end())
            return Json{{"cancelled", false}}.dump();
        // Cancelling wakes the running exchanges and clearing waiting keeps new ones from
        // starting, so done goes out once the in-flight ones report back.
        found->second->cancel->cancel();
        found->second->waiting.clear();
        return Json{{"cancelled", true}}.dump();
    }

    std::string hosts() const { return Json{{"extraHosts", settings_.extraHosts}}.dump(); }

private:
    using Key = std::pair<uint32_t, int64_t>;

    void startMore(const Key &key) {
        const auto found = runs_.find(key);
        if (found == runs_.end())
            return;
        // This copy of the shared_ptr keeps the Run alive through runs_.erase at the end of the
        // call.
        auto run = found->second;
        while (run->inFlight < kParallelPerRequest && !run->waiting.empty()) {
            const std::size_t index = run->waiting.front();
            run->waiting.pop_front();
            ++run->inFlight;
            // Callbacks hold only a weak pointer, so a job that ends after the service is gone
            // does nothing.
            std::weak_ptr<DealService> self = weak_from_this();
            // The work lambda captures the cache pointer, address, agent, hosts and cancel token
            // by value, so the worker reads no member of the service.
            jobs_.start<ResolveOutcome>(
                [cache = cache_, url = run->links[index], agent = settings_.userAgent,
                 hosts = settings_.hosts,
                 cancel = run->cancel] { return cache->resolve(url, agent, hosts, cancel.get()); },
                [self, key, index](ResolveOutcome &&outcome) {
                    if (auto live = self.lock())
                        live->ended(key, index, &outcome);
                },
                [self, key, index](const std::string &) {
                    if (auto live = self.lock())
                        live->ended(key, index, nullptr);
                });
        }
        // Reached when the last link ends and also when a cancel emptied the queue; "cancelled"
        // reports whether cancel was called on this run.
        if (run->inFlight == 0) {
            run->toPage(answerScript({{"request", run->request},
                                      {"done", true},
                                      {"cancelled", run->cancel->cancelled()}}));
            runs_.erase(key);
        }
    }

    // Runs when a started link's job ends, with a null outcome when the job reported an error text
    // instead of a result.
    void ended(const Key &key, std::size_t index, const ResolveOutcome *outcome) {
        const auto found = runs_.find(key);
        if (found == runs_.end())
            return;
        Run &run = *found->second;
        --run.inFlight;
        Json answer{{"request", run.request}, {"index", index}};
        // With no outcome the answer carries a fixed reason text; otherwise it carries the item id
        // and hop count, or the resolver's own reason.
        if (!outcome)
            answer["reason"] = "短链接无法打开";
        else if (const auto *link = std::get_if<ResolvedLink>(outcome)) {
            answer["itemId"] = link->itemId;
            answer["hops"] = link->hops;
        } else
            answer["reason"] = std::get<ResolveFailure>(*outcome).reason;
        run.toPage(answerScript(answer));
        // Each ended link frees one slot, so startMore can start the next waiting index or, with
        // nothing left in flight, send done.
        startMore(key);
    }

    DealCommandSettings settings_;
    std::shared_ptr<ShortLinkCache> cache_ = std::make_shared<ShortLinkCache>();
    std::map<Key, std::shared_ptr<Run>> runs_;
    ExchangeJobs jobs_; // last: it goes first, while the runs are still there
};

} // namespace

std::variant<ResolveRequest, std::string> readResolveRequest(std::string_view text) {
    const auto object = readObject(text, kMaxResolveText);
    if (!object)
        return std::string("the argument is not a JSON object within 64 KB");
    const auto request = requestNumber(*object);
    if (!request)
        return std::string("request must be a whole number from 1");
    const auto links = object->find("links");
    if (links == object->end() || !links->is_array() || links->empty() ||
        links->size() > kMaxResolveLinks)
        return std::string("links must be a list of 1 to 200 addresses");
    // The first bad link rejects the whole request, so nothing starts for a partly valid list.
    ResolveRequest read{*request, {}};
    for (const Json &link : *links) {
        if (!link.is_string() || link.get_ref<const std::string &>().empty() ||
            link.get_ref<const std::string &>().size() > kMaxLinkBytes)
            return std::string("each link must be a text of 1 to 2048 bytes");
        read.links.push_back(link.get<std::string>());
    }
    return read;
}

std::variant<int64_t, std::string> readCancelRequest(std::string_view text) {
    // A cancel argument is capped at 1024 bytes, far below the resolve cap.
    const auto object = readObject(text, 1024);
    if (!object)
        return std::string("the argument is not a JSON object");
    const auto request = requestNumber(*object);
    if (!request)
        return std::string("request must be a whole number from 1");
    return *request;
}

void addDealHandlers(CommandDispatcher &dispatcher, DealCommandSettings settings) {
    // The three handlers share one service; each handler's copy of the shared_ptr keeps it alive
    // while the handler exists.
    auto service = std::make_shared<DealService>(std::move(settings));
    dispatcher.add(deal_command::Resolve, [service](CommandContext &c) {
        c.replyCarried(service->resolve(c.senderPage(), c.carriedText()));
    });
    dispatcher.add(deal_command::Cancel, [service](CommandContext &c) {
        c.replyCarried(service->cancel(c.senderPage(), c.carriedText()));
    });
    dispatcher.add(deal_command::Hosts,
                   [service](CommandContext &c) { c.replyCarried(service->hosts()); });
}

} // namespace vorlane
