/*
 * Deleters that let unique_ptr own a SQLite connection or a prepared statement, closing it with
 * sqlite3_close_v2 or finalizing it.
 */
#pragma once
#include <sqlite3.h>

#include <memory>

namespace vorlane::store {

struct SqliteClose {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using SqlitePtr = std::unique_ptr<sqlite3, SqliteClose>;

struct StatementFinalize {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalize>;

} // namespace vorlane::store
