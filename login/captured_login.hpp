#pragma once
#include <cstdint>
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

CapturedLogin joinCookies(const std::vector<std::pair<std::string, std::string>> &cookies);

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
