#pragma once
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace vorlane::test {

// Runs `work` on a thread of its own and waits at most `limit` for its
// result; nullopt when it has not finished, so a call that blocks fails its
// test at once instead of hanging it. `work` must own what it uses (capture
// by value): it may outlive the wait. `release`, run on a time-out, may set a
// stuck worker free (open the other end of the FIFO it waits on).
template <class Work>
auto finishesWithin(std::chrono::milliseconds limit, Work work,
                    const std::function<void()> &release = {}) -> std::optional<decltype(work())> {
    using Result = decltype(work());
    auto promise = std::make_shared<std::promise<Result>>();
    auto future = promise->get_future();
    std::thread([promise, work = std::move(work)]() mutable {
        promise->set_value(work());
    }).detach();
    if (future.wait_for(limit) == std::future_status::ready)
        return future.get();
    if (release)
        release();
    return std::nullopt;
}

} // namespace vorlane::test
