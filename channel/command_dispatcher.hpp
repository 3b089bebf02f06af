#pragma once
#include "base/glib_source.hpp"
#include "channel/command_context.hpp"
#include "channel/message_wire.hpp"
#include "channel/port_server.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <glib.h>
#include <map>
#include <memory>
#include <string>

namespace vorlane {

using CommandHandler = std::function<void(CommandContext &)>;

// The main window's message handlers by number. Runs on the user-interface
// thread; every handler runs inside the application-wide catch-all.
class CommandDispatcher {
public:
    explicit CommandDispatcher(Mailbox &mailbox) : mailbox_(mailbox) {}
    ~CommandDispatcher();
    CommandDispatcher(const CommandDispatcher &) = delete;
    CommandDispatcher &operator=(const CommandDispatcher &) = delete;

    void add(uint32_t number, CommandHandler handler);
    bool handles(uint32_t number) const { return handlers_.contains(number); }

    // A message handled now, its reply owed to `pending`. The reply carries
    // what the handler wrote ("" and 0 for what it did not, and for a
    // handler that failed), sent when the handler returns or, when the
    // handler kept it, when the handler finishes it. The result is always 0;
    // a number without a handler is not handled and answered "" and 0.
    void dispatch(const wire::Message &message, PendingReply pending = {});
    // A posted message: queued, handled when the loop gets to it.
    void post(wire::Message message);
    // A message received on a port: a sent one is handled and answered now,
    // a posted one queued. The one routing every receiver uses.
    void receive(wire::Message &&message, PendingReply reply);

private:
    static gboolean runPosted(gpointer self);

    Mailbox &mailbox_;
    std::map<uint32_t, CommandHandler> handlers_;
    std::deque<wire::Message> posted_;
    GSourceId idleId_;
};

// The application-wide error handler: absorbs the error; with VORLANE_LOG set
// it appends a line naming the command and the error to that file.
void appException(uint32_t number, const char *what) noexcept;

} // namespace vorlane
