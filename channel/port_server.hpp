#pragma once
#include "base/glib_source.hpp"
#include "channel/message_wire.hpp"

#include <glib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorlane {

class PortConnection;

// The answer owed to the sender of one sent message. Whoever holds it replies
// once; if it is dropped unanswered the sender gets the result 0, so a failed
// handler never leaves a page waiting forever.
class PendingReply {
public:
    PendingReply() = default;
    explicit PendingReply(std::shared_ptr<PortConnection> connection);
    PendingReply(PendingReply &&) noexcept = default;
    PendingReply &operator=(PendingReply &&) noexcept;
    PendingReply(const PendingReply &) = delete;
    PendingReply &operator=(const PendingReply &) = delete;
    ~PendingReply();

    void send(const wire::Reply &reply);

private:
    std::shared_ptr<PortConnection> connection_;
};

// Listens on the message port of one handle and hands every message to the
// owner on the GLib main context of the calling thread. Only processes of the
// same user may connect.
class PortServer {
public:
    using Handler = std::function<void(wire::Message &&, PendingReply)>;

    // What misbehaving clients may hold of this process. Replies are never
    // written blocking: they queue per connection, and a connection whose
    // unread replies pass maxQueuedReplies is dropped. Frames not yet whole
    // may hold maxPendingInput bytes over all connections; the connection
    // that goes past it is dropped.
    struct Limits {
        std::size_t maxQueuedReplies = wire::kReplyHeaderSize + std::size_t{wire::kMaxPayload};
        std::size_t maxPendingInput = std::size_t{wire::kMaxPayload} + (32u << 20);
    };

    // Empty when the port cannot be bound (no runtime folder, another live
    // owner of the same handle).
    static std::unique_ptr<PortServer> listen(uint32_t handle, Handler handler);
    static std::unique_ptr<PortServer> listen(uint32_t handle, Handler handler, Limits limits);
    ~PortServer();
    PortServer(const PortServer &) = delete;
    PortServer &operator=(const PortServer &) = delete;

    uint32_t handle() const { return handle_; }

    // Bytes of frames not yet whole, over all connections.
    std::size_t pendingInput() const;

    struct Shared; // with the connections

private:
    PortServer(uint32_t handle, int fd, std::string path, Handler handler, Limits limits);
    static gboolean onAcceptReady(gint fd, GIOCondition condition, gpointer self);
    static gboolean onAcceptPauseOver(gpointer self);
    void accept();

    uint32_t handle_;
    int listenFd_;
    std::string path_;
    std::shared_ptr<Shared> shared_;
    GSourceId sourceId_;
    GSourceId pauseId_;
    std::vector<std::weak_ptr<PortConnection>> connections_;
};

// Whether a process of this user listens on the port of the handle in
// folder: a connection is taken or the listener is only busy. Handles are
// port numbers of any size, not process ids, so this is the only test of
// whether their owner lives.
bool portIsLive(const std::string &folder, uint32_t handle);

// Removes the port-H sockets in folder that no process listens on any more
// (left by processes that died); live ports and other files stay.
void removeStalePorts(const std::string &folder);

} // namespace vorlane
