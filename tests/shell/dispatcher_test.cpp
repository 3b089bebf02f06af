#include "channel/bridge_call.hpp"
#include "channel/command_dispatcher.hpp"
#include "channel/port_server.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/temp_env.hpp"

#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

namespace vorlane {
namespace {

const Command &byName(std::string_view name) {
    for (const auto &c : kCommands)
        if (c.name == name)
            return c;
    throw std::logic_error("no such command");
}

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
        auto future = std::async(std::launch::async, [work] {
            Mailbox own = *Mailbox::open();
            Bridge bridge(own);
            return work(bridge);
        });
        test::eventuallyPumped(
            [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        return future.get();
    }
};

// Keeps the loop turning for a while, as a handler waiting on the network does.
void waitInNestedLoop(std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until)
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(500);
}

TEST(CommandDispatch, RepliesReachTheCallerThroughTable) {
    MainSide main;
    main.dispatcher.add(command::GetMmid, [](CommandContext &c) { c.replyText("mm_1_2_3"); });
    main.dispatcher.add(command::GetTkInfo, [](CommandContext &c) { c.replyNumber(22); });
    main.dispatcher.add(command::Search,
                        [](CommandContext &c) { c.replyText("found " + c.argText()); });
    auto results = main.fromRenderer([](Bridge &b) {
        return std::vector<BridgeResult>{b.call(byName("hGetMmid"), {}),
                                         b.call(byName("hGetTkInfo"), {}),
                                         b.call(byName("hSearch"), {"连衣裙", {}})};
    });
    EXPECT_EQ(results[0], BridgeResult("mm_1_2_3"));
    EXPECT_EQ(results[1], BridgeResult(22));
    EXPECT_EQ(results[2], BridgeResult("found 连衣裙"));
    EXPECT_EQ(main.mailbox.readTextUtf8(Slot::RetText), "found 连衣裙");
    EXPECT_EQ(main.mailbox.readTextUtf8(Slot::ArgText), "连衣裙");
}

TEST(CommandDispatch, UnhandledOrFailingCommandAnswersNothingStale) {
    MainSide main;
    const std::string logPath = main.env.root() / "error.log";
    setenv("VORLANE_LOG", logPath.c_str(), 1);
    main.dispatcher.add(command::GetImg, [](CommandContext &c) {
        c.argText();
        throw std::runtime_error("image host unreachable");
    });
    main.mailbox.writeText(Slot::RetText, std::string("earlier reply"));
    main.mailbox.setNumValue(5);
    auto results = main.fromRenderer([](Bridge &b) {
        return std::vector<BridgeResult>{
            b.call(byName("hGetImg"), {"http://x/a.png", {}}), b.call(byName("hGetWXGroup"), {}),
            b.call(byName("hOpenExcel"), {}), b.call(byName("hOpenDir"), {})};
    });
    unsetenv("VORLANE_LOG");
    // The page never reads an earlier answer as its own; the mailbox keeps it.
    EXPECT_EQ(results, (std::vector<BridgeResult>{"", "", 0, 0}));
    EXPECT_EQ(main.mailbox.readTextUtf8(Slot::RetText), "earlier reply");
    EXPECT_EQ(main.mailbox.numValue(), 5);
    std::stringstream log;
    log << std::ifstream(logPath).rdbuf();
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
        return std::vector<BridgeResult>{b.call(byName("hSendQQMsg"), {"群一", {}}),
                                         b.call(byName("hSendQQMsg"), {"群二", {}}),
                                         b.call(byName("hSearch"), {"later", {}})};
    });
    EXPECT_EQ(results[0], BridgeResult(1));
    EXPECT_EQ(results[1], BridgeResult(1));
    ASSERT_TRUE(test::eventuallyPumped([&] { return delivered.size() == 2; }));
    EXPECT_EQ(delivered, (std::vector<std::string>{"群一", "群二"}));
    EXPECT_EQ(main.mailbox.readTextUtf8(Slot::ArgText), "later");
}

TEST(CommandDispatch, PostedCommandRunsWhileAnEarlierOneWaits) {
    MainSide main;
    std::vector<std::string> events;
    main.dispatcher.add(command::SendQQMsg, [&](CommandContext &c) {
        const std::string arg = c.argText();
        events.push_back("start " + arg);
        if (arg == "first")
            test::eventuallyPumped([&] { return events.size() >= 3; }, std::chrono::seconds(5));
        events.push_back("end " + arg);
    });
    main.fromRenderer([](Bridge &b) {
        b.call(byName("hSendQQMsg"), {"first", {}});
        return b.call(byName("hSendQQMsg"), {"second", {}});
    });
    ASSERT_TRUE(test::eventuallyPumped([&] { return events.size() == 4; }));
    EXPECT_EQ(events,
              (std::vector<std::string>{"start first", "start second", "end second", "end first"}));
}

TEST(CommandDispatch, NestedCommandDoesNotDisturbTheInterruptedOne) {
    MainSide main;
    // Reads its argument only after waiting, to show that the argument
    // travels with the call and not only in the shared slot.
    main.dispatcher.add(command::Search, [](CommandContext &c) {
        if (c.argText().starts_with("slow"))
            waitInNestedLoop(std::chrono::milliseconds(300));
        c.replyText("echo:" + c.argText());
    });
    std::promise<void> slowStarted;
    auto slowStartedFuture = slowStarted.get_future().share();
    auto slow = std::async(std::launch::async, [] {
        Mailbox own = *Mailbox::open();
        Bridge bridge(own);
        return bridge.call(byName("hSearch"), {"slow A", {}});
    });
    auto quick = std::async(std::launch::async, [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Mailbox own = *Mailbox::open();
        Bridge bridge(own);
        return bridge.call(byName("hSearch"), {"quick B", {}});
    });
    test::eventuallyPumped([&] {
        return slow.wait_for(std::chrono::seconds(0)) == std::future_status::ready &&
               quick.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    EXPECT_EQ(slow.get(), BridgeResult("echo:slow A"));
    EXPECT_EQ(quick.get(), BridgeResult("echo:quick B"));
}

TEST(CommandDispatch, ReplyLongerThanTheSlotArrivesWhole) {
    MainSide main;
    const std::string big(250'000, 'r');
    main.dispatcher.add(command::ReadAll, [&](CommandContext &c) { c.replyText(big); });
    auto result = main.fromRenderer([](Bridge &b) { return b.call(byName("hReadAll"), {}); });
    EXPECT_EQ(std::get<std::string>(result).size(), big.size());
    EXPECT_EQ(main.mailbox.readText(Slot::RetText).size(), mailbox_layout::kMaxTextUnits);
}

TEST(CommandDispatch, NoMainWindow) {
    MainSide main;
    main.mailbox.writeText(Slot::RetText, std::string("left over"));
    main.mailbox.setNumValue(9);
    for (uint32_t handle : {0u, 0x7ffffff0u}) {
        main.mailbox.setMainWnd(handle);
        auto results = main.fromRenderer([](Bridge &b) {
            return std::vector<BridgeResult>{
                b.call(byName("hWMin"), {}), b.call(byName("hGetMmid"), {}),
                b.call(byName("hGetTkInfo"), {}), b.call(byName("hSendWxMsg"), {"x", {}})};
        });
        const int posted = handle == 0 ? 1 : 0;
        EXPECT_EQ(results, (std::vector<BridgeResult>{0, "left over", 9, posted})) << handle;
    }
}

} // namespace
} // namespace vorlane
