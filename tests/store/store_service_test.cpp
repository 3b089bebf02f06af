/*
 * Tests StoreService, which takes a function name or command number with JSON text and answers
 * with JSON text, over a CampaignStore in a temporary folder. The fixture gives the service a
 * clock that reads the test's `now` and a fixed local offset. Tests move `now` to drive the
 * duplicate guard, pacing, missed schedules and quiet hours. open() replaces the service and the
 * store on the same file, which stands for the program starting again.
 */
#include "store/store_service.hpp"

#include "channel/command_table.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace {

using namespace vorlane::store;
using nlohmann::json;
namespace fs = std::filesystem;

// Ignores the instant and always returns 28800 s, so local 10:00 on day 0 is kMidnight + 36000.
const LocalOffset kBeijing = [](Seconds) { return Seconds{8 * 3600}; };
constexpr Seconds kMidnight = 1796832000; // 2026-12-10 00:00 in Beijing

struct ServiceTest : testing::Test {
    vorlane::test::TempDir temp;
    fs::path dir = temp.path();
    // Starts at 10:00 local on day 0.
    Seconds now = kMidnight + 10 * 3600;
    std::optional<CampaignStore> store;
    std::optional<StoreService> service;

    void SetUp() override { open(); }
    // The service is dropped before the store is replaced, so no service outlives the store it was
    // built with.
    void open() {
        service.reset();
        store.emplace((dir / "vorlane.db").string());
        service.emplace(
            *store, [this] { return now; }, kBeijing, 7);
    }
    // The reply must be valid JSON even for errors; json::parse throws otherwise and fails the
    // test.
    json call(const char *function, const json &argument = json::object()) {
        return json::parse(service->handle(function, argument.dump()));
    }
    // Two items, one with a numeric id and one with a string id, times two targets give four
    // units. Pacing is an 8 to 20 s gap with at most 2 per hour.
    json campaign(const json &schedule = {{"kind", "manual"}}) {
        return {{"name", "测试"},
                {"template", "{title}"},
                {"items", {{{"id", 101}}, {{"id", "202"}}}},
                {"targets", {{{"kind", "qq"}, {"name", "A"}}, {{"kind", "wx"}, {"name", "B"}}}},
                {"pacing", {{"minGap", 8}, {"maxGap", 20}, {"perHour", 2}}},
                {"schedule", schedule}};
    }
};

// Every case must come back as a reply holding "error": empty targets, an unknown kind, a min gap
// above the max gap, a missing name, an oversized gap, a negative gap, an hour of 25, a
// non-object, non-JSON text, deep nesting, an unknown outcome, a run given as a string, "started"
// given as an outcome, and an unknown function.
TEST_F(ServiceTest, ArgumentsThatBreakTheRulesAreRefused) {
    json noTargets = campaign();
    noTargets["targets"] = json::array();
    json badKind = campaign();
    badKind["targets"][0]["kind"] = "sms";
    json badPacing = campaign();
    badPacing["pacing"] = {{"minGap", 30}, {"maxGap", 10}};
    json noName = campaign();
    noName.erase("name");
    json hugeGap = campaign();
    hugeGap["pacing"] = {{"minGap", 0}, {"maxGap", 4611686018427387904}};
    // A thousand nested arrays under one key; the reply must be an error object rather than a
    // crash.
    const std::string deep = "{\"a\":" + std::string(1000, '[') + std::string(1000, ']') + "}";
    const struct {
        const char *function;
        std::string argument;
    } cases[] = {
        {"addCampaign", noTargets.dump()},
        {"addCampaign", badKind.dump()},
        {"addCampaign", badPacing.dump()},
        {"addCampaign", noName.dump()},
        {"addCampaign", hugeGap.dump()},
        {"saveSettings", R"({"pacing":{"minGap":-1}})"},
        {"estimateEnd", R"({"pacing":{"quiet":{"start":"25:00","end":"07:00"}},"remaining":1})"},
        {"addCampaign", "[1,2]"},
        {"addCampaign", "not json"},
        {"history", deep},
        {"history", R"({"outcome":"lost"})"},
        {"progress", R"({"run":"1"})"},
        {"deliveryOutcome", R"({"delivery":1,"outcome":"started"})"},
        {"noSuchFunction", "{}"},
    };
    // The argument is cut to 80 characters so the deep case does not flood the failure message.
    for (const auto &c : cases)
        EXPECT_TRUE(json::parse(service->handle(c.function, c.argument)).contains("error"))
            << c.function << " " << c.argument.substr(0, 80);
}

