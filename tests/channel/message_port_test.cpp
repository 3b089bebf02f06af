/*
 * Exercises the message port, both through sendMessage, postMessage and PortClient and through raw
 * Unix-socket bytes, against an EchoServer that answers each sent message with its number and its
 * text reversed. Client calls run on another thread through inThread, while pumpedResult and
 * eventuallyPumped run the event loop on the test thread, where the server's handler is called.
 * Together the tests cover return values, large payloads, replies that stay with their own sender,
 * frames that arrive in pieces or are malformed, a server that goes away, and the encoding of
 * CommandData.
 */
#include "base/runtime_dir.hpp"
#include "base/unix_address.hpp"
#include "channel/message_port.hpp"
#include "channel/port_server.hpp"
#include "tests/support/pumped_future.hpp"
#include "tests/support/temp_env.hpp"

#include <atomic>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>

namespace vorlane {
namespace {

using wire::CommandData;
using wire::Message;
using wire::Reply;

using test::inThread;
using test::pumpedResult;

constexpr uint32_t kHandle = 777;

// Answers every sent message with its number as result and its payload text
// reversed; records posted ones.
struct EchoServer {
    std::vector<Message> posted;
    // Posted messages are only stored and get no reply. A payload that cannot be decoded is
    // handled as an empty CommandData.
    std::unique_ptr<PortServer> server = PortServer::listen(kHandle, [this](Message &&m,
                                                                            PendingReply r) {
        if (m.delivery == Delivery::Posted)
            return posted.push_back(std::move(m));
        auto data = wire::decodeCommandData(m.payload).value_or(CommandData{});
        std::string text = data.text.value_or("");
        std::reverse(text.begin(), text.end());
        if (m.number != 99) // 99: the handler "fails" and drops its reply
            r.send({static_cast<int32_t>(m.number), wire::encodeCommandData({text, data.number})});
    });
};

TEST(MessagePort, SendAndPostResults) {
    test::TempEnv env;
    EchoServer echo;
    ASSERT_TRUE(echo.server);

    auto results = inThread([] {
        std::vector<int> r;
        r.push_back(sendMessage(kHandle, 1234));
        r.push_back(sendMessage(kHandle, 99));   // reply dropped: 0
        r.push_back(sendMessage(4242, 1234));    // no port: 0
        r.push_back(postMessage(kHandle, 5324)); // queued: 1
        r.push_back(postMessage(0, 5324));       // goes nowhere: 1
        r.push_back(postMessage(4242, 5324));    // dead handle: 0
        return r;
    });
    EXPECT_EQ(pumpedResult(results, "the sends and posts"),
              (std::vector<int>{1234, 0, 0, 1, 1, 0}));
    ASSERT_TRUE(test::eventuallyPumped([&] { return echo.posted.size() == 1; }))
        << "the posted message never arrived";
    EXPECT_EQ(echo.posted[0].number, 5324u);
}

TEST(MessagePort, PayloadTravelsWholeBothWays) {
    test::TempEnv env;
    EchoServer echo;
    // Three MiB plus six UTF-8 bytes; the payload is reversed byte by byte and compared as bytes,
    // so it need not stay valid UTF-8.
    std::string big(3 << 20, 'a');
    big += "禾风";
    auto reply = inThread([big] {
        PortClient client;
        return client.send(kHandle, {7, 1, 2, Delivery::Sent, wire::encodeCommandData({big, -5})});
    });
    auto answer = pumpedResult(reply, "the 3 MB exchange");
    ASSERT_TRUE(answer);
    auto data = wire::decodeCommandData(answer->payload);
    ASSERT_TRUE(data && data->text && data->number);
    EXPECT_EQ(data->text->size(), big.size());
    std::string reversed = big;
    std::reverse(reversed.begin(), reversed.end());
    // EXPECT_TRUE rather than EXPECT_EQ, so a failure does not print both 3 MB strings.
    EXPECT_TRUE(*data->text == reversed);
    EXPECT_EQ(*data->number, -5);
}

TEST(MessagePort, ConcurrentSendersEachGetTheirOwnReply) {
    test::TempEnv env;
    EchoServer echo;
    // Each thread has its own client and sends 200 times. All replies must be that thread's own
    // text reversed, so a reply delivered to the wrong sender would show up in the counts.
    auto run = [](std::string text) {
        PortClient client;
        std::vector<std::string> got;
        for (int i = 0; i < 200; ++i) {
            auto r = client.send(kHandle,
                                 {1, 0, 0, Delivery::Sent, wire::encodeCommandData({text, {}})});
            got.push_back(r ? *wire::decodeCommandData(r->payload)->text : "<none>");
        }
        return got;
    };
    auto a = inThread([run] { return run("abc"); });
    auto b = inThread([run] { return run("xyz"); });
    auto ga = pumpedResult(a, "the first sender's 200 sends");
    auto gb = pumpedResult(b, "the second sender's 200 sends");
    EXPECT_EQ(std::count(ga.begin(), ga.end(), "cba"), 200);
    EXPECT_EQ(std::count(gb.begin(), gb.end(), "zyx"), 200);
}

// Connects without PortClient, so the test can write any bytes it likes onto the stream.
int rawConnect(uint32_t handle) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un addr = *unixAddress(*portPath(handle));
    connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr);
    return fd;
}

