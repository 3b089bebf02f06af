#pragma once
#include "channel/mailbox.hpp"
#include "channel/message_wire.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace vorlane {

// What a command handler sees of its own call: the argument that came with
// its message (the mailbox's when the sender carried none), and the reply
// writers, which write the mailbox as always and also answer this call alone.
class CommandContext {
public:
    CommandContext(Mailbox &mailbox, wire::CommandData carried)
        : mailbox_(mailbox), carried_(std::move(carried)) {}

    std::string argText() const;
    int32_t numValue() const;

    void replyText(std::string_view utf8);
    void replyNumber(int32_t value);

    // Commands of our own carry their argument and reply in the message
    // alone; the mailbox stays as the bridge's commands left it.
    std::string carriedText() const { return carried_.text.value_or(""); }
    void replyCarried(std::string_view utf8) { reply_.text = std::string(utf8); }

    const wire::CommandData &reply() const { return reply_; }
    Mailbox &mailbox() { return mailbox_; }

private:
    Mailbox &mailbox_;
    wire::CommandData carried_;
    wire::CommandData reply_;
};

} // namespace vorlane
