// A command whose exchange fails answers the page empty, and the log says
// which command and why.
#include "tests/platform/platform_fixture.hpp"

#include "channel/command_table.hpp"

#include <fstream>
#include <sstream>

namespace vorlane {
namespace {

// Each command is served by a session whose exchanges cannot reach a host, so each one fails. The
// test then requires that the log holds a "command N: " line for every case, where N is that
// command's number.
TEST(FailureLog, EveryEmptyAnswerIsLoggedWithItsCommand) {
    test::PlatformSide main;
    const std::string log = (main.env.root() / "vorlane.log").string();
    setenv("VORLANE_LOG", log.c_str(), 1);
    // The settings point the session at port 1 on 127.0.0.3. The test relies on every exchange
    // sent there failing.
    auto unreachable =
        std::make_shared<PlatformSession>(main.login, PlatformSettings{"http://127.0.0.3:1", "UA"});
    // Registers the platform commands on the dispatcher against the unreachable session, so each
    // case below uses it.
    addPlatformHandlers(main.dispatcher, unreachable, {});
    const std::string application = R"({"campId":"1","keeperid":"2","applyreason":"x"})";
    const struct {
        const char *name;
        uint32_t number;
        std::string argument;
    } cases[] = {
        {"hGetTkInfo", command::GetTkInfo, {}},
        {"hGetMmid", command::GetMmid, {}},
        {"hSearch", command::Search, "茶"},
        {"hApplyforcommoncampaign", command::ApplyforCommoncampaign, application},
    };
    for (const auto &c : cases) {
        // The slot is set to 77 before every call, so a number answer of 0 comes from this command
        // and not from this seed.
        main.mailbox.setNumValue(77);
        const BridgeResult answer = main.call(
            c.name, c.argument.empty() ? BridgeArgument{} : BridgeArgument{c.argument, {}});
        if (const auto *number = std::get_if<int32_t>(&answer))
            EXPECT_EQ(*number, 0) << c.name;
        else
            EXPECT_EQ(std::get<std::string>(answer), "") << c.name;
    }
    // Unset before the log is read, so the variable does not reach later tests in the same
    // process.
    unsetenv("VORLANE_LOG");
    std::stringstream text;
    // Reads the whole log into text. If the file was never written, the text stays empty and every
    // check below fails with its case name.
    text << std::ifstream(log).rdbuf();
    for (const auto &c : cases)
        EXPECT_NE(text.str().find("command " + std::to_string(c.number) + ": "), std::string::npos)
            << c.name << " left no line in the log:\n"
            << text.str();
}

} // namespace
} // namespace vorlane
