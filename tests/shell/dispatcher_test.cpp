/*
 * Drives CommandDispatcher as the main process runs it. MainSide owns a mailbox whose main window
 * is 1000 and a PortServer listening on the same 1000, which passes each message and its pending
 * reply to the dispatcher. Handlers run on this thread's loop, while fromRenderer makes Bridge
 * calls from another thread with its own Mailbox and keeps the loop pumped until they finish. The
 * tests check the results the page sees, what the shared mailbox slots hold afterwards, posted
 * commands that answer before running, nested handlers, oversize replies and an absent main
 * window.
 */
#include "channel/bridge_call.hpp"
#include "channel/command_dispatcher.hpp"
#include "channel/port_server.hpp"
#include "tests/support/command_named.hpp"
#include "tests/support/pumped_future.hpp"
#include "tests/support/temp_env.hpp"

#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

namespace vorlane {
namespace {

using test::commandNamed;

// The main-process side of the channel as the main window runs it, on this
// thread's loop; bridges call from other threads like renderers would.
struct MainSide {
    test::TempEnv env;
    Mailbox mailbox = *Mailbox::open();
    CommandDispatcher dispatcher{mailbox};
    std::unique_ptr<PortServer> port =
        PortServer::listen(1000, [this](wire::Message &&m, PendingReply r) {
            dispatcher.receive(std::move(m), std::move(r));
        });
    MainSide() { mailbox.setMainWnd(1000); }

    template <typename F> auto fromRenderer(F work) {
        auto future = test::inThread([work] {
            // Each renderer thread opens its own Mailbox, as a separate process would.
            Mailbox own = *Mailbox::open();
            Bridge bridge(own);
            return work(bridge);
        });
        // Handlers run on this thread, so the wait must keep the loop turning.
        return test::pumpedResult(future, "the renderer's bridge calls");
    }
};

TEST(CommandDispatch, RepliesReachTheCallerThroughTable) {
    MainSide main;
    main.dispatcher.add(command::GetMmid, [](CommandContext &c) { c.replyText("mm_1_2_3"); });
    main.dispatcher.add(command::GetTkInfo, [](CommandContext &c) { c.replyNumber(22); });
    main.dispatcher.add(command::Search,
                        [](CommandContext &c) { c.replyText("found " + c.argText()); });
    auto results = main.fromRenderer([](Bridge &b) {
        return std::vector<BridgeResult>{b.call(commandNamed("hGetMmid"), {}),
                                         b.call(commandNamed("hGetTkInfo"), {}),
                                         b.call(commandNamed("hSearch"), {"连衣裙", {}})};
    });
    EXPECT_EQ(results[0], BridgeResult("mm_1_2_3"));
    EXPECT_EQ(results[1], BridgeResult(22));
    EXPECT_EQ(results[2], BridgeResult("found 连衣裙"));
    // Afterwards the shared slots hold the last call's argument and reply.
    EXPECT_EQ(main.mailbox.readTextUtf8(Slot::RetText), "found 连衣裙");
    EXPECT_EQ(main.mailbox.readTextUtf8(Slot::ArgText), "连衣裙");
}

TEST(CommandDispatch, UnhandledOrFailingCommandAnswersNothingStale) {
    MainSide main;
    const std::string logPath = main.env.root() / "error.log";
    // Set before the failing call and unset after it, so only this test's error lands in its
    // temporary log.
    setenv("VORLANE_LOG", logPath.c_str(), 1);
    main.dispatcher.add(command::GetImg, [](CommandContext &c) {
        // The argument is read before the throw, as a real handler would.
        c.argText();
        throw std::runtime_error("image host unreachable");
    });
    main.mailbox.writeText(Slot::RetText, std::string("earlier reply"));
    main.mailbox.setNumValue(5);
    auto results = main.fromRenderer([](Bridge &b) {
        return std::vector<BridgeResult>{b.call(commandNamed("hGetImg"), {"http://x/a.png", {}}),
                                         b.call(commandNamed("hGetWXGroup"), {}),
                                         b.call(commandNamed("hOpenExcel"), {}),
                                         b.call(commandNamed("hOpenDir"), {})};
    });
    unsetenv("VORLANE_LOG");
    // The page never reads an earlier answer as its own; the mailbox keeps it.
    EXPECT_EQ(results, (std::vector<BridgeResult>{"", "", 0, 0}));
    EXPECT_EQ(main.mailbox.readTextUtf8(Slot::RetText), "earlier reply");
    EXPECT_EQ(main.mailbox.numValue(), 5);
    std::stringstream log;
    log << std::ifstream(logPath).rdbuf();
    // The thrown message is logged with the command number.
    EXPECT_NE(log.str().find("command 9129: image host unreachable"), std::string::npos)
        << log.str();
}

TEST(CommandDispatch, PostedCommandKeepsItsOwnArgument) {
    MainSide main;
    std::vector<std::string> delivered;
    main.dispatcher.add(command::SendQQMsg,
                        [&](CommandContext &c) { delivered.push_back(c.argText()); });
    main.dispatcher.add(command::Search, [](CommandContext &c) { c.replyText(c.argText()); });
    auto results = main.fromRenderer([](Bridge &b) {
        // The post returns before its handler runs; the sends after it
        // overwrite argText in the mailbox.
        return std::vector<BridgeResult>{b.call(commandNamed("hSendQQMsg"), {"群一", {}}),
                                         b.call(commandNamed("hSendQQMsg"), {"群二", {}}),
                                         b.call(commandNamed("hSearch"), {"later", {}})};
    });
    // A posted command answers 1 at once, before its handler runs.
    EXPECT_EQ(results[0], BridgeResult(1));
    EXPECT_EQ(results[1], BridgeResult(1));
    ASSERT_TRUE(test::eventuallyPumped([&] { return delivered.size() == 2; }))
        << "the two posted commands did not both run";
    // Each handler sees its own argument, even though ArgText ends as "later".
    EXPECT_EQ(delivered, (std::vector<std::string>{"群一", "群二"}));
    EXPECT_EQ(main.mailbox.readTextUtf8(Slot::ArgText), "later");
}

TEST(CommandDispatch, PostedCommandRunsWhileAnEarlierOneWaits) {
    MainSide main;
    std::vector<std::string> events;
    main.dispatcher.add(command::SendQQMsg, [&](CommandContext &c) {
        const std::string arg = c.argText();
        events.push_back("start " + arg);
        if (arg == "first") {
            // The first handler pumps the loop until the second has started, so the second runs
            // nested inside it.
            EXPECT_TRUE(
                test::eventuallyPumped([&] { return events.size() >= 3; }, std::chrono::seconds(5)))
                << "the second command did not run while the first waited";
        }
        events.push_back("end " + arg);
    });
    main.fromRenderer([](Bridge &b) {
        b.call(commandNamed("hSendQQMsg"), {"first", {}});
        return b.call(commandNamed("hSendQQMsg"), {"second", {}});
    });
    ASSERT_TRUE(test::eventuallyPumped([&] { return events.size() == 4; }))
        << "both commands did not end";
    EXPECT_EQ(events,
              (std::vector<std::string>{"start first", "start second", "end second", "end first"}));
}

TEST(CommandDispatch, NestedCommandDoesNotDisturbTheInterruptedOne) {
    MainSide main;
    // Reads its argument only after waiting, to show that the argument
    // travels with the call and not only in the shared slot.
    main.dispatcher.add(command::Search, [](CommandContext &c) {
        if (c.argText().starts_with("slow"))
            test::pumpFor(std::chrono::milliseconds(300));
        // Reading the argument again after the wait must still give the call's own text.
        c.replyText("echo:" + c.argText());
    });
    auto slow = test::inThread([] {
        Mailbox own = *Mailbox::open();
        Bridge bridge(own);
        return bridge.call(commandNamed("hSearch"), {"slow A", {}});
    });
    auto quick = test::inThread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Mailbox own = *Mailbox::open();
        Bridge bridge(own);
        return bridge.call(commandNamed("hSearch"), {"quick B", {}});
    });
    EXPECT_EQ(test::pumpedResult(slow, "the slow call"), BridgeResult("echo:slow A"));
    EXPECT_EQ(test::pumpedResult(quick, "the quick call"), BridgeResult("echo:quick B"));
}

