#include "platform/loop_wait.hpp"

#include <glib.h>
#include <memory>
#include <thread>

namespace vorlane {

namespace {

struct ContextUnref {
    void operator()(GMainContext *context) const { g_main_context_unref(context); }
};

gboolean markDone(gpointer flag) {
    *static_cast<bool *>(flag) = true;
    return G_SOURCE_REMOVE;
}

} // namespace

void waitWhileLoopTurns(const std::function<void()> &work) {
    std::unique_ptr<GMainContext, ContextUnref> context(g_main_context_ref_thread_default());
    bool done = false; // written and read on this thread only
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // The loop learns of the end through a source of its own context; a
        // source attached before the loop polls is seen by that poll.
        GSource *source = g_idle_source_new();
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        g_source_set_callback(source, &markDone, &done, nullptr);
        g_source_attach(source, context.get());
        g_source_unref(source);
    });
    while (!done)
        g_main_context_iteration(context.get(), TRUE);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace vorlane
