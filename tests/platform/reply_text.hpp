#pragma once
#include "platform/platform_client.hpp"

#include <string>

namespace vorlane::test {

// A reply's text, or the failure spelled so that a comparison shows it.
inline std::string textOf(const ExchangeReply &reply) {
    return reply ? *reply : "<failed: " + reply.error().reason + ">";
}

} // namespace vorlane::test
