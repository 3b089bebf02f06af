#pragma once
#include "store/database.hpp"
#include "store/local_time.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::store {

// A converted deal message as the user last had it.
struct DealEntry {
    int64_t id = 0;
    Seconds at = 0;
    std::string original;
    std::string converted;
    int64_t items = 0;
    std::string commission; // as the page showed it, e.g. "12.10"
};

inline constexpr std::size_t kMaxDealText = 64u << 10;
inline constexpr int64_t kKeptDeals = 500;

// The converted messages, newest first; the oldest go past kKeptDeals.
class DealHistory {
public:
    explicit DealHistory(Database &db) : db_(db) {}

    int64_t add(const DealEntry &entry);
    // Entries whose original or converted text holds `query` (all when
    // empty), newest first, at most `limit`.
    std::vector<DealEntry> find(const std::string &query, int64_t limit);

private:
    Database &db_;
};

// The page's commands on it. Throw BadArgument on an argument that breaks
// the rules.
//   addDeal {original, converted, items, commission} -> {"id":n}
//   deals {query?, limit? 1..200 (50)} -> [{id, at, original, converted, items, commission}]
nlohmann::json addDealJson(Database &db, const nlohmann::json &arg, Seconds now);
nlohmann::json dealsJson(Database &db, const nlohmann::json &arg);

} // namespace vorlane::store
