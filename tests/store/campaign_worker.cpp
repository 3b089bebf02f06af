// A campaign run as the program makes it, for the kill test: records each
// delivery before and after its "keys" (a line appended to a file), pausing
// between deliveries like the pacing does.
#include "store/campaign_store.hpp"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

using namespace vorlane::store;

namespace {

// Each line is opened, written, fsynced and closed, so a delivered target is in the file before
// its outcome is recorded. A failed open or short write exits with code 3.
void appendLine(const char *path, const std::string &line) {
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    const std::string text = line + "\n";
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        std::exit(3);
    ::fsync(fd);
    ::close(fd);
}

// A second worker after a kill finds the campaign named kill-test and reuses it. Otherwise one is
// created with six targets, group 0 to group 5, which the kill test counts in the sends file.
int64_t campaignId(CampaignStore &store) {
    for (const auto &campaign : store.campaigns())
        if (campaign.plan.name == "kill-test")
            return campaign.id;
    CampaignPlan plan;
    plan.name = "kill-test";
    plan.itemIds = {"42"};
    plan.itemsJson = "[]";
    for (int i = 0; i < 6; ++i)
        plan.targets.push_back({"qq", "group " + std::to_string(i)});
    plan.pacingJson = "{}";
    plan.scheduleJson = R"({"kind":"manual"})";
    return store.addCampaign(plan, std::time(nullptr));
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3)
        return 2;
    // --stall-at N is read only as the third and fourth arguments; without it the value is -1,
    // which no unit index equals.
    const long stallAt =
        argc > 4 && std::strcmp(argv[3], "--stall-at") == 0 ? std::stol(argv[4]) : -1;
    CampaignStore store(argv[1]);
    const int64_t id = campaignId(store);
    const auto campaign = store.campaign(id);
    const int64_t run = store.unfinishedRun(id).value_or(store.startRun(id, std::time(nullptr)));
    const RunProgress progress = store.progress(run);
    // Units recorded as started but with no outcome are printed; the kill test expects
    // "interrupted 3" as the first line after a stall at unit 3.
    for (size_t unit : progress.interrupted)
        std::printf("interrupted %zu\n", unit);
    int delivered = 0;
    for (size_t unit = progress.resumeAt; unit < progress.total; ++unit) {
        // Units already marked done are skipped, so a restarted worker writes only the targets
        // still owed.
        if (progress.units[unit])
            continue;
        // The gap line is flushed before the pause so the test can kill the worker while it
        // sleeps; "gap 2" means two targets are already written.
        if (delivered > 0) {
            std::printf("gap %d\n", delivered);
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        // The start is stored before the target line is appended, so a kill after this point
        // leaves a started delivery that the next run reports and does not send again.
        const int64_t delivery = store.recordStart(run, unit, "digest", std::time(nullptr));
        if (static_cast<long>(unit) == stallAt) {
            std::printf("stalled\n");
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::minutes(5));
        }
        const auto work = CampaignStore::unitAt(*campaign, unit);
        appendLine(argv[2], campaign->plan.targets[work.target].name);
        store.recordOutcome(delivery, Outcome::Sent, "");
        ++delivered;
    }
    store.finishRun(run, std::time(nullptr), "done");
    std::printf("finished\n");
    return 0;
}
