#include "channel/port_server.hpp"

#include "base/dir_handle.hpp"
#include "base/unix_address.hpp"

#include "base/unique_fd.hpp"
#include "channel/message_port.hpp"

#include <cerrno>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vorlane {

namespace {
// How long accepting pauses when the process is out of file handles.
constexpr guint kAcceptPauseMs = 200;
} // namespace

// What the server and its connections share: the handler and the limits,
// and the count of bytes held in frames not yet whole.
struct PortServer::Shared {
    Handler handler;
    Limits limits;
    std::size_t pendingInput = 0;
};

// One accepted connection: reads frames as they come and hands complete
// messages on; queues replies and writes them as the peer reads. Lives
// while one of its GLib sources or a pending reply needs it.
class PortConnection : public std::enable_shared_from_this<PortConnection> {
public:
    PortConnection(UniqueFd fd, std::shared_ptr<PortServer::Shared> shared)
        : fd_(std::move(fd)), shared_(std::move(shared)) {}
    ~PortConnection() { countPending(0); }

    void startWatching() {
        readSourceId_.reset(
            watch(GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), &PortConnection::onReadable));
    }

    // The server is going away: stop reading and hang up.
    void shutdown() {
        auto keep = shared_from_this();
        close();
    }

    void writeReply(const wire::Reply &reply) {
        if (!fd_)
            return;
        const std::size_t size = wire::kReplyHeaderSize + reply.payload.size();
        if (queuedBytes_ + size > shared_->limits.maxQueuedReplies)
            return close(); // a peer that does not read its replies is gone
        queue_.push_back(wire::encodeReply(reply));
        queuedBytes_ += size;
        if (!flush())
            return close();
        if (!queue_.empty() && !writeSourceId_)
            writeSourceId_.reset(
                watch(GIOCondition(G_IO_OUT | G_IO_HUP | G_IO_ERR), &PortConnection::onWritable));
    }

