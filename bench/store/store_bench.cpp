// Logging 100,000 deliveries the way a campaign does (each recorded before
// and after its keys, one statement at a time), then the history of one
// month over them. Prints figures only.
#include "store/campaign_store.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

using namespace vorlane::store;
namespace fs = std::filesystem;

namespace {

// Uses the steady clock, so a wall-clock change during the run cannot skew the figures.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Adds up only the directory's direct entries, with no recursion, so it counts the database file
// together with any journal files beside it.
uintmax_t sizeOf(const fs::path &dir) {
    uintmax_t total = 0;
    for (const auto &entry : fs::directory_iterator(dir))
        total += entry.file_size();
    return total;
}

} // namespace

int main(int argc, char **argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const fs::path dir =
        fs::temp_directory_path() / ("vorlane-store-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    {
        CampaignStore store((dir / "vorlane.db").string());
        CampaignPlan plan;
        plan.name = "bench";
        plan.templateText = "{title}";
        plan.itemsJson = "[]";
        for (int i = 0; i < 100; ++i)
            plan.itemIds.push_back(std::to_string(600000000 + i));
        for (int i = 0; i < 50; ++i)
            plan.targets.push_back({i % 2 ? "qq" : "wx", "淘客福利群 " + std::to_string(i)});
        plan.pacingJson = "{}";
        plan.scheduleJson = R"({"kind":"manual"})";
        const int64_t id = store.addCampaign(plan, 0);
        // Spread over 90 days, as three months of use would.
        const Seconds first = 1790000000, step = 90 * 86400 / count;
        auto start = std::chrono::steady_clock::now();
        // With the default count, step is 90 * 86400 / 100000 = 77 s in integer division, so the
        // deliveries span about 89 days.
        int64_t run = store.startRun(id, first);
        for (int i = 0; i < count; ++i) {
            const size_t unit = static_cast<size_t>(i) % 5000;
            // A new run begins every 5000 deliveries, and its first delivery's time is that run's
            // start. At the default count that makes 20 runs, each with units 0 to 4999.
            if (unit == 0 && i > 0)
                run = store.startRun(id, first + i * step);
            const int64_t delivery =
                store.recordStart(run, unit, "0123456789abcdef", first + i * step);
            // Each delivery whose index is a multiple of 17 fails as "not-focused". At the default
            // count that is 5883 of 100000; the others are sent with an empty reason.
            store.recordOutcome(delivery, i % 17 ? Outcome::Sent : Outcome::Failed,
                                i % 17 ? "" : "not-focused");
        }
        const double logging = secondsSince(start);
        start = std::chrono::steady_clock::now();
        HistoryFilter month;
        // This window covers days 30 to 60. At 77 s per delivery, about a third of the deliveries
        // were recorded in it.
        month.from = first + 30 * 86400;
        month.until = first + 60 * 86400;
        // The limit is set high enough that the window's rows are not cut off.
        month.limit = 1000000;
        const size_t rows = store.history(month).size();
        const double query = secondsSince(start);
        start = std::chrono::steady_clock::now();
        HistoryFilter groupMonth = month;
        // Same window narrowed to one of the 50 targets named above.
        groupMonth.targetName = "淘客福利群 7";
        const size_t groupRows = store.history(groupMonth).size();
        const double groupQuery = secondsSince(start);
        std::printf("store: %d deliveries logged in %.2f s (%.1f us each, start + outcome)\n",
                    count, logging, logging * 1e6 / count);
        std::printf(
            "store: history of one month: %zu rows in %.1f ms; one group: %zu rows in %.1f ms\n",
            rows, query * 1e3, groupRows, groupQuery * 1e3);
        // A truncating checkpoint copies the write-ahead log into the main file and empties the
        // log, so the size measured below is the database's own.
        store.database().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    // Runs after the block, once the store has been destroyed and the database closed.
    std::printf("store: database size %.1f MB\n", sizeOf(dir) / 1e6);
    fs::remove_all(dir);
    return 0;
}
