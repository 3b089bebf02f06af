/*
 * Enters a flood round at the page server's three-party barrier and is true only on a 200 answer
 * of "go".
 */
#include "tests/support/flood_run.hpp"

#include <httplib.h>

namespace vorlane::test {

bool startFloodRound(const PageServer &site, int round) {
    httplib::Client client(site.origin());
    // The 30 s read timeout outlasts the server's 20 s barrier wait, so a "timeout" answer still
    // arrives.
    client.set_read_timeout(30, 0);
    auto answer = client.Get("/barrier?name=go-" + std::to_string(round) + "&parties=3");
    return answer && answer->status == 200 && answer->body == "go";
}

} // namespace vorlane::test
