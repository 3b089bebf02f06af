/*
 * Carries window messages to the port of a window handle, a Unix stream socket named port-H in the
 * runtime folder. sendMessage and postMessage use a one-shot PortClient per call, while a
 * longer-lived PortClient reuses its connection as long as the handle stays the same. A sent
 * message is written as one frame and the client then blocks until a whole reply frame arrives; a
 * posted one returns once written. Any failure drops the connection so the next call connects
 * afresh.
 */
#include "channel/message_port.hpp"

#include "base/unix_address.hpp"

#include "base/runtime_dir.hpp"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vorlane {

namespace {

// Gives an empty descriptor when the runtime folder is unknown, the path does not fit a Unix
// address, or nothing accepts the connection; connect is retried only on EINTR.
UniqueFd connectTo(uint32_t handle) {
    auto path = portPath(handle);
    const auto address = path ? unixAddress(*path) : std::nullopt;
    if (!address)
        return {};
    const sockaddr_un addr = *address;
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd)
        return {};
    int rc;
    do {
        rc = connect(fd.get(), reinterpret_cast<const sockaddr *>(&addr), sizeof addr);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? std::move(fd) : UniqueFd{};
}

} // namespace

std::optional<std::string> portPath(uint32_t handle) {
    auto folder = runtimeDir();
    if (!folder)
        return std::nullopt;
    return *folder + "/port-" + std::to_string(handle);
}

int32_t sendMessage(uint32_t handle, uint32_t number, uint32_t wParam, uint32_t lParam) {
    PortClient client;
    // Any failure, whether no port, a failed write or a peer gone before replying, yields 0, the
    // same as a handler returning 0.
    auto reply = client.send(handle, {number, wParam, lParam, Delivery::Sent, {}});
    return reply ? reply->result : 0;
}

int postMessage(uint32_t handle, uint32_t number, uint32_t wParam, uint32_t lParam) {
    PortClient client;
    return client.post(handle, {number, wParam, lParam, Delivery::Posted, {}}) ? 1 : 0;
}

bool PortClient::ensureConnected(uint32_t handle) {
    if (fd_ && handle_ == handle)
        return true;
    drop();
    fd_ = connectTo(handle);
    // The handle is recorded even when connecting failed; the empty fd_ still forces a new attempt
    // next call.
    handle_ = handle;
    return static_cast<bool>(fd_);
}

void PortClient::drop() {
    fd_.reset();
    handle_ = 0;
}

bool PortClient::writeFrame(const std::string &frame) {
    std::size_t done = 0;
    while (done < frame.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE; partial sends
        // loop until the frame is out.
        ssize_t n = ::send(fd_.get(), frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A kept connection may have outlived its listener; a write that fails has
// delivered nothing, so one fresh connection may try again.
bool PortClient::writeFrameOrReconnect(uint32_t handle, const std::string &frame) {
    if (writeFrame(frame))
        return true;
    drop();
    return ensureConnected(handle) && writeFrame(frame);
}

// The reader is local, so any bytes arriving after the first whole reply are discarded; only one
// reply may be outstanding.
std::optional<wire::Reply> PortClient::readReply() {
    wire::FrameReader reader;
    char chunk[64 * 1024];
    for (;;) {
        if (auto reply = reader.nextReply())
            return reply;
        if (reader.failed())
            return std::nullopt;
        ssize_t n = ::read(fd_.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        reader.feed(chunk, static_cast<std::size_t>(n));
    }
}

std::optional<wire::Reply> PortClient::send(uint32_t handle, const wire::Message &message) {
    if (handle == 0 || !ensureConnected(handle))
        return std::nullopt;
    wire::Message sent = message;
    sent.delivery = Delivery::Sent;
    // No time-out: the caller waits for the handler, however long it takes.
    std::optional<wire::Reply> reply;
    if (writeFrameOrReconnect(handle, wire::encodeMessage(sent)))
        reply = readReply();
    if (!reply)
        drop();
    return reply;
}

bool PortClient::post(uint32_t handle, const wire::Message &message) {
    // Handle 0 counts as delivered without connecting, as postMessage promises.
    if (handle == 0)
        return true;
    if (!ensureConnected(handle))
        return false;
    wire::Message posted = message;
    posted.delivery = Delivery::Posted;
    if (writeFrameOrReconnect(handle, wire::encodeMessage(posted)))
        return true;
    drop();
    return false;
}

} // namespace vorlane
