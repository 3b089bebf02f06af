#include "broadcast/glib_timer.hpp"

namespace vorlane::broadcast {

GlibTimer::~GlibTimer() = default;

void GlibTimer::after(unsigned ms, std::function<void()> task) {
    Task &added = tasks_.emplace_back(this, std::move(task));
    added.source.reset(g_timeout_add(ms, &GlibTimer::fire, &added));
}

gboolean GlibTimer::fire(gpointer data) {
    auto *task = static_cast<Task *>(data);
    auto &tasks = task->owner->tasks_;
    task->source.release(); // ends by returning G_SOURCE_REMOVE
    std::function<void()> run = std::move(task->run);
    tasks.remove_if([task](const Task &t) { return &t == task; });
    run();
    return G_SOURCE_REMOVE;
}

} // namespace vorlane::broadcast
