#include "channel/mailbox.hpp"

#include "base/runtime_dir.hpp"
#include "base/unique_fd.hpp"
#include "base/utf16.hpp"
#include "channel/port_server.hpp"

#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vorlane {

namespace layout = mailbox_layout;

namespace {

// Creates the block under a temporary name and links it into place, so that
// no process ever maps a short file. Losing the race to another process is
// fine: the caller then opens the winner's file.
void createIfMissing(const std::string &folder, const std::string &path) {
    std::string temp = folder + "/.mailbox-XXXXXX";
    UniqueFd fd(mkostemp(temp.data(), O_CLOEXEC));
    if (!fd)
        return;
    if (fchmod(fd.get(), 0600) == 0 && ftruncate(fd.get(), layout::kSize) == 0)
        (void)link(temp.c_str(), path.c_str());
    unlink(temp.c_str());
}

UniqueFd openExisting(const std::string &path) {
    return UniqueFd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
}

bool isOurBlock(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() &&
           static_cast<std::size_t>(st.st_size) == layout::kSize;
}

} // namespace

std::optional<Mailbox> Mailbox::open() {
    auto folder = runtimeDir();
    if (!folder)
        return std::nullopt;
    return openIn(*folder);
}

namespace {

std::string describeFile(int fd, const std::string &path) {
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return path + ": " + std::strerror(errno);
    if (!S_ISREG(st.st_mode))
        return path + " is not a regular file";
    if (st.st_uid != getuid())
        return path + " belongs to another user";
    return path + " has the wrong size";
}

} // namespace

Expected<Mailbox, std::string> Mailbox::openFresh(const std::string &folder) {
    const std::string path = folder + "/" + kMailboxName;
    UniqueFd fd = openExisting(path);
    int openError = fd ? 0 : errno;
    struct stat st {};
    // Left by an older or crashed build: ours to replace, not a reason to stop.
    if (fd && fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() &&
        static_cast<std::size_t>(st.st_size) != layout::kSize) {
        fd.reset();
        if (unlink(path.c_str()) != 0)
            return "cannot replace the mailbox " + path + ": " + std::strerror(errno);
        openError = ENOENT;
    }
    if (!fd && openError == ELOOP)
        return "the mailbox " + path + " is a symbolic link";
    if (!fd && openError != ENOENT)
        return "cannot open the mailbox " + path + ": " + std::strerror(openError);
    if (!fd) {
        createIfMissing(folder, path);
        fd = openExisting(path);
        if (!fd)
            return "cannot create the mailbox " + path + ": " + std::strerror(errno);
    }
    if (!isOurBlock(fd.get()))
        return "the mailbox " + describeFile(fd.get(), path);
    auto box = openIn(folder);
    if (!box)
        return "cannot map the mailbox " + path;
    const uint32_t peer = box->peerWnd();
    std::memset(box->base_, 0, layout::kSize);
    // A companion that registered before this start keeps its place while
    // its port answers; the handle is a port, not a process id.
    if (portIsLive(folder, peer))
        box->setPeerWnd(peer);
    return std::move(*box);
}

std::optional<Mailbox> Mailbox::openIn(const std::string &folder) {
    const std::string path = folder + "/" + kMailboxName;
    UniqueFd fd = openExisting(path);
    if (!fd && errno == ENOENT) {
        createIfMissing(folder, path);
        fd = openExisting(path);
    }
    if (!fd || !isOurBlock(fd.get()))
        return std::nullopt;
    void *view = mmap(nullptr, layout::kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (view == MAP_FAILED)
        return std::nullopt;
    return Mailbox(static_cast<unsigned char *>(view), std::move(fd));
}

Mailbox::Mailbox(Mailbox &&other) noexcept
    : base_(std::exchange(other.base_, nullptr)), fd_(std::move(other.fd_)) {
    std::memcpy(handles_, other.handles_, sizeof handles_);
}

Mailbox &Mailbox::operator=(Mailbox &&other) noexcept {
    if (this != &other) {
        if (base_)
            munmap(base_, layout::kSize);
        base_ = std::exchange(other.base_, nullptr);
        fd_ = std::move(other.fd_);
        std::memcpy(handles_, other.handles_, sizeof handles_);
    }
    return *this;
}

Mailbox::~Mailbox() {
    if (base_)
        munmap(base_, layout::kSize);
}

bool Mailbox::whole() const {
    struct stat st {};
    if (fstat(fd_.get(), &st) != 0)
        return false;
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size >= layout::kSize) {
        std::memcpy(handles_, base_, sizeof handles_);
        return true;
    }
    if (ftruncate(fd_.get(), layout::kSize) != 0)
        return false;
    // Without the main window's handle no page could reach it again.
    if (size < sizeof handles_)
        std::memcpy(base_, handles_, sizeof handles_);
    return true;
}

uint32_t Mailbox::load32(std::size_t offset) const {
    if (!whole())
        return 0;
    const unsigned char *p = base_ + offset;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Mailbox::store32(std::size_t offset, uint32_t value) {
    if (!whole())
        return;
    unsigned char *p = base_ + offset;
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}

unsigned char *Mailbox::slot(Slot s) const {
    return base_ + (s == Slot::ArgText ? layout::kArgText : layout::kRetText);
}

namespace {

char16_t unitAt(const unsigned char *slot, std::size_t i) {
    return static_cast<char16_t>(slot[2 * i] | (slot[2 * i + 1] << 8));
}

// The slot is UTF-16LE: on a little-endian host the units copy as they are.
void storeUnits(unsigned char *slot, const char16_t *units, std::size_t count) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(slot, units, count * 2);
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            slot[2 * i] = static_cast<unsigned char>(units[i] & 0xFF);
            slot[2 * i + 1] = static_cast<unsigned char>(units[i] >> 8);
        }
    }
}

void loadUnits(const unsigned char *slot, char16_t *units, std::size_t count) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(units, slot, count * 2);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            units[i] = unitAt(slot, i);
    }
}

// Every writer leaves the slot zero after its text, so clearing on from the
// new text's end up to the old text's end leaves the whole slot as a full
// clear would, without touching 200 KB on every command.
void clearAfter(unsigned char *slot, std::size_t units) {
    while (units < layout::kSlotUnits && unitAt(slot, units) != 0) {
        slot[2 * units] = slot[2 * units + 1] = 0;
        ++units;
    }
}

} // namespace

void Mailbox::writeText(Slot s, std::u16string_view text) {
    if (!whole())
        return;
    unsigned char *p = slot(s);
    const std::size_t units = cutWithoutSplittingPair(text, layout::kMaxTextUnits);
    storeUnits(p, text.data(), units);
    clearAfter(p, units);
}

void Mailbox::writeText(Slot s, std::string_view utf8) {
    if (!whole())
        return;
    unsigned char *p = slot(s);
    if constexpr (std::endian::native == std::endian::little) {
        // Straight into the mapped slot: replies run to hundreds of kilobytes.
        const std::size_t units =
            toUtf16Into(utf8, reinterpret_cast<char16_t *>(p), layout::kMaxTextUnits);
        clearAfter(p, units);
    } else {
        writeText(s, std::u16string_view(toUtf16(utf8)));
    }
}

std::u16string Mailbox::readText(Slot s) const {
    if (!whole())
        return {};
    const unsigned char *p = slot(s);
    std::size_t units = 0;
    while (units < layout::kSlotUnits && unitAt(p, units) != 0)
        ++units;
    std::u16string text(units, u'\0');
    loadUnits(p, text.data(), units);
    return text;
}

std::string Mailbox::readTextUtf8(Slot s) const {
    return toUtf8(readText(s));
}

} // namespace vorlane
