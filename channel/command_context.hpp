#pragma once
#include "channel/mailbox.hpp"
#include "channel/message_wire.hpp"
#include "channel/port_server.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace vorlane {

// The answer one command owes its sender. The writers write the mailbox as
// always and also this call's own reply; it is sent once, by finish() or when
// the object goes, and carries "" and 0 for what the handler did not write,
// so a page never reads another command's answer as its own.
class OwedReply {
public:
    OwedReply(Mailbox &mailbox, PendingReply pending)
        : mailbox_(&mailbox), pending_(std::move(pending)) {}
    OwedReply(OwedReply &&other) noexcept
        : mailbox_(std::exchange(other.mailbox_, nullptr)), pending_(std::move(other.pending_)),
          written_(std::move(other.written_)) {}
    OwedReply &operator=(OwedReply &&) = delete;
    OwedReply(const OwedReply &) = delete;
    OwedReply &operator=(const OwedReply &) = delete;
    ~OwedReply() { finish(); }

    void replyText(std::string_view utf8);
    void replyNumber(int32_t value);
    // This call's reply alone, the mailbox untouched.
    void replyCarried(std::string_view utf8);
    // Drops what was written: the sender gets "" and 0.
    void clear() { written_ = {}; }
    void finish();

    // What the sender receives: the written reply completed with "" and 0.
    wire::CommandData answer() const;
    const wire::CommandData &written() const { return written_; }

private:
    Mailbox *mailbox_;
    PendingReply pending_;
    wire::CommandData written_;
};

// What a command handler sees of its own call: the argument that came with
// its message (the mailbox's when the sender carried none) and the reply it
// owes. A handler that answers later takes the reply with keepReply() and
// finishes it when its work is done; otherwise the reply goes when the
// handler returns.
class CommandContext {
public:
    CommandContext(Mailbox &mailbox, wire::CommandData carried, PendingReply pending = {},
                   uint32_t senderPage = 0)
        : mailbox_(mailbox), carried_(std::move(carried)), reply_(mailbox, std::move(pending)),
          senderPage_(senderPage) {}

    std::string argText() const;
    int32_t numValue() const;

    void replyText(std::string_view utf8) { reply_.replyText(utf8); }
    void replyNumber(int32_t value) { reply_.replyNumber(value); }

    // Commands of our own carry their argument and reply in the message
    // alone; the mailbox stays as the bridge's commands left it.
    std::string carriedText() const { return carried_.text.value_or(""); }
    void replyCarried(std::string_view utf8) { reply_.replyCarried(utf8); }

    OwedReply keepReply();
    bool replyKept() const { return kept_; }
    OwedReply &owedReply() { return reply_; }

    const wire::CommandData &reply() const { return reply_.written(); }
    Mailbox &mailbox() { return mailbox_; }
    // The web page that sent the command, by the id its web process gives
    // it (the message's wParam); 0 when the sender named none.
    uint32_t senderPage() const { return senderPage_; }

private:
    Mailbox &mailbox_;
    wire::CommandData carried_;
    OwedReply reply_;
    uint32_t senderPage_;
    bool kept_ = false;
};

} // namespace vorlane
