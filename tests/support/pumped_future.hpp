#pragma once
#include "tests/support/eventually.hpp"

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>

namespace vorlane::test {

// Runs `work` on a thread of its own, as a renderer calling the main process
// would. Unlike std::async's, the future does not wait for the thread when it
// goes away, so a test whose wait failed ends at once rather than hanging on a
// call nobody will answer; give the work nothing of the test's by reference.
template <typename Work> auto inThread(Work work) {
    std::packaged_task<std::invoke_result_t<Work>()> task(std::move(work));
    auto future = task.get_future();
    std::thread(std::move(task)).detach();
    return future;
}

// The future's value, this thread's main loop turning until it is ready.
// Throws, failing the test, when `what` has not finished within the time.
template <typename T>
T pumpedResult(std::future<T> &future, const std::string &what,
               std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    const bool ready = eventuallyPumped(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        timeout);
    if (!ready)
        throw std::runtime_error(what + " did not finish within " +
                                 std::to_string(timeout.count()) + " ms");
    return future.get();
}

} // namespace vorlane::test
