#pragma once
#include <optional>
#include <string>

namespace vorlane {

// The session-private folder that holds the mailbox, the instance lock and the
// message ports: $XDG_RUNTIME_DIR, else /tmp/vorlane-<uid> (mode 0700).
// Empty when no safe folder can be had (the fallback exists but is not ours
// or is open to others).
std::optional<std::string> runtimeDir();

} // namespace vorlane
