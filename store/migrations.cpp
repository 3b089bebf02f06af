#include "store/migrations.hpp"

#include <array>
#include <string>

namespace vorlane::store {

namespace {

// Each entry takes the schema from the version before it to its own.
constexpr std::array<const char *, 4> kSteps{
    // 1: campaigns, the delivery log and settings.
    R"SQL(
    CREATE TABLE campaigns(
        id INTEGER PRIMARY KEY,
        name TEXT NOT NULL,
        template TEXT NOT NULL,
        items TEXT NOT NULL,
        targets TEXT NOT NULL,
        pacing TEXT NOT NULL,
        schedule TEXT NOT NULL,
        created_at INTEGER NOT NULL);
    CREATE TABLE deliveries(
        id INTEGER PRIMARY KEY,
        campaign_id INTEGER NOT NULL REFERENCES campaigns(id) ON DELETE CASCADE,
        at INTEGER NOT NULL,
        target_kind TEXT NOT NULL,
        target_name TEXT NOT NULL,
        digest TEXT NOT NULL,
        outcome TEXT NOT NULL,
        reason TEXT NOT NULL DEFAULT '');
    CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT NOT NULL);
    )SQL",
    // 2: runs, so a campaign that runs every day resumes the run it was in;
    // the item of each delivery for the duplicate guard; indexes for the
    // guard and the history by day.
    R"SQL(
    CREATE TABLE runs(
        id INTEGER PRIMARY KEY,
        campaign_id INTEGER NOT NULL REFERENCES campaigns(id) ON DELETE CASCADE,
        started_at INTEGER NOT NULL,
        finished_at INTEGER,
        state TEXT NOT NULL DEFAULT 'running');
    ALTER TABLE deliveries ADD COLUMN run_id INTEGER REFERENCES runs(id) ON DELETE CASCADE;
    ALTER TABLE deliveries ADD COLUMN item_id TEXT NOT NULL DEFAULT '';
    ALTER TABLE deliveries ADD COLUMN unit_index INTEGER NOT NULL DEFAULT -1;
    CREATE INDEX deliveries_by_target_item ON deliveries(target_kind, target_name, item_id, at);
    CREATE INDEX deliveries_by_time ON deliveries(at);
    CREATE INDEX deliveries_by_run ON deliveries(run_id);
    )SQL",
    // 3: a removed campaign is only marked, so its deliveries stay in the
    // history and the duplicate guard still sees them.
    R"SQL(
    ALTER TABLE campaigns ADD COLUMN removed_at INTEGER;
    )SQL",
    // 4: converted deal messages, for the 转链 tab's history.
    R"SQL(
    CREATE TABLE deals(
        id INTEGER PRIMARY KEY,
        at INTEGER NOT NULL,
        original TEXT NOT NULL,
        converted TEXT NOT NULL,
        items INTEGER NOT NULL,
        commission TEXT NOT NULL DEFAULT '');
    CREATE INDEX deals_by_time ON deals(at);
    )SQL",
};

} // namespace

int currentSchemaVersion() {
    return static_cast<int>(kSteps.size());
}

int schemaVersion(Database &db) {
    Statement query = db.prepare("PRAGMA user_version");
    return query.step() ? static_cast<int>(query.integer(0)) : 0;
}

void migrate(Database &db) {
    migrate(db, currentSchemaVersion());
}

void migrate(Database &db, int targetVersion) {
    for (int version = schemaVersion(db); version < targetVersion; ++version) {
        Transaction step(db);
        db.exec(kSteps[static_cast<size_t>(version)]);
        db.exec(("PRAGMA user_version=" + std::to_string(version + 1)).c_str());
        step.commit();
    }
    if (schemaVersion(db) > currentSchemaVersion())
        throw StoreError("the store was written by a newer version of the program");
}

} // namespace vorlane::store
