#include "channel/command_context.hpp"

#include "base/utf16.hpp"

namespace vorlane {

void OwedReply::replyText(std::string_view utf8) {
    mailbox_->writeText(Slot::RetText, utf8);
    // Pages turn the text into script strings, which refuse the whole text
    // over one bad sequence.
    written_.text = validUtf8(utf8);
}

void OwedReply::replyCarried(std::string_view utf8) { written_.text = validUtf8(utf8); }

void OwedReply::replyNumber(int32_t value) {
    mailbox_->setNumValue(value);
    written_.number = value;
}

wire::CommandData OwedReply::answer() const {
    wire::CommandData answer = written_;
    if (!answer.text)
        answer.text.emplace();
    if (!answer.number)
        answer.number = 0;
    return answer;
}

void OwedReply::finish() {
    if (!mailbox_)
        return; // moved from
    pending_.send({0, wire::encodeCommandData(answer())});
}

std::string CommandContext::argText() const {
    return carried_.text ? *carried_.text : mailbox_.readTextUtf8(Slot::ArgText);
}

int32_t CommandContext::numValue() const {
    return carried_.number ? *carried_.number : mailbox_.numValue();
}

OwedReply CommandContext::keepReply() {
    kept_ = true;
    return std::move(reply_);
}

} // namespace vorlane
