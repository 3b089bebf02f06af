/*
 * Finds, creates and reports the user's site and ad zone through the publisher API. lookUp reads
 * the site list into ids and a status, and getTkInfo runs it and writes the status. autoCreateTk
 * acts on the status the last look-up left, creating a site on 2 and an ad zone on 22, each
 * followed by a fresh look-up. Ids and status live in the object and are handed back through
 * state().
 */
#include "platform/provisioning.hpp"

#include "platform/json_reading.hpp"
#include "platform/platform_requests.hpp"
#include "platform/site_list.hpp"

namespace vorlane {

namespace {

constexpr int kLastPidPage = 100;

// Maps the outcome codes that come back instead of JSON to statuses 3, 4 and 5; any other text
// gives 0.
uint8_t statusOfCode(const std::string &code) {
    if (code == "ndk")
        return 3;
    if (code == "nck")
        return 4;
    if (code == "ntk")
        return 5;
    return 0;
}

} // namespace

Provisioning::Step Provisioning::lookUp() {
    // Reset first, so a failed exchange leaves status 0 rather than the earlier status.
    status_ = 0;
    const ExchangeReply reply = api_.client.httpGet(api_.url(requests::siteLookup(api_.token())));
    if (!reply)
        return reply.error();
    if (!isJsonReply(*reply)) {
        status_ = statusOfCode(*reply);
        return Done{};
    }
    SiteLookup found;
    try {
        found = readSiteList(parseLenient(*reply));
    } catch (const JsonError &error) {
        return HttpFailure{std::string("the site list cannot be read: ") + error.what()};
    }
    status_ = found.status;
    // A look-up that finds nothing keeps the ids of an earlier one.
    if (found.siteId)
        siteId_ = *found.siteId;
    if (found.adzoneId)
        adzoneId_ = *found.adzoneId;
    return Done{};
}

Provisioning::Step Provisioning::getTkInfo(const StatusWriter &write) {
    Step looked = lookUp();
    if (looked)
        write(status_);
    return looked;
}

Provisioning::Step Provisioning::autoCreateTk(const std::string &qq, const StatusWriter &write) {
    // Status 2 falls through to the 22 check: after a site is created, the new look-up may report
    // 22, and the ad zone is then created in the same call.
    if (status_ == 2) {
        const auto created = createGuideadd(qq);
        if (!created)
            return created.error();
        // When the platform answers that nothing was created, no look-up runs and the check below
        // still sees 2.
        if (*created)
            if (Step looked = getTkInfo(write); !looked)
                return looked;
    }
    if (status_ == 22) {
        const auto created = createAdzonecreate();
        if (!created)
            return created.error();
        if (*created)
            return getTkInfo(write);
    }
    return Done{};
}

// A non-JSON reply counts as not created rather than as a failure, so the caller does not look up
// again.
Expected<bool, HttpFailure> Provisioning::create(const std::string &path,
                                                 const std::vector<std::string> &fields) {
    const ExchangeReply reply = api_.client.formPost(api_.url(path), fields);
    if (!reply)
        return reply.error();
    // Any other answer (an outcome code, a page) created nothing.
    if (!isJsonReply(*reply))
        return false;
    try {
        return booleanMember(parseLenient(*reply), "ok");
    } catch (const JsonError &error) {
        return HttpFailure{std::string("the answer cannot be read: ") + error.what()};
    }
}

Expected<bool, HttpFailure> Provisioning::createGuideadd(const std::string &qq) {
    const auto post = requests::createSite(qq, api_.token());
    return create(post.path, post.fields);
}

Expected<bool, HttpFailure> Provisioning::createAdzonecreate() {
    const auto post = requests::createAdzone(siteId_, api_.token());
    return create(post.path, post.fields);
}

ExchangeReply Provisioning::getMmid() {
    // Pages from 1 to kLastPidPage and stops at the first PID found; a reply that is not JSON ends
    // the search as well.
    for (int page = 1; page <= kLastPidPage; ++page) {
        const ExchangeReply reply =
            api_.client.httpGet(api_.url(requests::pidSearch(page, api_.token())));
        if (!reply)
            return reply;
        if (!isJsonReply(*reply))
            break;
        const PidPage found = readPidPage(parseLenient(*reply));
        if (found.pid)
            return *found.pid;
        // Past the last page the list is absent: nothing further to look at.
        if (!found.listed)
            break;
    }
    // The text null, not "", is the answer when no PID was found.
    return std::string("null");
}

} // namespace vorlane