TEST_F(ServiceTest, ARunWithTheGuardPacingAndHistory) {
    const json added = call("addCampaign", campaign());
    ASSERT_TRUE(added.contains("id")) << added;
    const json run = call("startRun", {{"campaign", added["id"]}});
    // 2 items × 2 targets = 4.
    EXPECT_EQ(run["total"], 4);
    const json first = call("deliveryStart", {{"run", run["run"]}, {"unit", 0}, {"digest", "d"}});
    EXPECT_EQ(call("deliveryOutcome", {{"delivery", first["delivery"]}, {"outcome", "sent"}}),
              json({{"ok", true}}));
    // The pacing: a gap in range; the hourly cap of 2 is not reached yet.
    const json slot = call("nextSlot", {{"campaign", added["id"]}});
    // One of the two hourly sends is used, so the wait comes only from the 8 to 20 s gap.
    EXPECT_GE(slot["wait"].get<Seconds>(), 8);
    EXPECT_LE(slot["wait"].get<Seconds>(), 20);
    // A second run the next hour: item 101 to A was sent within 24 h.
    now += 3600;
    const json next = call("startRun", {{"campaign", added["id"]}});
    EXPECT_NE(next["run"], run["run"]);
    // Unit 0 is the same item and target as the unit already sent, so it is skipped instead of
    // started.
    EXPECT_EQ(call("deliveryStart", {{"run", next["run"]}, {"unit", 0}})["skipped"], "duplicate");
    EXPECT_FALSE(call("deliveryStart", {{"run", next["run"]}, {"unit", 1}}).contains("skipped"));
    // With the guard's window shortened to zero hours, the same item goes again.
    call("saveSettings", {{"guardHours", 0}});
    now += 1;
    EXPECT_FALSE(call("deliveryStart", {{"run", next["run"]}, {"unit", 2}}).contains("skipped"));
    // History comes newest first: the 10:00 send is at index 2, the 11:00 skip at index 1, and the
    // newest start to A at index 0.
    const json rows = call("history", {{"target", "A"}});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2]["outcome"], "sent");
    EXPECT_EQ(rows[1]["outcome"], "skipped");
    EXPECT_EQ(rows[1]["reason"], "duplicate");
    const json counts = call("counts");
    EXPECT_EQ(counts[0]["sent"], 1);
    EXPECT_EQ(counts[0]["skipped"], 1);
    // The two units started in the second run got no outcome, so they count as started.
    EXPECT_EQ(counts[0]["started"], 2);
    // Removing the campaign takes it off the list, not out of the history.
    EXPECT_EQ(call("removeCampaign", {{"id", added["id"]}}), json({{"ok", true}}));
    EXPECT_TRUE(call("campaigns").empty());
    EXPECT_EQ(call("history", {{"target", "A"}}).size(), 3u);
    EXPECT_EQ(call("counts")[0]["sent"], 1);
}

// The first run ends after unit 0 is sent. After a restart the campaign lists that run as
// unfinished, and resuming returns the same run id with resumeAt 1 instead of creating a new run.
TEST_F(ServiceTest, AnInterruptedRunIsShownAndResumedOnTheUsersWord) {
    const json added = call("addCampaign", campaign());
    const json run = call("startRun", {{"campaign", added["id"]}});
    call("deliveryOutcome",
         {{"delivery", call("deliveryStart", {{"run", run["run"]}, {"unit", 0}})["delivery"]},
          {"outcome", "sent"}});
    open(); // the program starts again
    const json listed = call("campaigns");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["unfinished"]["resumeAt"], 1);
    EXPECT_EQ(listed[0]["unfinished"]["units"][0], "sent");
    const json resumed = call("startRun", {{"campaign", added["id"]}, {"resume", true}});
    EXPECT_EQ(resumed["run"], run["run"]);
    EXPECT_EQ(resumed["resumeAt"], 1);
}

