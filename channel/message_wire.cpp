/*
 * Encodes and decodes the little-endian frames that carry window messages and replies between
 * processes. encodeMessage and encodeReply write a fixed header followed by the payload.
 * FrameReader gathers bytes from feed and returns one whole frame per nextMessage or nextReply
 * call, advancing a start offset rather than erasing each frame. Command data is a further format
 * nested inside a message or reply payload.
 */
#include "channel/message_wire.hpp"

namespace vorlane::wire {

namespace {
constexpr uint32_t kHasText = 1;
constexpr uint32_t kHasNumber = 2;
} // namespace

uint32_t loadLe32(const char *p) {
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

void appendLe32(std::string &out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string encodeCommandData(const CommandData &data) {
    if (data.empty())
        return {};
    std::string out;
    // An absent number is still written as 0, keeping the header at 8 bytes; text "ab" alone gives
    // flags 1, number 0, then "ab", 10 bytes in all.
    appendLe32(out, (data.text ? kHasText : 0) | (data.number ? kHasNumber : 0));
    appendLe32(out, static_cast<uint32_t>(data.number.value_or(0)));
    if (data.text)
        out += *data.text;
    return out;
}

std::optional<CommandData> decodeCommandData(std::string_view payload) {
    CommandData data;
    if (payload.empty())
        return data;
    if (payload.size() < 8)
        return std::nullopt;
    const uint32_t flags = loadLe32(payload.data());
    // Unknown flag bits reject the payload; without the text bit any bytes past the header also
    // reject it, while with it an empty text is accepted.
    if (flags & ~(kHasText | kHasNumber))
        return std::nullopt;
    if (flags & kHasNumber)
        data.number = static_cast<int32_t>(loadLe32(payload.data() + 4));
    if (flags & kHasText)
        data.text = std::string(payload.substr(8));
    else if (payload.size() != 8)
        return std::nullopt;
    return data;
}

std::string encodeMessage(const Message &message) {
    std::string out;
    out.reserve(kMessageHeaderSize + message.payload.size());
    appendLe32(out, kMessageMagic);
    appendLe32(out, message.number);
    appendLe32(out, message.wParam);
    appendLe32(out, message.lParam);
    appendLe32(out, static_cast<uint32_t>(message.delivery));
    appendLe32(out, static_cast<uint32_t>(message.payload.size()));
    out += message.payload;
    return out;
}

std::string encodeReply(const Reply &reply) {
    std::string out;
    out.reserve(kReplyHeaderSize + reply.payload.size());
    appendLe32(out, kReplyMagic);
    appendLe32(out, static_cast<uint32_t>(reply.result));
    appendLe32(out, static_cast<uint32_t>(reply.payload.size()));
    out += reply.payload;
    return out;
}

void FrameReader::feed(const char *data, std::size_t size) {
    if (failed_)
        return;
    // Drop consumed bytes before growing, so a long stream stays small.
    if (start_ > 0 && start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > (1u << 16) && start_ * 2 > buffer_.size()) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(data, size);
}

std::optional<std::string_view> FrameReader::nextFrame(std::size_t headerSize, uint32_t magic,
                                                       std::size_t sizeOffset) {
    if (failed_ || buffered() < 4)
        return std::nullopt;
    const char *head = buffer_.data() + start_;
    // The magic is checked as soon as 4 bytes are present, so an out-of-step stream fails before
    // waiting on a header it would misread.
    if (loadLe32(head) != magic) {
        failed_ = true;
        return std::nullopt;
    }
    if (buffered() < headerSize)
        return std::nullopt;
    const uint32_t payloadSize = loadLe32(head + sizeOffset);
    if (payloadSize > kMaxPayload) {
        failed_ = true;
        return std::nullopt;
    }
    if (buffered() < headerSize + payloadSize)
        return std::nullopt;
    std::string_view frame(head, headerSize + payloadSize);
    // The view points into buffer_ and stays valid only until the next feed, so callers copy the
    // payload out at once.
    start_ += frame.size();
    return frame;
}

std::optional<Message> FrameReader::nextMessage() {
    auto frame = nextFrame(kMessageHeaderSize, kMessageMagic, 20);
    if (!frame)
        return std::nullopt;
    const char *p = frame->data();
    const uint32_t delivery = loadLe32(p + 16);
    if (delivery != uint32_t(Delivery::Sent) && delivery != uint32_t(Delivery::Posted)) {
        failed_ = true;
        return std::nullopt;
    }
    return Message{loadLe32(p + 4), loadLe32(p + 8), loadLe32(p + 12), Delivery(delivery),
                   std::string(frame->substr(kMessageHeaderSize))};
}

std::optional<Reply> FrameReader::nextReply() {
    auto frame = nextFrame(kReplyHeaderSize, kReplyMagic, 8);
    if (!frame)
        return std::nullopt;
    return Reply{static_cast<int32_t>(loadLe32(frame->data() + 4)),
                 std::string(frame->substr(kReplyHeaderSize))};
}

} // namespace vorlane::wire
