// Which platform page a non-JSON reply was: only the path and query of the
// address last requested count, case ignored, first row first.
#include "platform/outcome_code.hpp"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(OutcomeCode, FromTheAddressLastRequested) {
    const struct {
        const char *url;
        const char *code;
    } cases[] = {
        {"https://login.example.com/member/Login.HTM", "nck"},
        {"https://login.example.com/member/LOGIN.htm?from=pub", "nck"},
        {"http://h/a/login.html", "nck"},
        {"http://h/member/login.jhtml?style=mini", ""},
        {"http://h/jump?url=https%3A%2F%2Flogin.example.com%2Fmember%2Flogin.htm", "nck"},
        {"http://h/deny.html?back=/member/login.htm", "ndk"},
        {"http://h/limit_status.htm?x=1", "ntk"},
        {"http://h/LIMIT_STATUS.HTM", "ntk"},
        {"http://h/index.html", ""},
        // The host never counts, nor do user names or fragments.
        {"http://login.htm.example.com/x", ""},
        {"http://deny.html@h:8080/x", ""},
        {"http://h/x#login.htm", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(outcomeCode(pathAndQuery(c.url)), c.code) << c.url;
}

TEST(OutcomeCode, PathAndQueryAsSent) {
    EXPECT_EQ(pathAndQuery("http://h:81/a/b.json?x=1&y=%2F#top"), "/a/b.json?x=1&y=%2F");
    EXPECT_EQ(pathAndQuery("http://h:81"), "/");
    EXPECT_EQ(pathAndQuery("http://h?q=1"), "/?q=1");
}

} // namespace
} // namespace vorlane