private:
    using Ref = std::shared_ptr<PortConnection>;

    // The source owns a reference: the connection lives until its sources
    // are removed, or longer while a reply is owed.
    unsigned watch(GIOCondition condition, GUnixFDSourceFunc callback) {
        auto self = std::make_unique<Ref>(shared_from_this());
        return g_unix_fd_add_full(G_PRIORITY_DEFAULT, fd_.get(), condition, callback,
                                  self.release(),
                                  [](gpointer p) { std::unique_ptr<Ref>(static_cast<Ref *>(p)); });
    }

    static gboolean onReadable(int, GIOCondition, gpointer data) {
        auto self = *static_cast<Ref *>(data);
        const bool keep = self->readAvailable();
        if (!keep) {
            self->readSourceId_.release();
            if (self->queue_.empty())
                self->close();
        }
        return keep ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }

    static gboolean onWritable(int, GIOCondition condition, gpointer data) {
        auto self = *static_cast<Ref *>(data);
        if ((condition & (G_IO_HUP | G_IO_ERR)) || !self->flush()) {
            self->writeSourceId_.release();
            self->close();
            return G_SOURCE_REMOVE;
        }
        if (!self->queue_.empty())
            return G_SOURCE_CONTINUE;
        self->writeSourceId_.release();
        if (!self->readSourceId_)
            self->close();
        return G_SOURCE_REMOVE;
    }

    // Writes what the socket takes now; false when the peer is gone.
    bool flush() {
        while (!queue_.empty()) {
            const std::string &frame = queue_.front();
            const ssize_t n = ::send(fd_.get(), frame.data() + sentOfFront_,
                                     frame.size() - sentOfFront_, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
            if (n <= 0)
                return false;
            sentOfFront_ += static_cast<std::size_t>(n);
            if (sentOfFront_ == frame.size()) {
                queuedBytes_ -= frame.size();
                queue_.pop_front();
                sentOfFront_ = 0;
            }
        }
        return true;
    }

    // Reads what is there and dispatches every complete message; false once
    // the connection is finished. Messages that arrived before a hang-up are
    // still handled: a process may post and exit at once.
    bool readAvailable() {
        const bool open = drainSocket();
        while (auto message = reader_.nextMessage()) {
            PendingReply reply;
            if (open && message->delivery == Delivery::Sent)
                reply = PendingReply(shared_from_this());
            shared_->handler(std::move(*message), std::move(reply));
            if (!fd_)
                return false;
        }
        countPending(reader_.buffered());
        if (!open || reader_.failed() || overPendingLimit()) {
            countPending(0);
            reader_ = wire::FrameReader();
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
                countPending(reader_.buffered());
                if (overPendingLimit())
                    return false;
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

    void countPending(std::size_t now) {
        shared_->pendingInput = shared_->pendingInput - pending_ + now;
        pending_ = now;
    }
    bool overPendingLimit() const {
        return shared_->pendingInput > shared_->limits.maxPendingInput;
    }

    void close() {
        readSourceId_.reset();
        writeSourceId_.reset();
        queue_.clear();
        queuedBytes_ = sentOfFront_ = 0;
        countPending(0);
        fd_.reset();
    }

    UniqueFd fd_;
    std::shared_ptr<PortServer::Shared> shared_;
    wire::FrameReader reader_;
    std::size_t pending_ = 0; // this connection's part of shared_->pendingInput
    std::deque<std::string> queue_;
    std::size_t queuedBytes_ = 0;
    std::size_t sentOfFront_ = 0;
    GSourceId readSourceId_;
    GSourceId writeSourceId_;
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
    return listen(handle, std::move(handler), Limits{});
}

std::unique_ptr<PortServer> PortServer::listen(uint32_t handle, Handler handler, Limits limits) {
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
        new PortServer(handle, fd.release(), *path, std::move(handler), limits));
}

PortServer::PortServer(uint32_t handle, int fd, std::string path, Handler handler, Limits limits)
    : handle_(handle), listenFd_(fd), path_(std::move(path)),
      shared_(std::make_shared<Shared>(Shared{std::move(handler), limits, 0})) {
    sourceId_.reset(g_unix_fd_add(listenFd_, G_IO_IN, &PortServer::onAcceptReady, this));
}

PortServer::~PortServer() {
    sourceId_.reset();
    pauseId_.reset();
    for (auto &weak : connections_)
        if (auto connection = weak.lock())
            connection->shutdown();
    ::close(listenFd_);
    unlink(path_.c_str());
}

std::size_t PortServer::pendingInput() const {
    return shared_->pendingInput;
}

gboolean PortServer::onAcceptReady(gint, GIOCondition, gpointer self) {
    static_cast<PortServer *>(self)->accept();
    return G_SOURCE_CONTINUE;
}

gboolean PortServer::onAcceptPauseOver(gpointer data) {
    auto *self = static_cast<PortServer *>(data);
    self->pauseId_.release();
    self->sourceId_.reset(
        g_unix_fd_add(self->listenFd_, G_IO_IN, &PortServer::onAcceptReady, self));
    return G_SOURCE_REMOVE;
}

void PortServer::accept() {
    for (;;) {
        UniqueFd fd(accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The waiting client stays queued and the socket stays
                // readable: watching on would spin. Listen again shortly.
                sourceId_.reset();
                pauseId_.reset(g_timeout_add(kAcceptPauseMs, &PortServer::onAcceptPauseOver, this));
            }
            return;
        }
        if (!sameUser(fd.get()))
            continue;
        auto connection = std::make_shared<PortConnection>(std::move(fd), shared_);
        connection->startWatching();
        std::erase_if(connections_, [](auto &weak) { return weak.expired(); });
        connections_.push_back(connection);
    }
}

bool portIsLive(const std::string &folder, uint32_t handle) {
    if (handle == 0)
        return false;
    const std::string path = folder + "/port-" + std::to_string(handle);
    struct stat st {};
    const auto address = unixAddress(path);
    if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != getuid() || !address)
        return false;
    UniqueFd probe(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return probe && (connect(probe.get(), reinterpret_cast<const sockaddr *>(&*address),
                             sizeof *address) == 0 ||
                     errno == EAGAIN);
}

void removeStalePorts(const std::string &folder) {
    const DirPtr dir(opendir(folder.c_str()));
    if (!dir)
        return;
    while (const dirent *entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with("port-"))
            continue;
        const std::string path = folder + "/" + entry->d_name;
        struct stat st {};
        const auto address = unixAddress(path);
        if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != getuid() ||
            !address)
            continue;
        UniqueFd probe(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (probe &&
            connect(probe.get(), reinterpret_cast<const sockaddr *>(&*address), sizeof *address) !=
                0 &&
            errno == ECONNREFUSED)
            unlink(path.c_str());
    }
}

} // namespace vorlane
