/*
 * PlatformSide wires a CommandDispatcher holding the platform handlers to a PortServer listening
 * under kHandle, and registers that handle as the main window in its Mailbox, so a Bridge opened
 * on any thread reaches these handlers. A test calls through callLater, which runs the bridge call
 * on a worker thread, while pumpedResult waits for it and keeps this thread's loop turning so the
 * dispatcher can answer. Members initialise in declaration order, so env, api, mailbox and
 * dispatcher exist before login, session and the constructor use them.
 */
#pragma once
// The main process's side of the platform commands, as the main window runs
// them on this thread's loop, against the emulated platform on loopback;
// bridge calls come from other threads, as from renderers.
#include "platform/platform_commands.hpp"
#include "tools/platform_emulator/platform_emulator.hpp"

#include "channel/bridge_call.hpp"
#include "channel/port_server.hpp"
#include "tests/support/command_named.hpp"
#include "tests/support/pumped_future.hpp"
#include "tests/support/temp_env.hpp"

#include <future>
#include <gtest/gtest.h>
#include <stdexcept>

namespace vorlane::test {

struct PlatformSide {
    static constexpr uint32_t kHandle = 1000;

    TempEnv env;
    emulator::PlatformEmulator api{"127.0.0.3"};
    Mailbox mailbox = *Mailbox::open();
    CommandDispatcher dispatcher{mailbox};
    // The emulator's own session cookie and token, so every request the handlers make counts as
    // signed in.
    LoginState login{api.session().cookie, api.session().token};
    // Today is fixed at 2017-03-10, so report periods and other date-based queries give the same
    // dates on every run.
    std::shared_ptr<PlatformSession> session = std::make_shared<PlatformSession>(
        login, PlatformSettings{api.origin(), "Mozilla/5.0 (test) Vorlane/1", [] {
                                    using namespace std::chrono;
                                    return year_month_day(year(2017), March, day(10));
                                }});
    // Script code the handlers would run in a page, and addresses they would hand to the browser,
    // collected here in order instead.
    std::vector<std::string> scripts;
    std::vector<std::string> opened;
    std::unique_ptr<PortServer> port;

    PlatformSide() {
        // The first sink takes a uint32_t it ignores and returns a recorder for script code; the
        // second records each address to open.
        addPlatformHandlers(dispatcher, session,
                            {[this](uint32_t) {
                                 return
                                     [this](const std::string &code) { scripts.push_back(code); };
                             },
                             [this](const std::string &uri) { opened.push_back(uri); }});
        port = PortServer::listen(kHandle, [this](wire::Message &&m, PendingReply r) {
            dispatcher.receive(std::move(m), std::move(r));
        });
        // Set once the port listens, so a bridge that finds this handle always has a server behind
        // it.
        mailbox.setMainWnd(kHandle);
    }

    // One bridge call from a renderer thread while this thread's loop runs.
    BridgeResult call(std::string_view name, BridgeArgument argument = {}) {
        auto result = callLater(name, std::move(argument));
        return pumpedResult(result, std::string(name), std::chrono::seconds(60));
    }
    std::string text(std::string_view name, std::string argument = {}) {
        return std::get<std::string>(call(name, {std::move(argument), {}}));
    }
    int32_t number(std::string_view name, BridgeArgument argument = {}) {
        return std::get<int32_t>(call(name, std::move(argument)));
    }

    static bool ready(const std::future<BridgeResult> &f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }

    // When set, first runs on the worker thread before its mailbox and bridge are opened, so a
    // test can hold a call back until some condition holds.
    std::future<BridgeResult> callLater(std::string_view name, BridgeArgument argument,
                                        std::function<void()> first = {}) {
        const Command &command = commandNamed(name);
        return inThread([&command, argument, first] {
            if (first)
                first();
            // Each worker opens its own Mailbox, as a renderer would, rather than sharing the main
            // one.
            Mailbox own = *Mailbox::open();
            Bridge bridge(own);
            return bridge.call(command, argument);
        });
    }

    // Read, change, write back: switches the change leaves alone keep their values.
    void setSwitches(const std::function<void(emulator::Switches &)> &change) {
        auto switches = api.switches();
        change(switches);
        api.setSwitches(switches);
    }
    // The account with our site and ad zone, looked up: status 1.
    void provisioned() {
        api.withAccount([](emulator::Account &a) {
            const auto site = a.addSite("禾风淘客联盟").id;
            a.addAdzone(site, "禾风淘客推广位");
        });
        // A failing ASSERT here returns only from provisioned, so callers should expect the test
        // to go on; the requests are then cleared so the caller sees only its own.
        ASSERT_EQ(number("hGetTkInfo"), 1);
        api.clearRequests();
    }
};

} // namespace vorlane::test
