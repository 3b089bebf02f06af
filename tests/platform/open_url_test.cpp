// hOpenUrl hands only web addresses to the browser; anything else would
// start whatever the desktop opens that kind of thing with.
#include "tests/platform/platform_fixture.hpp"

#include "channel/command_table.hpp"

#include <fstream>
#include <sstream>

namespace vorlane {
namespace {

TEST(OpenUrl, OnlyHttpAndHttpsReachTheBrowser) {
    test::PlatformSide main;
    const std::string log = (main.env.root() / "vorlane.log").string();
    setenv("VORLANE_LOG", log.c_str(), 1);
    const struct {
        const char *address;
        bool opened;
    } cases[] = {
        {"https://uland.taobao.com/coupon/edetail?e=abc&pid=mm_1_2_3", true},
        {"http://example.com/", true},
        {"HTTPS://Example.com", true},
        {"file:///etc/passwd", false},
        {"/home/user/evil.desktop", false},
        {"evil.desktop", false},
        {"ftp://example.com/x", false},
        {"javascript:alert(1)", false},
        {"vorlanetest://open", false},
        {"http:/example.com", false},
        {"https://", false},
        {"http:///etc/passwd", false},
        {" https://example.com", false},
        {"https://example.com/a b", false},
        {"", false},
    };
    std::vector<std::string> expected;
    int refused = 0;
    for (const auto &c : cases) {
        EXPECT_EQ(main.number("hOpenUrl", {c.address, {}}), 0) << c.address;
        if (c.opened)
            expected.push_back(c.address);
        else
            ++refused;
    }
    unsetenv("VORLANE_LOG");
    EXPECT_EQ(main.opened, expected);

    // Each refusal is in the log with the command's number, the address not.
    std::ifstream in(log);
    std::string line;
    int logged = 0;
    while (std::getline(in, line)) {
        EXPECT_EQ(line.find("passwd"), std::string::npos) << line;
        if (line.find("command " + std::to_string(command::OpenUrl) + ": refused") !=
            std::string::npos)
            ++logged;
    }
    EXPECT_EQ(logged, refused);
}

} // namespace
} // namespace vorlane
