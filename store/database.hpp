#pragma once
#include "store/sqlite_handles.hpp"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorlane::store {

// A failed statement: the store's callers turn it into the command's
// failure answer.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One prepared statement; values are bound by position from 1, columns read
// from 0, as SQLite counts them. Text goes in and out as UTF-8.
class Statement {
public:
    explicit Statement(StatementPtr statement) : statement_(std::move(statement)) {}

    Statement &bind(int index, int64_t value);
    Statement &bind(int index, std::string_view text);
    Statement &bindNull(int index);
    // True while a row is there to read.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    int64_t integer(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;

private:
    sqlite3 *db() const { return sqlite3_db_handle(statement_.get()); }
    StatementPtr statement_;
};

// The store's database file: write-ahead log, foreign keys on, and a busy
// time-out so that a reader in another connection never fails a write.
// Commits are synced at checkpoints only (a power loss may take the last
// ones back) unless a FullSync is in scope. The file and its -wal and -shm
// are for this user alone; a file that is a symbolic link is refused.
class Database {
public:
    static Database open(const std::string &path);

    Statement prepare(std::string_view sql);
    void exec(const char *sql);
    int64_t lastInsertId() const { return sqlite3_last_insert_rowid(db_.get()); }
    int changes() const { return sqlite3_changes(db_.get()); }
    sqlite3 *handle() const { return db_.get(); }

private:
    explicit Database(SqlitePtr db) : db_(std::move(db)) {}
    SqlitePtr db_;
};

// While in scope, every commit reaches the disk before it returns, the
// write-ahead log synced: for records that must survive a power loss.
class FullSync {
public:
    explicit FullSync(Database &db);
    ~FullSync();
    FullSync(const FullSync &) = delete;
    FullSync &operator=(const FullSync &) = delete;

private:
    Database &db_;
};

// Commits at the end of its scope unless an error left it; rolls back then.
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Database &db_;
    bool done_ = false;
};

} // namespace vorlane::store