// Seen at 10:00 on day 0 and again at 21:00 on day 1. The first plan missed 20:30 on day 0, then
// 09:00 and 20:30 on day 1; day 0's 09:00 came before it was seen. The second plan ran at 20:30 on
// day 0, so only day 1's 20:30 counts, for 4 in all.
TEST_F(ServiceTest, RunsMissedWhileClosedAreReportedNotRun) {
    const json added =
        call("addCampaign", campaign({{"kind", "daily"}, {"times", {"09:00", "20:30"}}}));
    service->markSeen(); // 10:00 on day 0
    // Another plan, last seen at 20:29 on day 0, ran at 20:30 and then the
    // program was closed: that run is not missed.
    const json ran = call("addCampaign", campaign({{"kind", "daily"}, {"times", {"20:30"}}}));
    // 20:30 local: kMidnight + 20 × 3600 + 1800.
    now = kMidnight + 20 * 3600 + 1800;
    call("startRun", {{"campaign", ran["id"]}});
    now = kMidnight + 86400 + 21 * 3600; // 21:00 next day, the program was closed
    open();
    service->markSeen();
    const json missed = call("missedRuns");
    // The first plan: 20:30, 09:00, 20:30; the second: only the next day's.
    ASSERT_EQ(missed.size(), 4u) << missed;
    EXPECT_EQ(missed[0]["at"], kMidnight + 20 * 3600 + 1800);
    EXPECT_EQ(missed[0]["campaign"], added["id"]);
    EXPECT_EQ(missed[3]["campaign"], ran["id"]);
    EXPECT_EQ(missed[3]["at"], kMidnight + 86400 + 20 * 3600 + 1800);
    // 20:30 on day 1 has passed at 21:00, so the next run is 09:00 on day 2.
    EXPECT_EQ(call("campaigns")[0]["nextRun"], kMidnight + 2 * 86400 + 9 * 3600);
}

TEST_F(ServiceTest, PacingIsKeptAsASettingAndEstimatedBeforeACampaignExists) {
    // Default pacing when nothing has been saved.
    EXPECT_EQ(call("settings")["pacing"], json({{"minGap", 8}, {"maxGap", 20}, {"perHour", 0}}));
    const json quiet = {{"minGap", 10},
                        {"maxGap", 10},
                        {"perHour", 0},
                        {"quiet", {{"start", "10:00"}, {"end", "11:00"}}}};
    call("saveSettings", {{"pacing", quiet}});
    // Reopening shows that the saved pacing, quiet hours included, comes back from the file.
    open();
    EXPECT_EQ(call("settings")["pacing"], quiet);
    // It is 10:00: quiet until 11:00, then three deliveries of 5 s, 10 s apart.
    const json end =
        call("estimateEnd", {{"pacing", quiet}, {"remaining", 3}, {"deliverySeconds", 5}});
    EXPECT_GE(end["at"].get<Seconds>(), now + 3600 + 3 * 5);
    EXPECT_LE(end["at"].get<Seconds>(), now + 3600 + 3 * 15);
}

} // namespace

// The commands by number reach the handler of that command, and numbers
// outside the store's range are refused.
TEST_F(ServiceTest, CommandNumbersRouteToTheirHandlers) {
    namespace cmd = vorlane::store_command;
    // Uses the numeric overload of handle instead of the function name.
    const auto byNumber = [&](uint32_t number, const json &argument) {
        return json::parse(service->handle(number, argument.dump()));
    };
    const json pacing = {{"minGap", 8}, {"maxGap", 20}, {"perHour", 2}};
    EXPECT_TRUE(byNumber(cmd::Settings, json::object()).contains("guardHours"));
    EXPECT_EQ(byNumber(cmd::SaveSettings, {{"guardHours", 5}})["guardHours"], 5);
    // Both calls take the same pacing; "gap" in one reply and only "at" in the other shows they
    // reach different handlers.
    EXPECT_TRUE(byNumber(cmd::NextSlot, {{"pacing", pacing}}).contains("gap"));
    const json end = byNumber(cmd::EstimateEnd, {{"pacing", pacing}, {"remaining", 1}});
    EXPECT_TRUE(end.contains("at") && !end.contains("gap")) << end;
    const json added = byNumber(cmd::AddCampaign, campaign());
    ASSERT_TRUE(added.contains("id")) << added;
    EXPECT_EQ(byNumber(cmd::Campaigns, json::object())[0]["id"], added["id"]);
    EXPECT_EQ(byNumber(cmd::Counts, json::object())[0]["campaign"], added["id"]);
    EXPECT_EQ(byNumber(cmd::StartRun, {{"campaign", added["id"]}})["total"], 4);
    // A manual schedule never produces missed runs.
    EXPECT_EQ(byNumber(cmd::MissedRuns, json::object()), json::array());
    // One below AddCampaign and one above MissedRuns mark the edges of the store's range, and 0 is
    // refused too.
    for (const uint32_t outside : {cmd::AddCampaign - 1, cmd::MissedRuns + 1, 0u})
        EXPECT_TRUE(byNumber(outside, json::object()).contains("error")) << outside;
}
