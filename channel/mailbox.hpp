#pragma once
#include "base/expected.hpp"
#include "base/unique_fd.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlane {

// Byte layout of the shared mailbox record (little-endian, no header).
namespace mailbox_layout {
constexpr std::size_t kMainWnd = 0;
constexpr std::size_t kPeerWnd = 4;
constexpr std::size_t kArgText = 8;
constexpr std::size_t kSlotUnits = 100001;
constexpr std::size_t kSlotBytes = kSlotUnits * 2;
constexpr std::size_t kRetText = kArgText + kSlotBytes;
constexpr std::size_t kNumValue = kRetText + kSlotBytes;
constexpr std::size_t kSize = kNumValue + 4;
// A slot keeps its terminating zero: at most this many units of text.
constexpr std::size_t kMaxTextUnits = kSlotUnits - 1;
static_assert(kRetText == 200010 && kNumValue == 400012 && kSize == 400016);
} // namespace mailbox_layout

constexpr const char *kMailboxName = "{C7F46FCE-7B24-4DFA-90D9-8F9E9EEBAC56}";

enum class Slot { ArgText, RetText };

// One process's view of the shared mailbox: a 400016-byte file in the
// session's runtime folder, mapped shared. Every process of the product maps
// the same block; there is no lock, the command protocol orders the accesses.
// A file cut short under the mapping is grown back before each access (what
// was cut reads as zero): touching a page past its end would kill the process.
class Mailbox {
public:
    // Opens the mailbox in the runtime folder, creating it (all zero) when it
    // does not exist yet. Empty when it cannot be mapped.
    static std::optional<Mailbox> open();
    static std::optional<Mailbox> openIn(const std::string &folder);
    // For the main process, once it holds the instance guard: the mailbox
    // emptied of any earlier run's content (a peer that is still running
    // stays registered), a file of the wrong size that the user owns made
    // anew. Or why it cannot be had.
    static Expected<Mailbox, std::string> openFresh(const std::string &folder);

    Mailbox(Mailbox &&other) noexcept;
    Mailbox &operator=(Mailbox &&other) noexcept;
    Mailbox(const Mailbox &) = delete;
    Mailbox &operator=(const Mailbox &) = delete;
    ~Mailbox();

    uint32_t mainWnd() const { return load32(mailbox_layout::kMainWnd); }
    void setMainWnd(uint32_t handle) { store32(mailbox_layout::kMainWnd, handle); }
    uint32_t peerWnd() const { return load32(mailbox_layout::kPeerWnd); }
    // Only companion programs register here; tests play that part.
    void setPeerWnd(uint32_t handle) { store32(mailbox_layout::kPeerWnd, handle); }
    int32_t numValue() const { return static_cast<int32_t>(load32(mailbox_layout::kNumValue)); }
    void setNumValue(int32_t value) {
        store32(mailbox_layout::kNumValue, static_cast<uint32_t>(value));
    }

    // The text writer: clears the slot, then copies the text in. A text longer
    // than the slot allows is cut at 100000 units, never inside a surrogate pair.
    void writeText(Slot slot, std::u16string_view text);
    void writeText(Slot slot, std::string_view utf8);
    // The text reader: the units up to the first zero unit.
    std::u16string readText(Slot slot) const;
    std::string readTextUtf8(Slot slot) const;

    const unsigned char *bytes() const { return base_; }

private:
    Mailbox(unsigned char *base, UniqueFd fd) : base_(base), fd_(std::move(fd)) {}
    // Whether the whole block is backed by the file, grown back if it was
    // cut, the window handles as this view last saw them; when it cannot be,
    // reads give zero and writes are dropped.
    bool whole() const;
    uint32_t load32(std::size_t offset) const;
    void store32(std::size_t offset, uint32_t value);
    unsigned char *slot(Slot s) const;

    unsigned char *base_ = nullptr;
    UniqueFd fd_;
    mutable unsigned char handles_[mailbox_layout::kArgText] = {};
};

} // namespace vorlane
