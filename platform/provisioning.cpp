#include "platform/provisioning.hpp"

#include "platform/json_reading.hpp"
#include "platform/platform_requests.hpp"
#include "platform/site_list.hpp"

namespace vorlane {

namespace {

constexpr int kLastPidPage = 100;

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

void Provisioning::lookUp() {
    status_ = 0;
    const std::string reply = api_.client.httpGet(api_.url(requests::siteLookup(api_.token())));
    if (!isJsonReply(reply)) {
        status_ = statusOfCode(reply);
        return;
    }
    const SiteLookup found = readSiteList(parseLenient(reply));
    status_ = found.status;
    // A look-up that finds nothing keeps the ids of an earlier one.
    if (found.siteId)
        siteId_ = *found.siteId;
    if (found.adzoneId)
        adzoneId_ = *found.adzoneId;
}

void Provisioning::getTkInfo(const StatusWriter &write) {
    try {
        lookUp();
    } catch (const std::exception &) {
        return;
    }
    write(status_);
}

void Provisioning::autoCreateTk(const std::string &qq, const StatusWriter &write) {
    if (status_ == 2 && createGuideadd(qq))
        getTkInfo(write);
    if (status_ == 22 && createAdzonecreate())
        getTkInfo(write);
}

bool Provisioning::create(const std::string &path, const std::vector<std::string> &fields) {
    try {
        return booleanMember(parseLenient(api_.client.formPost(api_.url(path), fields)), "ok");
    } catch (const std::exception &) {
        return false;
    }
}

bool Provisioning::createGuideadd(const std::string &qq) {
    const auto post = requests::createSite(qq, api_.token());
    return create(post.path, post.fields);
}

bool Provisioning::createAdzonecreate() {
    const auto post = requests::createAdzone(siteId_, api_.token());
    return create(post.path, post.fields);
}

std::string Provisioning::getMmid() {
    for (int page = 1; page <= kLastPidPage; ++page) {
        const std::string reply =
            api_.client.httpGet(api_.url(requests::pidSearch(page, api_.token())));
        if (!isJsonReply(reply))
            break;
        const PidPage found = readPidPage(parseLenient(reply));
        if (found.pid)
            return *found.pid;
        // Past the last page the list is absent: nothing further to look at.
        if (!found.listed)
            break;
    }
    return "null";
}

} // namespace vorlane
