/*
 * One mutex guards the flag set and the registered multi handles, so cancel() wakes each handle
 * enter() has added, and enter() refuses once cancelled.
 */
#include "platform/exchange_cancel.hpp"

#include <curl/curl.h>

namespace vorlane {

void ExchangeCancel::cancel() {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
    for (void *multi : waiting_)
        curl_multi_wakeup(static_cast<CURLM *>(multi));
}

bool ExchangeCancel::enter(void *multi) {
    const std::lock_guard lock(mutex_);
    if (cancelled_)
        return false;
    waiting_.insert(multi);
    return true;
}

void ExchangeCancel::leave(void *multi) {
    const std::lock_guard lock(mutex_);
    waiting_.erase(multi);
}

} // namespace vorlane
