#pragma once
#include <functional>

namespace vorlane::broadcast {

// Runs a task later on the same thread: the pauses of a delivery, during
// which the window keeps painting and answering.
class DeliveryTimer {
public:
    virtual ~DeliveryTimer() = default;
    virtual void after(unsigned ms, std::function<void()> task) = 0;
};

} // namespace vorlane::broadcast
