#pragma once
#include "platform/exchange_cancel.hpp"

#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <variant>

namespace vorlane {

// Runs blocking exchange work on a thread of its own per job, so that no
// exchange waits behind another, and hands each result back on the main
// context of the thread that made the jobs. The work must hold only values
// (it ends on its worker); what answers on the main side stays there.
// Going away cancels every running exchange and waits for the workers,
// which the cancel ends at once; results not delivered by then are dropped.
class ExchangeJobs {
public:
    ExchangeJobs();
    ~ExchangeJobs();
    ExchangeJobs(const ExchangeJobs &) = delete;
    ExchangeJobs &operator=(const ExchangeJobs &) = delete;

    template <typename T>
    void start(std::function<T()> work, std::function<void(T &&)> done,
               std::function<void(const std::string &)> failed) {
        auto slot = std::make_shared<std::variant<std::monostate, T, std::string>>();
        launch(
            [slot, work = std::move(work)] {
                try {
                    slot->template emplace<1>(work());
                } catch (const std::exception &error) {
                    slot->template emplace<2>(error.what());
                } catch (...) {
                    slot->template emplace<2>("unknown error");
                }
            },
            [slot, done = std::move(done), failed = std::move(failed)] {
                if (auto *value = std::get_if<1>(slot.get()))
                    done(std::move(*value));
                else if (auto *reason = std::get_if<2>(slot.get()))
                    failed(*reason);
            });
    }

    ExchangeCancel &cancel() { return *cancel_; }
    std::size_t running() const { return jobs_.size(); }

private:
    struct Job;
    void launch(std::function<void()> work, std::function<void()> finish);
    static int onWorkDone(void *data);

    std::shared_ptr<ExchangeCancel> cancel_;
    std::list<Job> jobs_;
    std::shared_ptr<ExchangeJobs *> self_; // weak references find a live owner
    void *context_;
};

} // namespace vorlane
