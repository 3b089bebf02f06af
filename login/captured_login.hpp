#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorlane {

// What one visit of the home page's cookies yields: the cookies as
// name=value joined by "; " in the order the engine hands them over, and
// the value of the last cookie named "_tb_token_" (name in any letter case,
// value as it is). Empty token when there is none.
struct CapturedLogin {
    std::string cookie;
    std::string token;
    bool operator==(const CapturedLogin &) const = default;
};

// What one capture may hold. The platform's servers take a Cookie header of
// a few kilobytes; a jar past these bounds is no login anyone can send and
// would only bloat the registry copy and every request.
constexpr std::size_t kMaxCapturedCookies = 300;
constexpr std::size_t kMaxCookieText = 32 * 1024;

// Nothing when there are more than kMaxCapturedCookies cookies or the joined
// text is longer than kMaxCookieText.
std::optional<CapturedLogin>
joinCookies(const std::vector<std::pair<std::string, std::string>> &cookies);

// The page the login window shows in place of a refused capture.
std::string refusedCaptureHtml();

// Numbers the captures, so that an answer of an older one, arriving after a
// newer one started, is dropped: the login never mixes two visits.
class CaptureGenerations {
public:
    uint64_t start() { return ++current_; }
    bool isCurrent(uint64_t generation) const { return generation == current_; }
    // Drops every capture in flight.
    void forget() { ++current_; }

private:
    uint64_t current_ = 0;
};

} // namespace vorlane
