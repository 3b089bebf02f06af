// A command's reply as the page receives it: only what its own handler wrote,
// now or later, never an earlier answer left in the mailbox.
#include "channel/bridge_call.hpp"
#include "channel/command_dispatcher.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/temp_env.hpp"

#include <future>
#include <gtest/gtest.h>
#include <stdexcept>

namespace vorlane {
namespace {

using namespace std::chrono_literals;

// Finds a command by its name in kCommands; an unknown name throws, which fails the test.
const Command &byName(std::string_view name) {
    for (const auto &c : kCommands)
        if (c.name == name)
            return c;
    throw std::logic_error("no such command");
}

// Plays the main program: its mailbox, its dispatcher and the port under kHandle. env comes first
// among the members, so the mailbox is opened inside the temporary environment.
struct Receiver {
    static constexpr uint32_t kHandle = 1200;
    test::TempEnv env;
    Mailbox mailbox = *Mailbox::open();
    CommandDispatcher dispatcher{mailbox};
    std::unique_ptr<PortServer> port =
        PortServer::listen(kHandle, [this](wire::Message &&m, PendingReply r) {
            dispatcher.receive(std::move(m), std::move(r));
        });

    // Bridge finds the receiver through mainWnd, so the handle must be stored before any call.
    Receiver() { mailbox.setMainWnd(kHandle); }

    // Runs the Bridge call on another thread with its own mailbox view and sender page 7. It pumps
    // the loop for up to 10 s so the port can deliver the call, then returns its result.
    BridgeResult call(std::string_view name, BridgeArgument argument = {}) {
        auto result = std::async(std::launch::async, [name, argument] {
            Mailbox own = *Mailbox::open();
            return Bridge(own).call(byName(name), argument, 7);
        });
        EXPECT_TRUE(test::eventuallyPumped(
            [&] { return result.wait_for(0s) == std::future_status::ready; }, 10s));
        return result.get();
    }
};

TEST(OwedReplies, ThePageGetsOnlyWhatItsOwnCommandWrote) {
    Receiver main;
    uint32_t sender = 0;
    main.dispatcher.add(command::Search, [](CommandContext &) { throw std::runtime_error("x"); });
    main.dispatcher.add(command::GetQQGroup, [](CommandContext &) {});
    main.dispatcher.add(command::GetTkInfo, [](CommandContext &) {});
    main.dispatcher.add(command::GetWXGroup, [&sender](CommandContext &c) {
        sender = c.senderPage();
        c.replyText("own");
    });
    // Earlier text and number are put in the mailbox, so a reply that merely read them back would
    // fail the cases below.
    main.mailbox.writeText(Slot::RetText, std::string("earlier"));
    main.mailbox.setNumValue(42);
    const struct {
        const char *command;
        BridgeResult reply;
    } cases[] = {
        {"hSearch", std::string()},     // failed
        {"hGetQQGroup", std::string()}, // wrote nothing
        {"hGetTkInfo", 0},              // wrote nothing, a number reply
        {"hGetWXGroup", std::string("own")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(main.call(c.command, {std::string("a"), {}}), c.reply) << c.command;
    // No handler wrote the number, so the earlier 42 is still there, while the number reply seen
    // by the page was 0.
    EXPECT_EQ(main.mailbox.numValue(), 42);
    EXPECT_EQ(sender, 7u) << "the sending page is known to the handler";
}

TEST(OwedReplies, AHandlerMayAnswerLater) {
    Receiver main;
    std::optional<OwedReply> kept;
    main.dispatcher.add(command::Search,
                        [&kept](CommandContext &c) { kept.emplace(c.keepReply()); });
    main.dispatcher.add(command::GetQQGroup, [](CommandContext &c) { c.replyText("meanwhile"); });
    auto later = std::async(std::launch::async, [] {
        Mailbox own = *Mailbox::open();
        return Bridge(own).call(byName("hSearch"), {std::string("q"), {}});
    });
    ASSERT_TRUE(test::eventuallyPumped([&] { return kept.has_value(); }, 10s));
    // Another command is answered while the first one's reply is owed.
    EXPECT_EQ(main.call("hGetQQGroup"), BridgeResult(std::string("meanwhile")));
    // The first call must still be waiting.
    EXPECT_NE(later.wait_for(100ms), std::future_status::ready);
    kept->replyText("at last");
    // Destroying the owed reply after answering with it must not replace that answer.
    kept.reset();
    ASSERT_TRUE(test::eventuallyPumped(
        [&] { return later.wait_for(0s) == std::future_status::ready; }, 10s));
    EXPECT_EQ(later.get(), BridgeResult(std::string("at last")));
}

} // namespace
} // namespace vorlane