TEST(MessagePort, FramesSplitAcrossWritesAndBrokenStreams) {
    test::TempEnv env;
    EchoServer echo;
    // A frame dribbled in one byte at a time is still one message.
    auto dribbled = inThread([] {
        UniqueFd fd(rawConnect(kHandle));
        const std::string frame = wire::encodeMessage({55, 0, 0, Delivery::Sent, {}});
        for (char c : frame) {
            ::send(fd.get(), &c, 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        char reply[wire::kReplyHeaderSize];
        // The test expects the reply header's 4 bytes at offset 4 to hold the result, which the
        // echo handler sets to the message number, 55.
        return ::recv(fd.get(), reply, sizeof reply, MSG_WAITALL) == sizeof reply
                   ? wire::loadLe32(reply + 4)
                   : 0u;
    });
    EXPECT_EQ(pumpedResult(dribbled, "the dribbled frame's reply"), 55u);

    // Garbage or an oversized payload: the connection is dropped, nothing handled.
    auto dropped = inThread([] {
        int closedCount = 0;
        std::string oversized = wire::encodeMessage({1, 0, 0, Delivery::Sent, {}});
        // Overwriting header bytes 20 to 23 with 0xFF makes the frame declare an oversized
        // payload.
        oversized[20] = oversized[21] = oversized[22] = oversized[23] = '\xff';
        for (const std::string &bytes : {std::string("GET / HTTP/1.0\r\n\r\n"), oversized}) {
            UniqueFd fd(rawConnect(kHandle));
            ::send(fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
            char c;
            // A recv that returns 0 means the server closed the connection; both streams must be
            // closed this way.
            closedCount += ::recv(fd.get(), &c, 1, 0) == 0;
        }
        return closedCount;
    });
    EXPECT_EQ(pumpedResult(dropped, "the broken streams"), 2);
    EXPECT_TRUE(echo.posted.empty());
}

TEST(MessagePort, SenderGetsZeroWhenThePortGoesAway) {
    test::TempEnv env;
    std::optional<PendingReply> held;
    auto server =
        PortServer::listen(kHandle, [&](Message &&, PendingReply r) { held = std::move(r); });
    auto result = inThread([] { return sendMessage(kHandle, 3); });
    ASSERT_TRUE(test::eventuallyPumped([&] { return held.has_value(); }))
        << "the message never reached the handler";
    server.reset(); // hangs up on the waiting sender
    // The held reply is destroyed only after the server, so it outlives the connection it would
    // have answered on.
    held.reset();
    EXPECT_EQ(pumpedResult(result, "the send to a port that went away"), 0);
    // The handle's port file is gone with its owner; a new owner can bind.
    EXPECT_TRUE(PortServer::listen(kHandle, [](Message &&, PendingReply) {}));
}

TEST(MessageWire, CommandDataRoundTripAndRejects) {
    // The cases cover neither field, an empty text, text only, number only, and both.
    const CommandData cases[] = {{}, {"", {}}, {"text", {}}, {{}, 7}, {"both", -1}};
    for (const auto &c : cases) {
        auto back = wire::decodeCommandData(wire::encodeCommandData(c));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->text, c.text);
        EXPECT_EQ(back->number, c.number);
    }
    EXPECT_FALSE(wire::decodeCommandData("abc"));
    EXPECT_FALSE(wire::decodeCommandData(std::string("\x08\0\0\0\0\0\0\0", 8)));
}

} // namespace
} // namespace vorlane
