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
    // Usage: huge_reply_bench [MEGABYTES] [chunked]; chunked: no length announced.
    const std::size_t megabytes = argc > 1 ? std::stoul(argv[1]) : 300;
    const bool chunked = argc > 2 && std::string_view(argv[2]) == "chunked";
    httplib::Server server;
    server.Get("/huge", [megabytes, chunked](const httplib::Request &, httplib::Response &res) {
        const std::size_t total = megabytes << 20;
        const auto piece = [](std::size_t offset) {
            std::string chunk(1 << 16, 'a');
            if (offset == 0)
                chunk.front() = '{';
            return chunk;
        };
        if (chunked) {
            res.set_chunked_content_provider(
                "application/json", [total, piece](std::size_t offset, httplib::DataSink &sink) {
                    if (offset >= total) {
                        sink.done();
                        return true;
                    }
                    const std::string chunk = piece(offset);
                    return sink.write(chunk.data(), std::min(total - offset, chunk.size()));
                });
            return;
        }
        res.set_content_provider(
            total, "application/json",
            [piece](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                const std::string chunk = piece(offset);
                return sink.write(chunk.data(), std::min(length, chunk.size()));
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
    std::printf("reply of %zu MB%s: %zu bytes delivered; peak RSS %ld MiB before the call, %ld MiB "
                "after it\n",
                megabytes, chunked ? " (chunked)" : "", received, before / 1024, peakKiB() / 1024);
    return 0;
}
