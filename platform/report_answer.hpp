#pragma once
#include <string>

namespace vorlane {

// What the page gets of a media report reply: {"countMap":...,"datas":...}
// from "data" when "info"."ok" is true, "" when it is not, and a reply that
// is not JSON (an outcome code or "") as it is. Throws when JSON-looking
// text does not parse.
std::string reportAnswer(const std::string &reply);

} // namespace vorlane
