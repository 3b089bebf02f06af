/*
 * Reads the extra deal hosts from an environment value or, when that is unset or empty, from
 * hosts.ini in the config folder, and merges them into the default DealHosts. The list splits at
 * commas. Each entry is trimmed of spaces and tabs and lower-cased, kept only when it is a plain
 * host name, and dropped when it repeats.
 */
#include "platform/deal_settings.hpp"

#include "base/ascii_case.hpp"
#include "base/gobject_ptr.hpp"
#include "base/settings_file.hpp"

#include <algorithm>
#include <glib.h>

namespace vorlane {

namespace {

std::string configured(const std::string &configFolder) {
    // An empty folder name means no file is read.
    if (configFolder.empty())
        return {};
    const auto text = readSettingsFile(configFolder + "/hosts.ini");
    GKeyFilePtr file(g_key_file_new());
    if (!text || !g_key_file_load_from_data(file.get(), text->data(), text->size(), G_KEY_FILE_NONE,
                                            nullptr))
        return {};
    const GCharPtr value(g_key_file_get_string(file.get(), "Deals", "hosts", nullptr));
    // A missing file, group or key, or text that does not load, gives an empty list.
    return value ? value.get() : "";
}

bool plainHost(const std::string &host) {
    return !host.empty() && host.size() <= 253 && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    });
}

} // namespace

std::vector<std::string> extraDealHosts(const char *envValue, const std::string &configFolder) {
    const std::string list = envValue && *envValue ? envValue : configured(configFolder);
    std::vector<std::string> hosts;
    std::size_t at = 0;
    while (at <= list.size()) {
        const std::size_t end = std::min(list.find(',', at), list.size());
        std::string host = list.substr(at, end - at);
        host.erase(0, host.find_first_not_of(" \t"));
        // For an entry of only blanks, the first erase removes everything; find_last_not_of then
        // gives npos, and npos + 1 wraps to 0, so the second erase leaves it empty.
        host.erase(host.find_last_not_of(" \t") + 1);
        host = asciiLowered(host);
        // " A.Example , a.example" yields one host, "a.example".
        if (plainHost(host) && std::find(hosts.begin(), hosts.end(), host) == hosts.end())
            hosts.push_back(host);
        at = end + 1;
    }
    return hosts;
}

DealHosts dealHostsWith(const std::vector<std::string> &extra) {
    DealHosts hosts;
    for (const std::string &host : extra) {
        hosts.shortHosts.push_back(host);
        // Each extra host becomes an exact short host and an item domain, so its sub-domains count
        // as item hosts too.
        hosts.itemDomains.push_back(host);
    }
    return hosts;
}

} // namespace vorlane
