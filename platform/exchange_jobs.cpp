/*
 * Runs each job's work on its own thread and its finish callback on the main context that was the
 * thread default when ExchangeJobs was made. A worker ends by attaching an idle source that
 * carries an Ended record. onWorkDone finds the job by address, joins its thread, erases it and
 * calls finish. The owner is reached through a weak pointer to self_, which the destructor drops
 * before cancelling and joining the workers, so sources firing later do nothing.
 */
#include "platform/exchange_jobs.hpp"

#include <glib.h>

namespace vorlane {

struct ExchangeJobs::Job {
    std::function<void()> finish;
    std::thread worker;
};

namespace {

// What a worker leaves for the main context: which job of which owner ended.
struct Ended {
    std::weak_ptr<ExchangeJobs *> owner;
    void *job;
};

} // namespace

ExchangeJobs::ExchangeJobs()
    : cancel_(std::make_shared<ExchangeCancel>()), self_(std::make_shared<ExchangeJobs *>(this)),
      context_(g_main_context_ref_thread_default()) {}

ExchangeJobs::~ExchangeJobs() {
    self_.reset();
    cancel_->cancel();
    for (Job &job : jobs_)
        job.worker.join();
    g_main_context_unref(static_cast<GMainContext *>(context_));
}

void ExchangeJobs::launch(std::function<void()> work, std::function<void()> finish) {
    Job &job = jobs_.emplace_back();
    job.finish = std::move(finish);
    auto *ended = new Ended{self_, &job};
    auto *context = static_cast<GMainContext *>(context_);
    job.worker = std::thread([work = std::move(work), ended, context]() mutable {
        work();
        work = nullptr; // its values end here, on the worker
        GSource *source = g_idle_source_new();
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        // The destroy notify deletes the Ended record whether or not the callback found its owner.
        g_source_set_callback(source, &ExchangeJobs::onWorkDone, ended,
                              [](gpointer p) { delete static_cast<Ended *>(p); });
        g_source_attach(source, context);
        g_source_unref(source);
    });
}

int ExchangeJobs::onWorkDone(void *data) {
    auto *ended = static_cast<Ended *>(data);
    const auto owner = ended->owner.lock();
    if (!owner)
        return G_SOURCE_REMOVE;
    ExchangeJobs &self = **owner;
    for (auto job = self.jobs_.begin(); job != self.jobs_.end(); ++job) {
        if (&*job != ended->job)
            continue;
        job->worker.join();
        // finish is moved out before the erase, so it can still run after its Job is destroyed.
        std::function<void()> finish = std::move(job->finish);
        self.jobs_.erase(job);
        finish();
        break;
    }
    return G_SOURCE_REMOVE;
}

} // namespace vorlane
