#pragma once
#include "base/glib_source.hpp"
#include "broadcast/delivery_timer.hpp"

#include <glib.h>
#include <list>

namespace vorlane::broadcast {

// Delivery pauses as timeouts of the thread's main loop; pending ones are
// cancelled with the timer.
class GlibTimer : public DeliveryTimer {
public:
    GlibTimer() = default;
    ~GlibTimer() override;
    GlibTimer(const GlibTimer &) = delete;
    GlibTimer &operator=(const GlibTimer &) = delete;

    void after(unsigned ms, std::function<void()> task) override;

private:
    struct Task {
        Task(GlibTimer *owner, std::function<void()> run) : owner(owner), run(std::move(run)) {}
        GlibTimer *owner;
        std::function<void()> run;
        GSourceId source; // removed with the task
    };
    static gboolean fire(gpointer task);

    std::list<Task> tasks_;
};

} // namespace vorlane::broadcast
