#include "channel/command_dispatcher.hpp"

#include "base/app_log.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>

namespace vorlane {

CommandDispatcher::~CommandDispatcher() = default;

void CommandDispatcher::receive(wire::Message &&message, PendingReply reply) {
    if (message.delivery == Delivery::Posted)
        post(std::move(message));
    else
        dispatch(message, std::move(reply));
}

void CommandDispatcher::add(uint32_t number, CommandHandler handler) {
    handlers_[number] = std::move(handler);
}

void CommandDispatcher::dispatch(const wire::Message &message, PendingReply pending) {
    auto handler = handlers_.find(message.number);
    if (handler == handlers_.end()) {
        OwedReply(mailbox_, std::move(pending)).finish();
        return;
    }
    // A payload we cannot read is no argument at all: the mailbox's then.
    CommandContext context(mailbox_,
                           wire::decodeCommandData(message.payload).value_or(wire::CommandData{}),
                           std::move(pending), message.wParam);
    try {
        // A copy: a handler may replace handlers while it runs.
        CommandHandler run = handler->second;
        run(context);
    } catch (const std::exception &error) {
        appException(message.number, error.what());
        context.owedReply().clear();
    } catch (...) {
        appException(message.number, "unknown error");
        context.owedReply().clear();
    }
    if (!context.replyKept())
        context.owedReply().finish();
}

void CommandDispatcher::post(wire::Message message) {
    posted_.push_back(std::move(message));
    if (!idleId_)
        idleId_.reset(
            g_idle_add_full(G_PRIORITY_DEFAULT, &CommandDispatcher::runPosted, this, nullptr));
}

gboolean CommandDispatcher::runPosted(gpointer data) {
    auto *self = static_cast<CommandDispatcher *>(data);
    // One message per turn of the loop, as a message queue would deliver
    // them; the next one gets a source of its own before this one runs, so a
    // handler that waits in a nested loop does not hold the others back.
    self->idleId_.release();
    wire::Message message = std::move(self->posted_.front());
    self->posted_.pop_front();
    if (!self->posted_.empty())
        self->idleId_.reset(
            g_idle_add_full(G_PRIORITY_DEFAULT, &CommandDispatcher::runPosted, self, nullptr));
    self->dispatch(message);
    return G_SOURCE_REMOVE;
}

void appException(uint32_t number, const char *what) noexcept {
    appLog("command " + std::to_string(number) + ": " + what);
}

} // namespace vorlane
