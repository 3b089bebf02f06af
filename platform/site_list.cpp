/*
 * Reads two platform replies for the entries named requests::kSiteName and requests::kAdzoneName:
 * the site list under data.otherAdzones, and one page of data.pagelist.
 */
#include "platform/site_list.hpp"

#include "platform/platform_requests.hpp"

namespace vorlane {

namespace {

// Returns the first element whose name matches; a null list or no match gives null.
const Json *firstNamed(const Json *list, std::string_view name) {
    if (!list)
        return nullptr;
    for (const Json &element : *list)
        if (textMember(element, "name") == name)
            return &element;
    return nullptr;
}

} // namespace

SiteLookup readSiteList(const Json &reply) {
    SiteLookup found;
    const Json *sites = arrayMember(objectMember(reply, "data"), "otherAdzones");
    const Json *site = firstNamed(sites, requests::kSiteName);
    if (!site)
        return found;
    // Status goes from 2 to 22 once the site is found, and to 1 only when its sub list also holds
    // the ad zone.
    found.status = 22;
    found.siteId = textMember(*site, "id");
    if (const Json *adzone = firstNamed(arrayMember(*site, "sub"), requests::kAdzoneName)) {
        found.status = 1;
        found.adzoneId = textMember(*adzone, "id");
    }
    return found;
}

PidPage readPidPage(const Json &reply) {
    const Json *list = arrayMember(objectMember(reply, "data"), "pagelist");
    if (!list)
        return {};
    const Json *adzone = firstNamed(list, requests::kAdzoneName);
    // listed is true whenever pagelist exists, even when the ad zone is not on this page, so
    // paging can go on.
    return {true, adzone ? std::optional(textMember(*adzone, "adzonePid")) : std::nullopt};
}

} // namespace vorlane
