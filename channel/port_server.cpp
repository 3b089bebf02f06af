#include "channel/port_server.hpp"

#include "base/unix_address.hpp"

#include "base/unique_fd.hpp"
#include "channel/message_port.hpp"

#include <cerrno>
#include <cstring>
#include <glib-unix.h>
#include <glib.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vorlane {

// One accepted connection: reads frames as they come and hands complete
// messages on. Lives while its GLib source or a pending reply needs it.
class PortConnection : public std::enable_shared_from_this<PortConnection> {
public:
    PortConnection(UniqueFd fd, std::shared_ptr<PortServer::Handler> handler)
        : fd_(std::move(fd)), handler_(std::move(handler)) {}

    void startWatching() {
        // The source owns a reference: the connection lives until its source
        // is removed, or longer while a reply is owed.
        using Ref = std::shared_ptr<PortConnection>;
        auto self = std::make_unique<Ref>(shared_from_this());
        sourceId_ = g_unix_fd_add_full(
            G_PRIORITY_DEFAULT, fd_.get(), GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR),
            &PortConnection::onReadable, self.release(),
            [](gpointer p) { std::unique_ptr<Ref>(static_cast<Ref *>(p)); });
    }

    // The server is going away: stop reading and hang up.
    void shutdown() {
        auto keep = shared_from_this();
        if (sourceId_ != 0)
            g_source_remove(std::exchange(sourceId_, 0));
        fd_.reset();
    }

    void writeReply(const wire::Reply &reply) {
        if (!fd_)
            return;
        const std::string frame = wire::encodeReply(reply);
        std::size_t done = 0;
        while (done < frame.size()) {
            ssize_t n = ::send(fd_.get(), frame.data() + done, frame.size() - done,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                // The sender is blocked reading this reply; a peer that
                // stops reading for this long is gone.
                pollfd p{fd_.get(), POLLOUT, 0};
                if (poll(&p, 1, 5000) <= 0)
                    return close();
            } else {
                return close();
            }
        }
    }

private:
    static gboolean onReadable(int, GIOCondition, gpointer data) {
        auto self = *static_cast<std::shared_ptr<PortConnection> *>(data);
        const bool keep = self->readAvailable();
        if (!keep)
            self->sourceId_ = 0;
        return keep ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }

    // Reads what is there and dispatches every complete message; false once
    // the connection is finished. Messages that arrived before a hang-up are
    // still handled: a process may post and exit at once.
    bool readAvailable() {
        const bool open = drainSocket();
        while (auto message = reader_.nextMessage()) {
            PendingReply reply;
            if (open && message->delivery == wire::Delivery::Send)
                reply = PendingReply(shared_from_this());
            (*handler_)(std::move(*message), std::move(reply));
            if (!fd_)
                return false;
        }
        if (!open || reader_.failed()) {
            fd_.reset();
            return false;
        }
        return true;
    }

    // False when the peer hung up or the socket failed.
    bool drainSocket() {
        char chunk[64 * 1024];
        for (;;) {
            ssize_t n = ::recv(fd_.get(), chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                reader_.feed(chunk, static_cast<std::size_t>(n));
                // A short read emptied the socket: no need to ask again.
                if (static_cast<std::size_t>(n) < sizeof chunk)
                    return true;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            return n < 0 && errno == EAGAIN;
        }
    }

    void close() { fd_.reset(); }

    UniqueFd fd_;
    std::shared_ptr<PortServer::Handler> handler_;
    wire::FrameReader reader_;
    unsigned sourceId_ = 0;
};

PendingReply::PendingReply(std::shared_ptr<PortConnection> connection)
    : connection_(std::move(connection)) {}

PendingReply &PendingReply::operator=(PendingReply &&other) noexcept {
    if (this != &other) {
        if (connection_)
            connection_->writeReply({});
        connection_ = std::move(other.connection_);
    }
    return *this;
}

PendingReply::~PendingReply() {
    if (connection_)
        connection_->writeReply({});
}

void PendingReply::send(const wire::Reply &reply) {
    if (auto connection = std::move(connection_))
        connection->writeReply(reply);
}

namespace {

bool sameUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

// A port file left by a process that died is taken over; one whose owner
// still answers is not.
bool portIsLive(const sockaddr_un &addr) {
    UniqueFd probe(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return probe &&
           connect(probe.get(), reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
}

} // namespace

std::unique_ptr<PortServer> PortServer::listen(uint32_t handle, Handler handler) {
    auto path = portPath(handle);
    const auto address = path ? unixAddress(*path) : std::nullopt;
    if (handle == 0 || !address)
        return nullptr;
    if (portIsLive(*address))
        return nullptr;
    unlink(path->c_str());
    const sockaddr_un addr = *address;
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd || bind(fd.get(), reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0 ||
        ::listen(fd.get(), 64) != 0)
        return nullptr;
    return std::unique_ptr<PortServer>(
        new PortServer(handle, fd.release(), *path, std::move(handler)));
}

PortServer::PortServer(uint32_t handle, int fd, std::string path, Handler handler)
    : handle_(handle), listenFd_(fd), path_(std::move(path)),
      handler_(std::make_shared<Handler>(std::move(handler))) {
    sourceId_ = g_unix_fd_add(listenFd_, G_IO_IN, &PortServer::onAcceptReady, this);
}

PortServer::~PortServer() {
    if (sourceId_ != 0)
        g_source_remove(sourceId_);
    for (auto &weak : connections_)
        if (auto connection = weak.lock())
            connection->shutdown();
    ::close(listenFd_);
    unlink(path_.c_str());
}

gboolean PortServer::onAcceptReady(gint, GIOCondition, gpointer self) {
    static_cast<PortServer *>(self)->accept();
    return G_SOURCE_CONTINUE;
}

void PortServer::accept() {
    for (;;) {
        UniqueFd fd(accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd)
            return;
        if (!sameUser(fd.get()))
            continue;
        auto connection = std::make_shared<PortConnection>(std::move(fd), handler_);
        connection->startWatching();
        std::erase_if(connections_, [](auto &weak) { return weak.expired(); });
        connections_.push_back(connection);
    }
}

} // namespace vorlane
