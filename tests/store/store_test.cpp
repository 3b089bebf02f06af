/*
 * Tests CampaignStore and its schema migrations directly. Opening a path creates the current
 * schema in WAL mode or upgrades an older file, and refuses a newer one. A run expands a campaign
 * into item × target units. Each unit gets start, outcome or skip records, and progress, the
 * duplicate guard, history and counts are all read back from those records.
 */
#include "store/campaign_store.hpp"
#include "store/migrations.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace vorlane::store;
namespace fs = std::filesystem;

struct TempFolder : vorlane::test::TempDir {
    std::string file(const char *name) const { return (path() / name).string(); }
};

// Target names with a quote and non-ASCII text check that they are stored and read back unchanged;
// 2 × 2 = 4 units.
CampaignPlan twoByTwo() {
    CampaignPlan plan;
    plan.name = "晚间推送";
    plan.templateText = "{title} 券后 {price}";
    plan.itemIds = {"101", "202"};
    plan.itemsJson = R"([{"id":"101"},{"id":"202"}])";
    plan.targets = {{"qq", "群 A"}, {"wx", "Chat \"B\""}};
    plan.pacingJson = R"({"minGap":8,"maxGap":20})";
    plan.scheduleJson = R"({"kind":"manual"})";
    return plan;
}

TEST(StoreMigrations, AnEmptyFileGetsTheCurrentSchema) {
    TempFolder dir;
    CampaignStore store(dir.file("vorlane.db"));
    EXPECT_EQ(schemaVersion(store.database()), currentSchemaVersion());
    Statement mode = store.database().prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode.step());
    EXPECT_EQ(mode.text(0), "wal");
}

// Builds the version-1 layout and inserts raw rows in it: items packed as an object of ids and
// items, and a delivery without a run. The block closes that connection before the store opens the
// file. The upgrade must keep the target, digest, outcome and setting.
TEST(StoreMigrations, AFileOfTheFirstSchemaKeepsItsRows) {
    TempFolder dir;
    const std::string path = dir.file("vorlane.db");
    {
        Database db = Database::open(path);
        migrate(db, 1);
        db.exec(R"(INSERT INTO campaigns VALUES(1, 'old', 't', '{"ids":["9"],"items":"[]"}',
                   '[{"kind":"qq","name":"G"}]', '{}', '{"kind":"manual"}', 100);
                   INSERT INTO deliveries(campaign_id, at, target_kind, target_name, digest, outcome)
                   VALUES(1, 200, 'qq', 'G', 'abc', 'sent');
                   INSERT INTO settings VALUES('gapMin', '10');)");
    }
    CampaignStore store(path);
    EXPECT_EQ(schemaVersion(store.database()), currentSchemaVersion());
    ASSERT_EQ(store.campaigns().size(), 1u);
    EXPECT_EQ(store.campaigns()[0].plan.targets[0].name, "G");
    const auto rows = store.history({});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].digest, "abc");
    EXPECT_EQ(rows[0].outcome, Outcome::Sent);
    EXPECT_EQ(store.setting("gapMin"), "10");
}

TEST(StoreMigrations, AFileOfANewerProgramIsRefused) {
    TempFolder dir;
    const std::string path = dir.file("vorlane.db");
    {
        Database db = Database::open(path);
        // Marks the file with a schema version above the program's own.
        db.exec("PRAGMA user_version=99");
    }
    // Braces make this a temporary; with parentheses the statement would declare a variable named
    // path.
    EXPECT_THROW(CampaignStore{path}, StoreError);
}

// Unit 0 was sent, unit 1 failed, unit 2 was started without an outcome, and unit 3 has no record.
// resumeAt is 3 because a failed or started unit still has a record; unit 2 is listed as
// interrupted instead.
TEST(CampaignStore, ProgressResumesAtTheFirstUnitWithoutARecord) {
    TempFolder dir;
    CampaignStore store(dir.file("vorlane.db"));
    const int64_t id = store.addCampaign(twoByTwo(), 1000);
    const auto campaign = store.campaign(id);
    ASSERT_TRUE(campaign);
    EXPECT_EQ(campaign->plan, twoByTwo());
    const int64_t run = store.startRun(id, 1000);
    store.recordOutcome(store.recordStart(run, 0, "d0", 1001), Outcome::Sent, "");
    store.recordOutcome(store.recordStart(run, 1, "d1", 1030), Outcome::Failed, "no-window");
    store.recordStart(run, 2, "d2", 1060); // the program died here
    const RunProgress progress = store.progress(run);
    EXPECT_EQ(progress.total, 4u);
    EXPECT_EQ(progress.resumeAt, 3u);
    EXPECT_EQ(progress.interrupted, std::vector<size_t>{2});
    EXPECT_EQ(progress.units[1], Outcome::Failed);
    // The run stays unfinished until finishRun marks it.
    EXPECT_EQ(store.unfinishedRun(id), run);
    store.finishRun(run, 2000, "done");
    EXPECT_FALSE(store.unfinishedRun(id));
    // Unit 3, the last of 2 × 2, is item 1 to target 1.
    const WorkUnit unit = CampaignStore::unitAt(*campaign, 3);
    EXPECT_EQ(unit.item, 1u);
    EXPECT_EQ(unit.target, 1u);
}

