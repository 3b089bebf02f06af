#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vorlane {

// The script that hands a link reply to the page function the page named:
// fun(iid,reply);. No outside text becomes code: a JSON reply goes in as the
// compact text of the parsed object, anything else as a string literal; an
// item id that is not a plain decimal integer goes in as a string literal.
// A function name that is not a plain (possibly dotted) identifier gets no
// call at all: empty.
std::optional<std::string> callbackScript(std::string_view fun, std::string_view iid,
                                          const std::string &reply);

} // namespace vorlane
