#include "channel/command_context.hpp"

namespace vorlane {

std::string CommandContext::argText() const {
    return carried_.text ? *carried_.text : mailbox_.readTextUtf8(Slot::ArgText);
}

int32_t CommandContext::numValue() const {
    return carried_.number ? *carried_.number : mailbox_.numValue();
}

void CommandContext::replyText(std::string_view utf8) {
    mailbox_.writeText(Slot::RetText, utf8);
    reply_.text = std::string(utf8);
}

void CommandContext::replyNumber(int32_t value) {
    mailbox_.setNumValue(value);
    reply_.number = value;
}

} // namespace vorlane