// The guard counts only sent deliveries and matches both the kind and the name of the target. With
// since = now − window, now = sentAt + window gives since = sentAt, which is still guarded; one
// more second falls outside.
TEST(CampaignStore, DuplicateGuardWindowAndHourlyCount) {
    TempFolder dir;
    CampaignStore store(dir.file("vorlane.db"));
    const int64_t id = store.addCampaign(twoByTwo(), 0);
    const int64_t run = store.startRun(id, 0);
    const Seconds sentAt = 100000;
    store.recordOutcome(store.recordStart(run, 0, "d", sentAt), Outcome::Sent, "");
    store.recordOutcome(store.recordStart(run, 1, "d", sentAt), Outcome::Failed, "not-focused");
    const Target groupA{"qq", "群 A"}, chatB{"wx", "Chat \"B\""};
    const Seconds window = 24 * 3600;
    struct {
        Target target;
        std::string item;
        Seconds now;
        bool guarded;
    } cases[] = {
        {groupA, "101", sentAt + 60, true},
        {groupA, "101", sentAt + window, true},      // the edge is inside
        {groupA, "101", sentAt + window + 1, false}, // a day and a second later
        {groupA, "202", sentAt + 60, false},         // another item
        {{"wx", "群 A"}, "101", sentAt + 60, false}, // same name, other kind
        {chatB, "101", sentAt + 60, false},          // failed: it did not land
    };
    for (const auto &c : cases)
        EXPECT_EQ(store.deliveredSince(c.target, c.item, c.now - window), c.guarded)
            << c.target.name << " " << c.item << " +" << c.now - sentAt;
    // The failed delivery at the same second is not counted.
    EXPECT_EQ(store.deliveriesSince(sentAt), 1);
    EXPECT_EQ(store.deliveriesSince(sentAt + 1), 0);
}

// Day 11's range holds the failure, the skip and the second campaign's send, but not the day 10
// send. Unit 0 of both campaigns goes to the first target, which gives two sends to it.
TEST(CampaignStore, HistoryFiltersAndCountsPerCampaign) {
    TempFolder dir;
    CampaignStore store(dir.file("vorlane.db"));
    const int64_t first = store.addCampaign(twoByTwo(), 0);
    CampaignPlan other = twoByTwo();
    other.name = "other";
    const int64_t second = store.addCampaign(other, 0);
    const int64_t run1 = store.startRun(first, 0), run2 = store.startRun(second, 0);
    store.recordOutcome(store.recordStart(run1, 0, "a", 86400 * 10 + 5), Outcome::Sent, "");
    store.recordOutcome(store.recordStart(run1, 1, "b", 86400 * 11 + 5), Outcome::Failed,
                        "no-window");
    store.recordSkipped(run1, 2, "duplicate", 86400 * 11 + 9);
    store.recordOutcome(store.recordStart(run2, 0, "c", 86400 * 11 + 7), Outcome::Sent, "");

    HistoryFilter day11;
    day11.from = 86400 * 11;
    day11.until = 86400 * 12;
    EXPECT_EQ(store.history(day11).size(), 3u);
    HistoryFilter sentToA;
    sentToA.targetName = "群 A";
    sentToA.outcome = Outcome::Sent;
    EXPECT_EQ(store.history(sentToA).size(), 2u);
    HistoryFilter ofSecond;
    ofSecond.campaignId = second;
    ASSERT_EQ(store.history(ofSecond).size(), 1u);
    EXPECT_EQ(store.history(ofSecond)[0].digest, "c");
    // The filter value must be matched as data, so this name finds nothing.
    HistoryFilter quoteName; // a name that would break a hand-built query
    quoteName.targetName = "x' OR '1'='1";
    EXPECT_TRUE(store.history(quoteName).empty());

    // Counts come back in campaign order, one entry per campaign.
    const auto counts = store.countsPerCampaign();
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].sent, 1);
    EXPECT_EQ(counts[0].failed, 1);
    EXPECT_EQ(counts[0].skipped, 1);
    EXPECT_EQ(counts[1].sent, 1);
    EXPECT_THROW(store.recordOutcome(9999, Outcome::Sent, ""), StoreError);
    // Unit 4 is past index 3, the last of the four units.
    EXPECT_THROW(store.recordStart(run1, 4, "", 0), StoreError); // past the last unit
}

} // namespace
