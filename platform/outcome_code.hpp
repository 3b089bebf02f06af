#pragma once
#include <string>
#include <string_view>

namespace vorlane {

// The text that stands in for a platform page that is not data: "ndk" for the
// access-denied page, "nck" for the sign-in page, "ntk" for the rate-limit
// page, tested in that order on the path and query (case ignored); "" else.
std::string outcomeCode(std::string_view pathAndQuery);

// The path and, when present, "?" and the query of an absolute address, as
// sent; scheme, user, host, port and fragment are left out.
std::string pathAndQuery(std::string_view url);

} // namespace vorlane
