// One reading of addresses for every layer: hosts and origins with the
// schemes' default ports, as GLib's GUri parses them.
#include "base/uri.hpp"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(Uri, OriginsAndHosts) {
    const struct {
        const char *url, *origin, *host;
    } cases[] = {
        {"https://Login.Example.COM/member?x=1#f", "https://login.example.com",
         "login.example.com"},
        {"HTTPS://a.example:443/", "https://a.example", "a.example"},
        {"http://a.example:80", "http://a.example", "a.example"},
        {"http://a.example:443/", "http://a.example:443", "a.example"},
        {"https://a.example:80/", "https://a.example:80", "a.example"},
        {"http://127.0.0.4:8001/x", "http://127.0.0.4:8001", "127.0.0.4"},
        {"http://user:pw@a.example:8080/p", "http://a.example:8080", "a.example"},
        {"http://[::1]:8000/", "http://[::1]:8000", "::1"},
        // Escapes that do not decode to UTF-8 (a GBK query) are kept as they are.
        {"http://a.example/s?q=%C6%D5%B6%FD#%E6", "http://a.example", "a.example"},
        {"http://a.example/s?q=%zz", "", ""}, // a broken escape: no address
        {"wss://chat.example/socket", "wss://chat.example", "chat.example"},
        {"ftp://files.example/", "ftp://files.example", "files.example"},
        {"file:///usr/share/vorlane/skin/index.html", "", ""},
        {"about:blank", "", ""},
        {"data:text/html,hi", "", ""},
        {"not an address", "", ""},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(originOf(c.url), c.origin) << c.url;
        EXPECT_EQ(hostOf(c.url), c.host) << c.url;
    }
}

TEST(Uri, PartsWithTheDefaultPortFilledIn) {
    const auto site = parseUri("HTTP://Site.Example/a%20b/c.html");
    ASSERT_TRUE(site);
    EXPECT_EQ(site->scheme, "http");
    EXPECT_EQ(site->host, "site.example");
    EXPECT_EQ(site->port, 80);
    EXPECT_EQ(site->path, "/a%20b/c.html");
    const auto file = parseUri("file:///skin/top/index.html");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->scheme, "file");
    EXPECT_EQ(file->host, "");
    EXPECT_EQ(file->port, -1);
    EXPECT_EQ(file->path, "/skin/top/index.html");
    EXPECT_FALSE(parseUri("/relative/path"));
}

} // namespace
} // namespace vorlane
