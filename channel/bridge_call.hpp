#pragma once
#include "channel/command_table.hpp"
#include "channel/mailbox.hpp"
#include "channel/message_port.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace vorlane {

// The argument of one bridge call, already checked and converted.
struct BridgeArgument {
    std::optional<std::string> text; // UTF-8
    std::optional<int32_t> number;
};

using BridgeResult = std::variant<int32_t, std::string>;

// The renderer's half of a command: puts the argument in the mailbox (and in
// the message, so that no other command can overwrite it on the way), sends
// or posts the command number to mainWnd and gives the reply the table names.
class Bridge {
public:
    explicit Bridge(Mailbox &mailbox) : mailbox_(mailbox) {}

    // `page` names the calling page (its web page id), so that answers made
    // later reach that page alone; 0 names none.
    BridgeResult call(const Command &command, const BridgeArgument &argument, uint32_t page = 0);

private:
    BridgeResult sent(const Command &command, const wire::Message &message);

    Mailbox &mailbox_;
    PortClient client_;
};

} // namespace vorlane
