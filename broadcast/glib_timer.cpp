#include "glib_timer.hpp"

namespace vorlane::broadcast {

GlibTimer::~GlibTimer() {
    for (const auto &task : tasks_)
        g_source_remove(task.source);
}

void GlibTimer::after(unsigned ms, std::function<void()> task) {
    Task &added = tasks_.emplace_back(Task{this, std::move(task)});
    added.source = g_timeout_add(ms, &GlibTimer::fire, &added);
}

gboolean GlibTimer::fire(gpointer data) {
    auto *task = static_cast<Task *>(data);
    auto &tasks = task->owner->tasks_;
    std::function<void()> run = std::move(task->run);
    tasks.remove_if([task](const Task &t) { return &t == task; });
    run();
    return G_SOURCE_REMOVE;
}

} // namespace vorlane::broadcast
