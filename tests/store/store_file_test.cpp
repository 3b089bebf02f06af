// The store's file: for this user alone, never through a link, and a
// delivery's start record on the disk before its keys go out.
#include "store/campaign_store.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

using namespace vorlane::store;
namespace fs = std::filesystem;

// Gives only the nine permission bits, or 0 when stat fails, so a missing file never passes a
// check against 0600.
unsigned modeOf(const fs::path &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// One target and three items make three work units, indices 0 to 2, which the sync test stays
// within.
CampaignPlan onePlan() {
    CampaignPlan plan;
    plan.name = "n";
    plan.templateText = "t";
    plan.itemIds = {"1", "2", "3"};
    plan.itemsJson = "[]";
    plan.targets = {{"qq", "G"}};
    plan.pacingJson = "{}";
    plan.scheduleJson = R"({"kind":"manual"})";
    return plan;
}

// The first block widens all three files to 0644 while the store that made them is open; reopening
// and writing must narrow them back to 0600. A new file must also start at 0600.
TEST(StoreFile, TheDatabaseAndItsLogAreForThisUserAlone) {
    vorlane::test::TempDir dir;
    const fs::path db = dir.path() / "vorlane.db";
    {
        // An install made before the rule: files readable by all.
        CampaignStore store(db.string());
        store.addCampaign(onePlan(), 1);
        for (const char *suffix : {"", "-wal", "-shm"})
            fs::permissions(db.string() + suffix, fs::perms(0644));
    }
    CampaignStore store(db.string());
    // The write after reopening makes sure the log and shared-memory files exist before their
    // modes are read.
    store.addCampaign(onePlan(), 2);
    for (const char *suffix : {"", "-wal", "-shm"})
        EXPECT_EQ(modeOf(db.string() + suffix), 0600u) << suffix;

    const fs::path fresh = dir.path() / "fresh.db";
    CampaignStore made(fresh.string());
    made.addCampaign(onePlan(), 3);
    for (const char *suffix : {"", "-wal", "-shm"})
        EXPECT_EQ(modeOf(fresh.string() + suffix), 0600u) << suffix;
}

// The database path is a link to an empty file. Opening must throw a StoreError naming a symbolic
// link, and the target must stay at zero bytes. Any other exception type escapes the test as an
// error.
TEST(StoreFile, ADatabaseThatIsALinkIsRefused) {
    vorlane::test::TempDir dir;
    const fs::path target = dir.path() / "elsewhere.db";
    std::ofstream(target) << "";
    fs::create_symlink(target, dir.path() / "vorlane.db");
    try {
        CampaignStore store((dir.path() / "vorlane.db").string());
        FAIL() << "a linked database was opened";
    } catch (const StoreError &error) {
        EXPECT_NE(std::string(error.what()).find("symbolic link"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(fs::file_size(target), 0u) << "nothing was written through the link";
}

// The default file system of SQLite, counting the syncs of write-ahead logs.
std::atomic<int> walSyncs{0};
// The default VFS, saved when CountingVfs is built; every counted call forwards to it.
sqlite3_vfs *realVfs = nullptr;

// SQLite allocates szOsFile bytes for each open file. This header is followed directly by the real
// VFS's file object, which is why real() is this + 1.
struct CountedFile {
    sqlite3_file base;
    bool wal;
    sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

CountedFile *counted(sqlite3_file *file) {
    return reinterpret_cast<CountedFile *>(file);
}

// A version-3 method table that forwards every call to the real file. Only xSync adds a step.
const sqlite3_io_methods kCountedMethods = {
    3,
    [](sqlite3_file *f) { return counted(f)->real()->pMethods->xClose(counted(f)->real()); },
    [](sqlite3_file *f, void *b, int n, sqlite3_int64 o) {
        return counted(f)->real()->pMethods->xRead(counted(f)->real(), b, n, o);
    },
    [](sqlite3_file *f, const void *b, int n, sqlite3_int64 o) {
        return counted(f)->real()->pMethods->xWrite(counted(f)->real(), b, n, o);
    },
    [](sqlite3_file *f, sqlite3_int64 n) {
        return counted(f)->real()->pMethods->xTruncate(counted(f)->real(), n);
    },
    [](sqlite3_file *f, int flags) {
        // The count is taken before forwarding, so a sync that fails still counts.
        if (counted(f)->wal)
            ++walSyncs;
        return counted(f)->real()->pMethods->xSync(counted(f)->real(), flags);
    },
    [](sqlite3_file *f, sqlite3_int64 *n) {
        return counted(f)->real()->pMethods->xFileSize(counted(f)->real(), n);
    },
    [](sqlite3_file *f, int l) {
        return counted(f)->real()->pMethods->xLock(counted(f)->real(), l);
    },
    [](sqlite3_file *f, int l) {
        return counted(f)->real()->pMethods->xUnlock(counted(f)->real(), l);
    },
    [](sqlite3_file *f, int *r) {
        return counted(f)->real()->pMethods->xCheckReservedLock(counted(f)->real(), r);
    },
    [](sqlite3_file *f, int op, void *arg) {
        return counted(f)->real()->pMethods->xFileControl(counted(f)->real(), op, arg);
    },
    [](sqlite3_file *f) { return counted(f)->real()->pMethods->xSectorSize(counted(f)->real()); },
    [](sqlite3_file *f) {
        return counted(f)->real()->pMethods->xDeviceCharacteristics(counted(f)->real());
    },
    [](sqlite3_file *f, int page, int size, int extend, void volatile **p) {
        return counted(f)->real()->pMethods->xShmMap(counted(f)->real(), page, size, extend, p);
    },
    [](sqlite3_file *f, int offset, int n, int flags) {
        return counted(f)->real()->pMethods->xShmLock(counted(f)->real(), offset, n, flags);
    },
    [](sqlite3_file *f) { counted(f)->real()->pMethods->xShmBarrier(counted(f)->real()); },
    [](sqlite3_file *f, int drop) {
        return counted(f)->real()->pMethods->xShmUnmap(counted(f)->real(), drop);
    },
    [](sqlite3_file *f, sqlite3_int64 o, int n, void **p) {
        return counted(f)->real()->pMethods->xFetch(counted(f)->real(), o, n, p);
    },
    [](sqlite3_file *f, sqlite3_int64 o, void *p) {
        return counted(f)->real()->pMethods->xUnfetch(counted(f)->real(), o, p);
    },
};

// pMethods is cleared first so that a failed real open leaves it null, and SQLite then will not
// call xClose. Our table is installed only when the real open set its own. A file counts as a log
// when it was opened with SQLITE_OPEN_WAL.
int countedOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags) {
    CountedFile *ours = counted(file);
    ours->base.pMethods = nullptr;
    ours->wal = (flags & SQLITE_OPEN_WAL) != 0;
    const int rc = realVfs->xOpen(realVfs, name, ours->real(), flags, outFlags);
    if (ours->real()->pMethods)
        ours->base.pMethods = &kCountedMethods;
    return rc;
}

class CountingVfs {
public:
    // Copies the default VFS, enlarges szOsFile to hold the header plus the real file, and
    // registers the copy as the default. Any store opened after this uses it.
    CountingVfs() {
        realVfs = sqlite3_vfs_find(nullptr);
        vfs_ = *realVfs;
        vfs_.zName = "counting";
        vfs_.szOsFile = static_cast<int>(sizeof(CountedFile)) + realVfs->szOsFile;
        // The copied registry link is dropped so the copy stands alone.
        vfs_.pNext = nullptr;
        vfs_.xOpen = countedOpen;
        sqlite3_vfs_register(&vfs_, 1);
    }
    // Restores the real VFS as the default. Every connection opened through the counting VFS must
    // be closed before this runs.
    ~CountingVfs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(realVfs, 1);
    }

private:
    // SQLite keeps this address while it is registered, so the object must not move or be copied.
    sqlite3_vfs vfs_{};
};

// A power loss may take back commits whose log was never synced: the start
// record of a delivery is synced before recordStart returns; other records
// keep the cheaper setting.
TEST(StoreFile, ADeliveryStartIsOnTheDiskBeforeItsKeysGoOut) {
    // Declared before the store, so the store is destroyed first and closes its files before the
    // VFS is unregistered.
    CountingVfs counting;
    vorlane::test::TempDir dir;
    CampaignStore store((dir.path() / "vorlane.db").string());
    const int64_t run = store.startRun(store.addCampaign(onePlan(), 1), 1);

    // Each check compares against a snapshot taken just before its own call: the skip must not
    // sync, the start must sync, and the outcome must not sync.
    int before = walSyncs;
    store.recordSkipped(run, 0, "guard", 2);
    EXPECT_EQ(walSyncs, before) << "an ordinary commit is not synced";

    before = walSyncs;
    const int64_t delivery = store.recordStart(run, 1, "d", 3);
    EXPECT_GT(walSyncs, before) << "the start record was not synced";

    before = walSyncs;
    store.recordOutcome(delivery, Outcome::Sent, "");
    EXPECT_EQ(walSyncs, before) << "the full sync outlived the start record";
    // recordStart must leave the connection's synchronous level at 1 by the time it returns;
    // SQLite reports the level as an integer.
    Statement mode = store.database().prepare("PRAGMA synchronous");
    ASSERT_TRUE(mode.step());
    EXPECT_EQ(mode.integer(0), 1) << "NORMAL again";
}

} // namespace
