#include "channel/bridge_call.hpp"

namespace vorlane {

BridgeResult Bridge::call(const Command &command, const BridgeArgument &argument, uint32_t page) {
    wire::CommandData carried;
    if (command.result == Result::Carried) {
        carried.text = argument.text;
        const auto reply =
            client_.send(mailbox_.mainWnd(), {command.number, page, 0, Delivery::Sent,
                                              wire::encodeCommandData(carried)});
        std::optional<wire::CommandData> answer;
        if (reply)
            answer = wire::decodeCommandData(reply->payload);
        return answer && answer->text ? *answer->text : std::string();
    }
    if (argument.text) {
        mailbox_.writeText(Slot::ArgText, *argument.text);
        carried.text = argument.text;
    }
    if (argument.number) {
        mailbox_.setNumValue(*argument.number);
        carried.number = argument.number;
    }
    const wire::Message message{command.number, page, 0, command.delivery,
                                wire::encodeCommandData(carried)};
    if (command.delivery == Delivery::Posted)
        return client_.post(mailbox_.mainWnd(), message) ? 1 : 0;
    return sent(command, message);
}

BridgeResult Bridge::sent(const Command &command, const wire::Message &message) {
    const auto reply = client_.send(mailbox_.mainWnd(), message);
    // A handler that wrote no reply, or no main window at all, leaves the
    // caller with what the mailbox holds.
    std::optional<wire::CommandData> answer;
    if (reply)
        answer = wire::decodeCommandData(reply->payload);
    switch (command.result) {
    case Result::RetText:
        if (answer && answer->text)
            return *answer->text;
        return mailbox_.readTextUtf8(Slot::RetText);
    case Result::NumValue:
        if (answer && answer->number)
            return *answer->number;
        return mailbox_.numValue();
    case Result::SendResult:
    case Result::PostResult:
    case Result::Carried:
        break;
    }
    return reply ? reply->result : 0;
}

} // namespace vorlane
