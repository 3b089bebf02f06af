// The message port against clients that misbehave, over real Unix sockets:
// replies the peer never reads, frames never finished, the process out of
// file handles, and port files left by processes that died.
#include "base/unix_address.hpp"
#include "channel/message_port.hpp"
#include "channel/port_server.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/temp_env.hpp"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr uint32_t kHandle = 4242;
constexpr std::size_t kBigReply = 4u << 20;

UniqueFd connectRaw(uint32_t handle) {
    const auto address = unixAddress(*portPath(handle));
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd ||
        connect(fd.get(), reinterpret_cast<const sockaddr *>(&*address), sizeof *address) != 0)
        return {};
    return fd;
}

bool sendAll(int fd, const std::string &bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string sentFrame(uint32_t number) {
    return wire::encodeMessage({number, 0, 0, Delivery::Sent, {}});
}

// True once the server has hung up on this client (its reads end).
bool hungUp(int fd, std::chrono::milliseconds timeout) {
    return test::eventuallyPumped(
        [&] {
            char sink[65536];
            const ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
            return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        },
        timeout);
}

// Answers every sent message with a 4 MB text whose first byte is the
// message number.
class BigReplies : public ::testing::Test {
protected:
    test::TempEnv env;
    int handled = 0;

    std::unique_ptr<PortServer> listen(PortServer::Limits limits = {}) {
        return PortServer::listen(
            kHandle,
            [this](wire::Message &&m, PendingReply reply) {
                ++handled;
                std::string text(kBigReply, 'x');
                text[0] = static_cast<char>('0' + m.number % 10);
                reply.send({static_cast<int32_t>(m.number), wire::encodeCommandData({text, {}})});
            },
            limits);
    }
    // A normal client on another thread, the loop pumped here meanwhile.
    int32_t sendFromAnotherThread(uint32_t number) {
        auto result = std::async(std::launch::async, [=] { return sendMessage(kHandle, number); });
        EXPECT_TRUE(test::eventuallyPumped(
            [&] { return result.wait_for(0s) == std::future_status::ready; }, 20s));
        return result.wait_for(0s) == std::future_status::ready ? result.get() : -1;
    }
};

TEST_F(BigReplies, ClientsThatDoNotReadTheirRepliesHoldNothingUp) {
    auto server = listen();
    ASSERT_TRUE(server);
    std::vector<UniqueFd> idle;
    for (uint32_t i = 1; i <= 3; ++i) {
        idle.push_back(connectRaw(kHandle));
        ASSERT_TRUE(idle.back());
        ASSERT_TRUE(sendAll(idle.back().get(), sentFrame(i)));
    }
    const auto begun = std::chrono::steady_clock::now();
    ASSERT_TRUE(test::eventuallyPumped([&] { return handled == 3; }, 20s));
    EXPECT_EQ(sendFromAnotherThread(7), 7);
    // Each stuck client once cost a 5 s wait with the loop blocked.
    EXPECT_LT(std::chrono::steady_clock::now() - begun, 4s);

    // A slow reader still gets its whole reply, in order, from the queue.
    wire::FrameReader reader;
    std::optional<wire::Reply> reply;
    ASSERT_TRUE(test::eventuallyPumped(
        [&] {
            char chunk[65536];
            const ssize_t n = ::recv(idle[1].get(), chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0)
                reader.feed(chunk, static_cast<std::size_t>(n));
            return (reply = reader.nextReply()).has_value();
        },
        20s));
    EXPECT_EQ(reply->result, 2);
    const auto data = wire::decodeCommandData(reply->payload);
    ASSERT_TRUE(data && data->text);
    EXPECT_EQ(data->text->size(), kBigReply);
    EXPECT_EQ(data->text->front(), '2');
}

TEST_F(BigReplies, AConnectionWhoseUnreadRepliesPassTheCapIsDropped) {
    auto server = listen({.maxQueuedReplies = 3 * kBigReply});
    ASSERT_TRUE(server);
    UniqueFd greedy = connectRaw(kHandle);
    ASSERT_TRUE(greedy);
    std::string frames;
    for (uint32_t i = 1; i <= 8; ++i)
        frames += sentFrame(i);
    ASSERT_TRUE(sendAll(greedy.get(), frames));
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_TRUE(hungUp(greedy.get(), 20s)) << "the server kept queueing";
    // Dropped for its queue, not after the loop sat blocked on it (5 s).
    EXPECT_LT(std::chrono::steady_clock::now() - begun, 3s);
    EXPECT_LT(handled, 8) << "handled on after the connection was dropped";
    EXPECT_EQ(sendFromAnotherThread(5), 5);
}

TEST(PortLimits, HalfSentFramesShareOneCap) {
    test::TempEnv env;
    int handled = 0;
    auto server = PortServer::listen(kHandle,
                                     [&](wire::Message &&, PendingReply reply) {
                                         ++handled, reply.send({9, {}});
                                     },
                                     {.maxPendingInput = 1u << 20});
    ASSERT_TRUE(server);
    // Each declares 1 MB and sends 400 KB of it, then waits.
    std::vector<UniqueFd> halves;
    for (int i = 0; i < 3; ++i) {
        halves.push_back(connectRaw(kHandle));
        ASSERT_TRUE(halves.back());
        const std::string frame =
            wire::encodeMessage({1, 0, 0, Delivery::Sent, std::string(1u << 20, 'p')});
        // Sent from another thread: the socket holds less than this.
        auto sent = std::async(std::launch::async, [fd = halves.back().get(), &frame] {
            return sendAll(fd, frame.substr(0, 400u << 10));
        });
        ASSERT_TRUE(test::eventuallyPumped(
            [&] { return sent.wait_for(0s) == std::future_status::ready; }, 10s));
        sent.get();
        test::eventuallyPumped([&] { return server->pendingInput() >= (i + 1) * (400u << 10); },
                               1s);
    }
    EXPECT_TRUE(hungUp(halves[2].get(), 10s)) << "the third half frame was kept";
    EXPECT_LE(server->pendingInput(), 1u << 20);
    EXPECT_EQ(handled, 0);
    // The others finish their frames and are answered.
    auto result = std::async(std::launch::async, [] { return sendMessage(kHandle, 3); });
    ASSERT_TRUE(test::eventuallyPumped(
        [&] { return result.wait_for(0s) == std::future_status::ready; }, 20s));
    EXPECT_EQ(result.get(), 9);
}

double threadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST(PortLimits, OutOfFileHandlesTheListenerWaitsInsteadOfSpinning) {
    test::TempEnv env;
    int handled = 0;
    auto server = PortServer::listen(kHandle, [&](wire::Message &&, PendingReply reply) {
        ++handled, reply.send({6, {}});
    });
    ASSERT_TRUE(server);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Every handle taken but one, which the waiting client's socket uses.
    std::vector<UniqueFd> filler;
    rlimit tight = saved;
    tight.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    for (;;) {
        UniqueFd fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        if (!fd)
            break;
        filler.push_back(std::move(fd));
    }
    filler.pop_back();
    UniqueFd waiting = connectRaw(kHandle);
    ASSERT_TRUE(waiting);
    ASSERT_TRUE(sendAll(waiting.get(), sentFrame(1)));

    const double cpuBefore = threadCpuSeconds();
    const auto until = std::chrono::steady_clock::now() + 1s;
    while (std::chrono::steady_clock::now() < until)
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(1000);
    const double spent = threadCpuSeconds() - cpuBefore;

    filler.clear();
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_LT(spent, 0.5) << "the listener spun while accept() failed";
    // Handles free again: the waiting client is served.
    EXPECT_TRUE(test::eventuallyPumped([&] { return handled == 1; }, 5s));
}

TEST(StalePorts, OnlyPortsNobodyListensOnAreRemoved) {
    test::TempEnv env;
    const fs::path run = env.runtimeDir();
    // A port whose process died: bound, never listened on again.
    {
        const auto address = unixAddress((run / "port-31001").string());
        UniqueFd dead(socket(AF_UNIX, SOCK_STREAM, 0));
        ASSERT_EQ(bind(dead.get(), reinterpret_cast<const sockaddr *>(&*address), sizeof *address),
                  0);
    }
    auto live = PortServer::listen(31002, [](wire::Message &&, PendingReply) {});
    ASSERT_TRUE(live);
    std::ofstream(run / "port-31003") << "not a socket";
    std::ofstream(run / "mailbox-like") << "";

    removeStalePorts(run.string());

    EXPECT_FALSE(fs::exists(fs::symlink_status(run / "port-31001")));
    EXPECT_TRUE(fs::exists(run / "port-31002"));
    EXPECT_TRUE(fs::exists(run / "port-31003"));
    EXPECT_TRUE(fs::exists(run / "mailbox-like"));
}

} // namespace
} // namespace vorlane
