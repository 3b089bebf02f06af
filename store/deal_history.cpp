#include "store/deal_history.hpp"

#include <nlohmann/json.hpp>

namespace vorlane::store {

int64_t DealHistory::add(const DealEntry &entry) {
    Transaction step(db_);
    db_.prepare("INSERT INTO deals(at, original, converted, items, commission) "
                "VALUES(?, ?, ?, ?, ?)")
        .bind(1, entry.at)
        .bind(2, entry.original)
        .bind(3, entry.converted)
        .bind(4, entry.items)
        .bind(5, entry.commission)
        .run();
    const int64_t id = db_.lastInsertId();
    db_.prepare("DELETE FROM deals WHERE id NOT IN "
                "(SELECT id FROM deals ORDER BY at DESC, id DESC LIMIT ?)")
        .bind(1, kKeptDeals)
        .run();
    step.commit();
    return id;
}

std::vector<DealEntry> DealHistory::find(const std::string &query, int64_t limit) {
    // instr, not LIKE: the user's text is matched as it is, % and _ included.
    Statement select =
        db_.prepare("SELECT id, at, original, converted, items, commission FROM deals "
                    "WHERE ? = '' OR instr(original, ?) > 0 OR instr(converted, ?) > 0 "
                    "ORDER BY at DESC, id DESC LIMIT ?");
    select.bind(1, query).bind(2, query).bind(3, query).bind(4, limit);
    std::vector<DealEntry> found;
    while (select.step())
        found.push_back({select.integer(0), select.integer(1), select.text(2), select.text(3),
                         select.integer(4), select.text(5)});
    return found;
}

namespace {

constexpr std::size_t kMaxQuery = 200;
constexpr int64_t kMaxListed = 200;

std::string error(const std::string &why) {
    return nlohmann::json{{"error", why}}.dump();
}

bool textWithin(const nlohmann::json &arg, const char *name, std::size_t cap) {
    return arg.contains(name) && arg[name].is_string() &&
           arg[name].get_ref<const std::string &>().size() <= cap;
}

} // namespace

std::string dealCommand(Database &db, std::string_view function, const nlohmann::json &arg,
                        Seconds now) {
    DealHistory history(db);
    if (function == "addDeal") {
        if (!textWithin(arg, "original", kMaxDealText) ||
            !textWithin(arg, "converted", kMaxDealText))
            return error("original and converted must be texts of at most 64 KB");
        if (!arg.contains("items") || !arg["items"].is_number_integer() ||
            arg["items"].get<int64_t>() < 0 || arg["items"].get<int64_t>() > 10000)
            return error("items must be a count");
        if (!textWithin(arg, "commission", 32))
            return error("commission must be a short text");
        const DealEntry entry{0,
                              now,
                              arg["original"].get<std::string>(),
                              arg["converted"].get<std::string>(),
                              arg["items"].get<int64_t>(),
                              arg["commission"].get<std::string>()};
        return nlohmann::json{{"id", history.add(entry)}}.dump();
    }
    std::string query;
    if (arg.contains("query")) {
        if (!textWithin(arg, "query", kMaxQuery))
            return error("query must be a text of at most 200 bytes");
        query = arg["query"].get<std::string>();
    }
    int64_t limit = 50;
    if (arg.contains("limit")) {
        if (!arg["limit"].is_number_integer() || arg["limit"].get<int64_t>() < 1 ||
            arg["limit"].get<int64_t>() > kMaxListed)
            return error("limit is 1 to 200");
        limit = arg["limit"].get<int64_t>();
    }
    nlohmann::json list = nlohmann::json::array();
    for (const DealEntry &entry : history.find(query, limit))
        list.push_back({{"id", entry.id},
                        {"at", entry.at},
                        {"original", entry.original},
                        {"converted", entry.converted},
                        {"items", entry.items},
                        {"commission", entry.commission}});
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace vorlane::store
