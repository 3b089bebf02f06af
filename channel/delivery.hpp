#pragma once
#include <cstdint>

namespace vorlane {

// How a command travels: sent (the caller waits for the reply) or posted
// (queued; the caller goes on). The values are those on the wire.
enum class Delivery : uint32_t { Sent = 1, Posted = 2 };

} // namespace vorlane
