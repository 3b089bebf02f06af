// Hostile and broken hosts against the platform commands, over real message
// ports and real loopback exchanges: replies nested too deep, too large or
// with bad text, redirects that leave the platform, and hosts that stall.
#include "tests/platform/exchange_fixture.hpp"
#include "tests/platform/hostile_host.hpp"
#include "tests/platform/platform_fixture.hpp"
#include "tests/platform/reply_text.hpp"

#include "base/unique_fd.hpp"

#include <arpa/inet.h>
#include <filesystem>
#include <glib.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>

namespace vorlane {
namespace {

using test::textOf;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::PlatformSide;

// The commands of `main` served by a session of the caller's settings.
void useSession(PlatformSide &main, PlatformSettings settings) {
    // Replaces the session and registers the handlers again, so later calls go through the
    // caller's base address and limits.
    main.session = std::make_shared<PlatformSession>(main.login, std::move(settings));
    addPlatformHandlers(main.dispatcher, main.session, {});
}

TEST(HostileReplies, NestingBeyondTheLimitIsNoJson) {
    test::HostileHost host;
    PlatformSide main;
    // Seeds the text slot, so an empty answer below cannot be this earlier text left in place.
    main.mailbox.writeText(Slot::RetText, std::string("earlier"));
    // A pass-through reply: read as a reply that is not JSON, classified by its path.
    EXPECT_EQ(main.text("hHttpGet", host.origin() + "/deep/x"), "");
    // The same too-deep body at a login.htm path is classified as "nck" rather than "".
    EXPECT_EQ(main.text("hHttpGet", host.origin() + "/deep/login.htm"), "nck");
    // A page's own argument.
    EXPECT_EQ(main.text("hHttpPost", R"({"url":)" + test::deeplyNested(100'000) + "}"), "");
    // Replies the commands read themselves.
    useSession(main, {host.origin() + "/deep", "UA"});
    // Seeded with 9, so the 0 below is written by hGetTkInfo.
    main.mailbox.setNumValue(9);
    EXPECT_EQ(main.number("hGetTkInfo"), 0);
    EXPECT_EQ(main.text("hGetMmid"), "null");
}

// The limits implied by the cases are 32 MiB (33,554,432 bytes) for hHttpGet and 20 MiB for
// hGetImg. 4096 bytes under a limit is delivered whole, and one byte over gives "".
TEST(HostileReplies, RepliesOverTheirLimitFailWhole) {
    test::HostileHost host;
    PlatformSide main;
    const struct {
        const char *command;
        std::size_t size;
        bool delivered;
    } cases[] = {
        {"hHttpGet", (32u << 20) - 4096, true},
        {"hHttpGet", (32u << 20) + 1, false},
        {"hGetImg", (20u << 20) - 4096, true},
        {"hGetImg", (20u << 20) + 1, false},
    };
    for (const auto &c : cases) {
        // hGetImg answers with a file path rather than the bytes, so its size is checked on disk
        // and the file is removed afterwards.
        const bool picture = std::string_view(c.command) == "hGetImg";
        const std::string url =
            host.origin() + (picture ? "/picture.jpg?n=" : "/bytes?n=") + std::to_string(c.size);
        const std::string reply = main.text(c.command, url);
        if (!c.delivered) {
            EXPECT_EQ(reply, "") << c.command << " " << c.size;
            continue;
        }
        if (picture) {
            EXPECT_EQ(std::filesystem::file_size(reply), c.size);
            std::filesystem::remove(reply);
        } else {
            EXPECT_EQ(reply.size(), c.size);
        }
    }
}

TEST(HostileReplies, BadUtf8PastTheLastCodePointBecomesAReplacement) {
    test::HostileHost host;
    PlatformSide main;
    // The raw reply carries four bytes that are not valid UTF-8.
    const std::string reply = main.text("hHttpGet", host.origin() + "/bad-utf8");
    // The whole answer must be valid UTF-8, not only the part checked against the expected text.
    EXPECT_TRUE(g_utf8_validate(reply.data(), static_cast<gssize>(reply.size()), nullptr));
    // EF BF BD is U+FFFD encoded in UTF-8. It stands where the invalid bytes were, and the
    // surrounding "a" and "b" stay.
    EXPECT_EQ(reply, "{\"t\":\"a\xEF\xBF\xBD"
                     "b\"}");
}

// A redirect must not carry the cookie to a host other than the one named. The echo endpoints
// report the cookie they got, and "-" is read here as none.
TEST(HostileReplies, TheCookieStaysWithTheHostThePageNamed) {
    test::HostileHost hop;                    // 127.0.0.1
    test::ExchangeFixture other("127.0.0.2"); // another host
    test::ExchangeFixture samePlace;          // 127.0.0.1, another port
    const LoginState login{"c=1", "t"};
    const PlatformClient client(login, "UA");
    // Parses an echo reply and extracts the cookie it reports.
    const auto cookieAt = [](const std::string &echo) {
        return nlohmann::json::parse(echo)["cookie"].get<std::string>();
    };
    const auto via = [&](int status, const std::string &to) {
        return hop.origin() + "/to?s=" + std::to_string(status) + "&u=" + to;
    };
    EXPECT_EQ(cookieAt(textOf(client.httpGet(other.origin() + "/r/1/echo"))), "c=1")
        << "a redirect on the same host keeps it";
    EXPECT_EQ(cookieAt(textOf(client.httpGet(via(302, other.origin() + "/echo")))), "-");
    // Same IP but another port still counts as another place, so the cookie is dropped.
    EXPECT_EQ(cookieAt(textOf(client.httpGet(via(301, samePlace.origin() + "/echo")))), "-");
    // A 307 keeps the method and body. The request arrives as a POST, but still without the
    // cookie.
    const auto reposted =
        nlohmann::json::parse(textOf(client.httpPost(via(307, other.origin() + "/echo"), "x")));
    EXPECT_EQ(reposted["method"], "POST");
    EXPECT_EQ(reposted["cookie"], "-");
    // The outcome still comes from the address last requested.
    EXPECT_EQ(textOf(client.httpGet(via(302, other.origin() + "/html/member/login.htm"))), "nck");
}

TEST(StalledHosts, NoExchangeWaitsBehindAnother) {
    test::HostileHost host;
    PlatformSide main;
    const auto started = Clock::now();
    // Both calls run at once against one host. The fast one takes 300 ms and the slow one 3000 ms.
    auto fast = main.callLater("hHttpGet", {host.origin() + "/slow?ms=300", {}});
    // The slow call gets a 50 ms sleep as its extra argument, which staggers the two exchanges.
    auto slow = main.callLater("hHttpGet", {host.origin() + "/slow?ms=3000", {}},
                               [] { std::this_thread::sleep_for(50ms); });
    ASSERT_TRUE(test::eventuallyPumped([&] { return PlatformSide::ready(fast); }, 10s));
    const auto fastTook = Clock::now() - started;
    EXPECT_EQ(std::get<std::string>(fast.get()), "{}");
    // Under 2 s shows the 300 ms exchange did not queue behind the 3 s one.
    EXPECT_LT(fastTook, 2s) << "the 300 ms exchange waited for the 3 s one";
    // The slow call must still be pending after the fast one finishes, which shows the two ran
    // side by side.
    EXPECT_FALSE(PlatformSide::ready(slow));
    ASSERT_TRUE(test::eventuallyPumped([&] { return PlatformSide::ready(slow); }, 10s));
    EXPECT_EQ(std::get<std::string>(slow.get()), "{}");
}

TEST(StalledHosts, AnExchangeEndsAtItsTimeOut) {
    test::HostileHost host;
    PlatformSide main;
    PlatformSettings settings{host.origin(), "UA"};
    // 400 ms for the whole exchange, against the roughly 30 s a /stall request is held.
    settings.limits.total = 400ms;
    useSession(main, settings);
    main.mailbox.writeText(Slot::RetText, std::string("earlier"));
    const auto started = Clock::now();
    EXPECT_EQ(main.text("hHttpGet", host.origin() + "/stall"), "");
    // 3 s gives wide room over the 400 ms limit while staying far below the stall.
    EXPECT_LT(Clock::now() - started, 3s);
    // The time-out counts over redirects too.
    EXPECT_EQ(main.text("hHttpGet", host.origin() + "/to?s=302&u=/stall"), "");
}

// With the queue full, a connection attempt never completes, so only the 300 ms connect limit can
// end the exchange.
TEST(StalledHosts, AConnectionEndsAtItsTimeOut) {
    // A listener whose queue is full: further connections are never taken up.
    UniqueFd listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Port 0 in the zeroed address lets bind pick a free port. getsockname then reads it back into
    // address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(listener.get(), reinterpret_cast<sockaddr *>(&address), size), 0);
    // Backlog 0 keeps the accept queue as small as the system allows.
    ASSERT_EQ(listen(listener.get(), 0), 0);
    getsockname(listener.get(), reinterpret_cast<sockaddr *>(&address), &size);
    std::vector<UniqueFd> queued;
    // Four non-blocking connects fill that queue without blocking the test, and the listener never
    // accepts them.
    for (int i = 0; i < 4; ++i) {
        queued.emplace_back(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        connect(queued.back().get(), reinterpret_cast<sockaddr *>(&address), size);
    }
    PlatformSide main;
    // The base address is the emulator's, but the request below names the listener directly. Only
    // the connect limit is changed.
    PlatformSettings settings{main.api.origin(), "UA"};
    settings.limits.connect = 300ms;
    useSession(main, settings);
    const auto started = Clock::now();
    EXPECT_EQ(
        main.text("hHttpGet", "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x"),
        "");
    EXPECT_LT(Clock::now() - started, 3s);
}

TEST(StalledHosts, EndingTheCommandsCancelsTheirExchanges) {
    test::HostileHost host;
    // Held in an optional so the side can be destroyed in the middle of the test while the call is
    // still waiting.
    std::optional<PlatformSide> main(std::in_place);
    auto stalled = main->callLater("hHttpGet", {host.origin() + "/stall", {}});
    // Not ready within 300 ms confirms the exchange is held by the stalling host.
    ASSERT_FALSE(test::eventuallyPumped([&] { return PlatformSide::ready(stalled); }, 300ms));
    // As at exit: the port closes, then the handlers and their session go.
    const auto started = Clock::now();
    // Destroys the port, handlers and session. This must not wait for the stalled exchange.
    main.reset();
    const auto took = Clock::now() - started;
    EXPECT_LT(took, 1s) << "ending waited "
                        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                        << " ms for a stalled host";
    // The future must be ready once the side is gone, so no caller is left waiting on it.
    EXPECT_EQ(stalled.wait_for(5s), std::future_status::ready);
}

} // namespace
} // namespace vorlane
