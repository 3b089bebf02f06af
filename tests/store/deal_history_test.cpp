/*
 * Exercises the deal-history functions through StoreService's text interface: each call dumps a
 * JSON argument, passes it to handle with a function name and parses the JSON reply. The fixture
 * keeps the database in a temporary directory and can reopen store and service on the same file to
 * act as a restart. The injected clock returns the fixture's now, so each deal's time is set by
 * the test. Tests cover listing order, literal search, refused arguments and the cap on kept
 * deals.
 */
#include "store/deal_history.hpp"
#include "store/store_service.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace {

using namespace vorlane::store;
using nlohmann::json;
namespace fs = std::filesystem;

struct DealHistoryTest : testing::Test {
    vorlane::test::TempDir temp;
    Seconds now = 1796832000;
    std::optional<CampaignStore> store;
    std::optional<StoreService> service;

    void SetUp() override { open(); }
    // The service is dropped first because it was built from the old *store; reopening the same
    // file is how the test checks that deals persist.
    void open() {
        service.reset();
        store.emplace((temp.path() / "vorlane.db").string());
        service.emplace(
            *store, [this] { return now; }, [](Seconds) { return Seconds{0}; }, 7);
    }
    json call(const char *function, const json &argument) {
        return json::parse(service->handle(function, argument.dump()));
    }
    json deal(const std::string &original, const std::string &converted) {
        return {
            {"original", original}, {"converted", converted}, {"items", 2}, {"commission", "3.20"}};
    }
};

TEST_F(DealHistoryTest, KeptAcrossRestartsNewestFirstAndSearchedAsTyped) {
    ASSERT_TRUE(call("addDeal", deal("线报 100%_好价 m.tb.cn/h.a", "线报 100%_好价 s.own/1"))
                    .contains("id"));
    // The second deal is 60 s newer, so the listing must put it first and its at must equal the
    // current now.
    now += 60;
    ASSERT_TRUE(call("addDeal", deal("第二条 普洱茶", "第二条 普洱茶 ￥Own1A1￥")).contains("id"));
    // Nothing written before this point survives except what reached the database file.
    open();
    const json all = call("deals", json::object());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]["original"], "第二条 普洱茶");
    EXPECT_EQ(all[0]["at"], now);
    EXPECT_EQ(all[1]["converted"], "线报 100%_好价 s.own/1");
    EXPECT_EQ(all[1]["items"], 2);
    EXPECT_EQ(all[1]["commission"], "3.20");
    // % and _ are the user's characters, not patterns.
    EXPECT_EQ(call("deals", {{"query", "0%_"}}).size(), 1u);
    EXPECT_EQ(call("deals", {{"query", "%"}}).size(), 1u);
    EXPECT_EQ(call("deals", {{"query", "Own1A1"}}).size(), 1u);
    // A query that would close a quoted SQL string finds nothing, and the deals table must still
    // be there for the count in the next test's check.
    EXPECT_EQ(call("deals", {{"query", "'; DROP TABLE deals; --"}}).size(), 0u);
    EXPECT_EQ(call("deals", {{"limit", 1}}).size(), 1u);
}

TEST_F(DealHistoryTest, BadArgumentsAreRefusedAndOnlyTheNewestAreKept) {
    // Each argument breaks one rule: converted missing, a number as original, original one
    // character past kMaxDealText, negative items, a number as commission.
    const json bad[] = {
        {{"original", "a"}, {"items", 1}, {"commission", ""}},
        {{"original", 5}, {"converted", "b"}, {"items", 1}, {"commission", ""}},
        {{"original", std::string(kMaxDealText + 1, 'x')},
         {"converted", "b"},
         {"items", 1},
         {"commission", ""}},
        {{"original", "a"}, {"converted", "b"}, {"items", -1}, {"commission", ""}},
        {{"original", "a"}, {"converted", "b"}, {"items", 1}, {"commission", 3.2}},
    };
    for (const json &argument : bad)
        EXPECT_TRUE(call("addDeal", argument).contains("error")) << argument.dump().substr(0, 80);
    // Limits of 0 and 201 are refused, and so are a non-string query and one of 201 characters.
    for (const json &argument : {json{{"limit", 0}}, json{{"limit", 201}}, json{{"query", 1}},
                                 json{{"query", std::string(201, 'q')}}})
        EXPECT_TRUE(call("deals", argument).contains("error")) << argument.dump().substr(0, 80);

    // kKeptDeals + 3 deals a second apart go past the cap by three: deal 0 must be gone and the
    // newest, numbered kKeptDeals + 2, still found.
    for (int i = 0; i < kKeptDeals + 3; ++i) {
        now += 1;
        call("addDeal", deal("线报 " + std::to_string(i), "转换后"));
    }
    EXPECT_EQ(call("deals", {{"query", "线报 0"}}).size(), 0u) << "the oldest went";
    EXPECT_EQ(call("deals", {{"query", "线报 " + std::to_string(kKeptDeals + 2)}}).size(), 1u);
    // The rows are counted in the table itself, so the cap is checked in storage and not only in
    // what deals returns.
    Statement count = store->database().prepare("SELECT count(*) FROM deals");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.integer(0), kKeptDeals);
}

} // namespace
