// Peak memory of one hHttpGet whose reply is far larger than any page needs:
// the loopback host streams it, the main process's side handles the command
// and a bridge call (as a web process makes it) receives the answer.
#include "tests/platform/platform_fixture.hpp"

#include <httplib.h>

#include <cstdio>
#include <sys/resource.h>

using namespace vorlane;

namespace {

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv) {
    const std::size_t megabytes = argc > 1 ? std::stoul(argv[1]) : 300;
    httplib::Server server;
    server.Get("/huge", [megabytes](const httplib::Request &, httplib::Response &res) {
        res.set_content_provider(
            megabytes << 20, "application/json",
            [](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                static const std::string chunk = [] {
                    std::string c(1 << 16, 'a');
                    c.front() = '{';
                    return c;
                }();
                std::string piece = offset == 0 ? chunk : std::string(chunk.size(), 'a');
                sink.write(piece.data(), std::min(length, piece.size()));
                return true;
            });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&server] { server.listen_after_bind(); });

    long before = 0;
    std::size_t received = 0;
    {
        test::PlatformSide side;
        before = peakKiB();
        const BridgeResult result =
            side.call("hHttpGet", {"http://127.0.0.1:" + std::to_string(port) + "/huge", {}});
        received = std::get<std::string>(result).size();
    }
    server.stop();
    serving.join();
    std::printf("reply of %zu MB: %zu bytes delivered; peak RSS %ld MiB before the call, %ld MiB "
                "after it\n",
                megabytes, received, before / 1024, peakKiB() / 1024);
    return 0;
}
