#pragma once
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace vorlane::emulator {

// Serves a server's routes on a thread of its own, bound to host:port (0:
// any free port); ready to answer once constructed, stopped when destroyed.
// Register the routes first.
class ListeningThread {
public:
    ListeningThread(httplib::Server &server, const std::string &host, int port);
    ~ListeningThread();
    ListeningThread(const ListeningThread &) = delete;
    ListeningThread &operator=(const ListeningThread &) = delete;

    int port() const { return port_; }

private:
    httplib::Server &server_;
    int port_ = -1;
    std::thread thread_;
};

} // namespace vorlane::emulator
