#pragma once
#include "tests/support/page_server.hpp"

#include <string>

namespace vorlane::test {

// Joins the flood pages' barrier for a round (the pages wait there, then
// start together): a GET of /barrier on the page server.
bool startFloodRound(const PageServer &site, int round);

} // namespace vorlane::test
