#pragma once
#include <atomic>
#include <mutex>
#include <set>

namespace vorlane {

// Ends exchanges running on other threads at once: the running ones are woken
// from their wait and fail, later ones fail before they connect.
class ExchangeCancel {
public:
    void cancel();
    bool cancelled() const { return cancelled_.load(); }

    // An exchange waiting on a multi handle (CURLM *) that cancel() wakes.
    // False when cancelled already.
    bool enter(void *multi);
    void leave(void *multi);

private:
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    std::set<void *> waiting_;
};

} // namespace vorlane
