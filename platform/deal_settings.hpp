#pragma once
#include "platform/deal_hosts.hpp"

#include <string>
#include <vector>

namespace vorlane {

// Hosts added to the deal hosts: from $VORLANE_DEAL_HOSTS (comma-separated),
// else the key `hosts` of group [Deals] in <configFolder>/hosts.ini. A host
// named here counts as a short-link host and an item host, so an emulated
// platform on loopback can stand in for the real ones. Entries that are not
// plain host names are left out.
std::vector<std::string> extraDealHosts(const char *envValue, const std::string &configFolder);

// The real deal hosts with the extra ones added.
DealHosts dealHostsWith(const std::vector<std::string> &extra);

} // namespace vorlane
