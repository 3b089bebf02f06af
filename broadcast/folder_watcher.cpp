#include "broadcast/folder_watcher.hpp"

#include "broadcast/watched_tree.hpp"

#include <condition_variable>
#include <glib.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>

namespace vorlane::broadcast {

struct FolderWatcher::Shared {
    std::mutex mutex;
    std::condition_variable handled;
    bool stopping = false;
    bool done = false;
    BatchHandler onBatch;
    GMainContext *context = g_main_context_ref_thread_default();
    ~Shared() { g_main_context_unref(context); }
};

FolderWatcher::FolderWatcher(std::string folder, BatchHandler onBatch)
    : shared_(std::make_shared<Shared>()), tree_(std::make_unique<WatchedTree>(std::move(folder))),
      stop_(eventfd(0, EFD_CLOEXEC)) {
    shared_->onBatch = std::move(onBatch);
    if (tree_->ok() && stop_)
        thread_ = std::thread([this] { run(); });
}

FolderWatcher::~FolderWatcher() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->handled.notify_all();
    if (thread_.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(stop_.get(), &one, sizeof one);
        thread_.join();
    }
}

bool FolderWatcher::watching() const {
    return thread_.joinable();
}

void FolderWatcher::run() {
    pollfd fds[2] = {{tree_->fd(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
    while (!tree_->gone()) {
        if (poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents & POLLIN)
            return;
        if (fds[0].revents & POLLIN) {
            std::vector<FolderChange> batch = tree_->readBatch();
            if (!batch.empty())
                handOver(std::move(batch));
        }
    }
}

namespace {

struct Job {
    std::function<void()> run;
};

gboolean runJob(gpointer data) {
    static_cast<Job *>(data)->run();
    return G_SOURCE_REMOVE;
}

void deleteJob(gpointer data) {
    std::unique_ptr<Job>(static_cast<Job *>(data));
}

} // namespace

void FolderWatcher::handOver(std::vector<FolderChange> batch) {
    std::shared_ptr<Shared> shared = shared_;
    {
        std::lock_guard lock(shared->mutex);
        if (shared->stopping)
            return;
        shared->done = false;
    }
    auto job = std::make_unique<Job>();
    job->run = [shared, batch = std::move(batch)] {
        {
            std::lock_guard lock(shared->mutex);
            if (shared->stopping)
                return;
        }
        shared->onBatch(batch);
        {
            std::lock_guard lock(shared->mutex);
            shared->done = true;
        }
        shared->handled.notify_all();
    };
    // A source of its own, never g_main_context_invoke: that may run the job
    // on this thread when the context is free at the moment.
    GSource *source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, &runJob, job.release(), &deleteJob);
    g_source_attach(source, shared->context);
    g_source_unref(source);
    std::unique_lock lock(shared->mutex);
    shared->handled.wait(lock, [&] { return shared->done || shared->stopping; });
}

} // namespace vorlane::broadcast
