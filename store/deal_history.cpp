/*
 * Stores converted deal messages in the deals table and answers the page's addDeal and deals
 * commands. addDealJson checks each argument's type and size, stamps the entry with the given time
 * and passes it to DealHistory::add. add inserts the row and trims the table to the newest
 * kKeptDeals inside one transaction. dealsJson checks an optional query and limit, runs
 * DealHistory::find and turns each row into a JSON object.
 */
#include "store/deal_history.hpp"

#include "store/store_json.hpp"

namespace vorlane::store {

int64_t DealHistory::add(const DealEntry &entry) {
    // The insert and the trim share one transaction, so after each add the table holds at most
    // kKeptDeals rows. If either statement throws, the Transaction destructor rolls both back.
    Transaction step(db_);
    db_.prepare("INSERT INTO deals(at, original, converted, items, commission) "
                "VALUES(?, ?, ?, ?, ?)")
        .bind(1, entry.at)
        .bind(2, entry.original)
        .bind(3, entry.converted)
        .bind(4, entry.items)
        .bind(5, entry.commission)
        .run();
    // Read before the trim, so it is the inserted row's rowid.
    const int64_t id = db_.lastInsertId();
    // Keeps the kKeptDeals newest by at, with the higher id winning a tie. For example, with 501
    // rows the single oldest goes.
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
    // The same query is bound three times. An empty query makes the first test true, so every row
    // matches and only the order and the limit apply.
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

// True only when the member is present, is a JSON string and is at most cap bytes long. A missing
// member and a number both fail.
bool textWithin(const Json &arg, const char *name, std::size_t cap) {
    return arg.contains(name) && arg[name].is_string() &&
           arg[name].get_ref<const std::string &>().size() <= cap;
}

} // namespace

Json addDealJson(Database &db, const Json &arg, Seconds now) {
    if (!textWithin(arg, "original", kMaxDealText) || !textWithin(arg, "converted", kMaxDealText))
        throw BadArgument("original and converted must be texts of at most 64 KB");
    // A float such as 3.0 is refused, because is_number_integer is false for it.
    if (!arg.contains("items") || !arg["items"].is_number_integer() ||
        arg["items"].get<int64_t>() < 0 || arg["items"].get<int64_t>() > 10000)
        throw BadArgument("items must be a count");
    if (!textWithin(arg, "commission", 32))
        throw BadArgument("commission must be a short text");
    // The id is not stored: the INSERT leaves it to SQLite, and add returns the one assigned.
    const DealEntry entry{0,
                          now,
                          arg["original"].get<std::string>(),
                          arg["converted"].get<std::string>(),
                          arg["items"].get<int64_t>(),
                          arg["commission"].get<std::string>()};
    return Json{{"id", DealHistory(db).add(entry)}};
}

Json dealsJson(Database &db, const Json &arg) {
    // An absent query stays empty, which find takes as matching every row.
    std::string query;
    if (arg.contains("query")) {
        if (!textWithin(arg, "query", kMaxQuery))
            throw BadArgument("query must be a text of at most 200 bytes");
        query = arg["query"].get<std::string>();
    }
    int64_t limit = 50;
    if (arg.contains("limit")) {
        if (!arg["limit"].is_number_integer() || arg["limit"].get<int64_t>() < 1 ||
            arg["limit"].get<int64_t>() > kMaxListed)
            throw BadArgument("limit is 1 to 200");
        limit = arg["limit"].get<int64_t>();
    }
    // An empty result answers [] rather than null.
    Json list = Json::array();
    for (const DealEntry &entry : DealHistory(db).find(query, limit))
        list.push_back({{"id", entry.id},
                        {"at", entry.at},
                        {"original", entry.original},
                        {"converted", entry.converted},
                        {"items", entry.items},
                        {"commission", entry.commission}});
    return list;
}

} // namespace vorlane::store
