/*
 * Wraps SQLite for the store. makePrivate prepares the file's permissions, then Database::open
 * connects with WAL journaling. Statement binds, steps and reads columns, throwing StoreError on
 * any failure. FullSync and Transaction are scope guards that change the connection's sync level
 * or hold a write transaction until their destructor runs.
 */
#include "store/database.hpp"

#include "base/unique_fd.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlane::store {

namespace {

[[noreturn]] void fail(sqlite3 *db, std::string_view what) {
    // A null handle means SQLite could not allocate one, hence the fixed text.
    throw StoreError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// The database for this user alone, made before SQLite opens it: its -wal
// and -shm files take its rights. Files of an older install are mended.
void makePrivate(const std::string &path) {
    struct stat st {};
    // lstat, unlike stat, sees the link itself, so a symbolic link at path is refused.
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        throw StoreError("cannot open " + path + ": it is a symbolic link");
    // O_CREAT with 0600 creates a missing file private to this user; O_NOFOLLOW refuses a link
    // that appears after the check.
    const UniqueFd db(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!db)
        throw StoreError("cannot open " + path + ": " + std::strerror(errno));
    for (const std::string &file : {path, path + "-wal", path + "-shm"}) {
        // O_NONBLOCK keeps a FIFO at one of the names from blocking the open; missing -wal or -shm
        // files are simply skipped.
        const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (fd && fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() &&
            (st.st_mode & 077) != 0)
            (void)fchmod(fd.get(), st.st_mode & 0700);
    }
}

} // namespace

Statement &Statement::bind(int index, int64_t value) {
    if (sqlite3_bind_int64(statement_.get(), index, value) != SQLITE_OK)
        fail(db(), "bind");
    return *this;
}

Statement &Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need only live for this call.
    if (sqlite3_bind_text64(statement_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8) != SQLITE_OK)
        fail(db(), "bind");
    return *this;
}

Statement &Statement::bindNull(int index) {
    if (sqlite3_bind_null(statement_.get(), index) != SQLITE_OK)
        fail(db(), "bind");
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(statement_.get());
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any result other than a row or done throws.
    fail(db(), "step");
}

void Statement::run() {
    while (step()) {
    }
    // Reset and clear after completion, so the statement can be bound and run again.
    reset();
}

void Statement::reset() {
    sqlite3_reset(statement_.get());
    sqlite3_clear_bindings(statement_.get());
}

int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(statement_.get(), column);
}

std::string Statement::text(int column) const {
    const auto *bytes = sqlite3_column_text(statement_.get(), column);
    // The size is read after the text pointer, and a NULL column gives an empty string.
    const int size = sqlite3_column_bytes(statement_.get(), column);
    return bytes ? std::string(reinterpret_cast<const char *>(bytes), static_cast<size_t>(size))
                 : std::string();
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL;
}

Database Database::open(const std::string &path) {
    makePrivate(path);
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                       SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                                   nullptr);
    // SQLite may return a handle even when opening fails; wrapping it first frees it when fail
    // throws.
    SqlitePtr db(raw);
    if (rc != SQLITE_OK)
        fail(db.get(), "cannot open " + path);
    // Waits up to 5000 ms for another connection's lock before an operation fails as busy.
    sqlite3_busy_timeout(db.get(), 5000);
    Database database(std::move(db));
    // foreign_keys holds per connection, so it is set on every open.
    database.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    return database;
}

Statement Database::prepare(std::string_view sql) {
    sqlite3_stmt *raw = nullptr;
    // Only the first statement in sql is compiled; any text after it is ignored.
    if (sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr) !=
        SQLITE_OK)
        fail(db_.get(), "prepare");
    return Statement(StatementPtr(raw));
}

void Database::exec(const char *sql) {
    char *message = nullptr;
    if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "error";
        sqlite3_free(message);
        throw StoreError(text);
    }
}

FullSync::FullSync(Database &db) : db_(db) {
    db_.exec("PRAGMA synchronous=FULL");
}

FullSync::~FullSync() {
    // Errors are ignored here, since a destructor must not throw.
    sqlite3_exec(db_.handle(), "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
}

Transaction::Transaction(Database &db) : db_(db) {
    // IMMEDIATE takes the write lock at once, so a conflicting writer waits or fails here rather
    // than partway through.
    db_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (!done_)
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    db_.exec("COMMIT");
    // Set only after COMMIT succeeds, so the destructor rolls back a failed commit.
    done_ = true;
}

} // namespace vorlane::store
