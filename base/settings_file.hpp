#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace vorlane {

// Far above any settings file of ours, far below what would stall a reader.
inline constexpr std::size_t kMaxSettingsFileBytes = 1u << 20;

// The text of a small settings file, read so that no file in its place can
// stall or flood the caller: opened without waiting (a FIFO has no writer to
// wait for), read only when it is a regular file of at most maxBytes.
// nullopt when the file is missing or refused; a refusal is logged, since the
// caller goes on with its defaults.
std::optional<std::string> readSettingsFile(const std::string &path,
                                            std::size_t maxBytes = kMaxSettingsFileBytes);

} // namespace vorlane
