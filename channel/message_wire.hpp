#pragma once
// The wire format of window messages between processes. Companion programs
// follow this header; every integer is little-endian.
//
//   message: u32 magic 'VRLM' | u32 number | u32 wParam | u32 lParam |
//            u32 delivery (1 sent, 2 posted) | u32 payload size | payload
//   reply:   u32 magic 'VRLR' | i32 result | u32 payload size | payload
//
// A payload, when present, is command data: u32 flags (bit 0 text present,
// bit 1 number present) | i32 number | UTF-8 text (the rest).
// A reply is written only for sent messages. A command from a web page carries
// the page's id (as its web process knows it) in wParam.
#include "channel/delivery.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::wire {

constexpr uint32_t kMessageMagic = 0x4D4C5256; // "VRLM"
constexpr uint32_t kReplyMagic = 0x524C5256;   // "VRLR"
constexpr std::size_t kMessageHeaderSize = 24;
constexpr std::size_t kReplyHeaderSize = 12;
// Whole product lists travel in one reply; anything larger is not ours.
constexpr uint32_t kMaxPayload = 256u << 20;

struct Message {
    uint32_t number = 0;
    uint32_t wParam = 0;
    uint32_t lParam = 0;
    Delivery delivery = Delivery::Sent;
    std::string payload;
};

struct Reply {
    int32_t result = 0;
    std::string payload;
};

// The argument or the reply of one command, carried with its own message.
struct CommandData {
    std::optional<std::string> text;
    std::optional<int32_t> number;
    bool empty() const { return !text && !number; }
};

std::string encodeCommandData(const CommandData &data);
// An empty payload is empty command data; a malformed one gives nothing.
std::optional<CommandData> decodeCommandData(std::string_view payload);

std::string encodeMessage(const Message &message);
std::string encodeReply(const Reply &reply);

// Cuts a byte stream into frames; survives partial reads. After a bad magic
// or an oversized payload it fails for good: the stream is out of step.
class FrameReader {
public:
    void feed(const char *data, std::size_t size);
    std::optional<Message> nextMessage();
    std::optional<Reply> nextReply();
    bool failed() const { return failed_; }
    std::size_t buffered() const { return buffer_.size() - start_; }

private:
    std::optional<std::string_view> nextFrame(std::size_t headerSize, uint32_t magic,
                                              std::size_t sizeOffset);
    std::string buffer_;
    std::size_t start_ = 0;
    bool failed_ = false;
};

uint32_t loadLe32(const char *p);
void appendLe32(std::string &out, uint32_t value);

} // namespace vorlane::wire
