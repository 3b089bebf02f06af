#pragma once
#include "store/database.hpp"

namespace vorlane::store {

// The schema version this program writes.
int currentSchemaVersion();

// Brings the database up to the current schema, one version at a time, each
// step in its own transaction, so a crash leaves a whole version behind. A
// file written by a newer program is refused: its columns may mean more than
// this one knows.
void migrate(Database &db);
// The same up to a given version (tests build files of older versions).
void migrate(Database &db, int targetVersion);

// The version recorded in the file (0 for a new one).
int schemaVersion(Database &db);

} // namespace vorlane::store
