/*
 * Binds an httplib server and runs its listen loop on a thread of its own while the object lives.
 * The destructor stops the server and joins the thread.
 */
#include "tools/platform_emulator/listening_thread.hpp"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

namespace vorlane::emulator {

ListeningThread::ListeningThread(httplib::Server &server, const std::string &host, int port)
    : server_(server) {
    // Port 0 asks for any free port; a failed bind gives -1 either way.
    port_ =
        port == 0 ? server_.bind_to_any_port(host) : (server_.bind_to_port(host, port) ? port : -1);
    if (port_ < 0)
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ListeningThread::~ListeningThread() {
    server_.stop();
    thread_.join();
}

} // namespace vorlane::emulator