TEST(CommandDispatch, ReplyLongerThanTheSlotArrivesWhole) {
    MainSide main;
    const std::string big(250'000, 'r');
    main.dispatcher.add(command::ReadAll, [&](CommandContext &c) { c.replyText(big); });
    auto result = main.fromRenderer([](Bridge &b) { return b.call(commandNamed("hReadAll"), {}); });
    // The bridge result is the whole 250000 characters.
    EXPECT_EQ(std::get<std::string>(result).size(), big.size());
    // The mailbox slot holds only kMaxTextUnits.
    EXPECT_EQ(main.mailbox.readText(Slot::RetText).size(), mailbox_layout::kMaxTextUnits);
}

TEST(CommandDispatch, NoMainWindow) {
    MainSide main;
    main.mailbox.writeText(Slot::RetText, std::string("left over"));
    main.mailbox.setNumValue(9);
    // 0 means no main window, and 0x7ffffff0 names a window that does not exist.
    for (uint32_t handle : {0u, 0x7ffffff0u}) {
        main.mailbox.setMainWnd(handle);
        auto results = main.fromRenderer([](Bridge &b) {
            return std::vector<BridgeResult>{b.call(commandNamed("hWMin"), {}),
                                             b.call(commandNamed("hGetMmid"), {}),
                                             b.call(commandNamed("hGetTkInfo"), {}),
                                             b.call(commandNamed("hSendWxMsg"), {"x", {}})};
        });
        // With handle 0 the post still reports 1; with the dead handle it reports 0.
        const int posted = handle == 0 ? 1 : 0;
        // hWMin gives 0, while hGetMmid and hGetTkInfo return what RetText and numValue already
        // held.
        EXPECT_EQ(results, (std::vector<BridgeResult>{0, "left over", 9, posted})) << handle;
    }
}

} // namespace
} // namespace vorlane
