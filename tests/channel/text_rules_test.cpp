/*
 * Checks three sets of text rules, each as a table of cases whose failing input goes into the
 * message: reading a signed 32-bit integer from text, deciding whether a URI belongs to a page
 * bundle or to one site origin, and converting between UTF-8 and UTF-16 and cutting UTF-16 text
 * without splitting a surrogate pair. The origin test makes real files, folders and links in a
 * fresh temporary folder and removes it at the end, because bundle pages are matched by the paths
 * they really resolve to.
 */
#include "base/utf16.hpp"
#include "channel/integer_text.hpp"
#include "channel/trusted_origin.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace vorlane {
namespace {

// Leading spaces are accepted but trailing ones are not, "$" and "0x" both mark hexadecimal, a
// bare sign or prefix is refused, and one past the range is refused rather than wrapped:
// "2147483648" gives nullopt, not INT32_MIN.
TEST(IntegerText, RunTimeConversionRules) {
    const struct {
        const char *text;
        std::optional<int32_t> expected;
    } cases[] = {
        {"3", 3},
        {"-12", -12},
        {"+5", 5},
        {"  42", 42},
        {"$1F", 31},
        {"0x10", 16},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"3 ", std::nullopt},
        {"3.0", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    // The quotes in the message make the empty and space-padded inputs visible when a case fails.
    for (const auto &c : cases)
        EXPECT_EQ(parseIntegerText(c.text), c.expected) << '"' << c.text << '"';
}

TEST(TrustedOrigins, OnlyTheBundleAndTheMakersSite) {
    // Real files: the bundle's pages are told by their real paths.
    namespace fs = std::filesystem;
    // mkdtemp fills in the XXXXXX in place, so the array must be writable, and afterwards it holds
    // the path of the folder it made.
    char pattern[] = "/tmp/vorlane-origins-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    for (const char *file :
         {"skin/top/index.html", "skin/a b.html", "skinny/page.html", "secret.html", "page.html"}) {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file) << "";
    }
    // linked-skin names the same folder through a link; the second TrustedOrigins is built from it
    // and must decide every case the same way.
    fs::create_directory_symlink(root / "skin", root / "linked-skin"); // as packages lay out data
    // out.html lies inside skin by name but resolves to secret.html outside it, and is expected to
    // be refused.
    fs::create_symlink(root / "secret.html", root / "skin/out.html");  // a link out of the bundle
    const std::string r = "file://" + root.string();

    // One bundle path has a trailing slash and the other has none; both are expected to behave
    // alike.
    const TrustedOrigins origins((root / "skin/").string(), "http://127.0.0.2:8080");
    const TrustedOrigins linked((root / "linked-skin").string(), "http://127.0.0.2:8080");
    const struct {
        std::string uri;
        bool allowed;
    } cases[] = {
        {r + "/skin/top/index.html", true},
        {r + "/skin/a%20b.html", true},
        {r + "/linked-skin/top/index.html", true},
        {"file://localhost" + root.string() + "/skin/top/index.html", true},
        {"http://127.0.0.2:8080/index.php/vorlane/login", true},
        {"HTTP://127.0.0.2:8080/x", true},
        {"http://127.0.0.2:8081/", false},
        {"https://127.0.0.2:8080/", false},
        {"http://127.0.0.3:8080/", false},
        {"http://127.0.0.2.evil.example:8080/", false},
        {r + "/skinny/page.html", false},
        {r + "/skin/../secret.html", false},
        {r + "/skin/top/%2E%2E/%2E%2E/secret.html", false},
        {r + "/skin/out.html", false},
        {r + "/skin/missing.html", false},
        {r + "/page.html", false},
        {"file://otherhost" + root.string() + "/skin/top/index.html", false},
        {"about:blank", false},
        {"data:text/html,hi", false},
        {"not a uri", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(origins.allows(c.uri), c.allowed) << c.uri;
        EXPECT_EQ(linked.allows(c.uri), c.allowed) << c.uri << " (bundle named by its link)";
    }

    // The site is https with no port, so an explicit :443 still matches, while the same host over
    // http does not.
    const TrustedOrigins defaultPort("/s", "https://www.example.com");
    EXPECT_TRUE(defaultPort.allows("https://www.example.com:443/a"));
    EXPECT_FALSE(defaultPort.allows("http://www.example.com/a"));
    // A bundle folder that does not exist allows nothing, not even a file URI that names a path
    // under it.
    EXPECT_FALSE(TrustedOrigins("/no/such/folder", "").allows("file:///no/such/folder/a.html"));
    fs::remove_all(root);
}

TEST(Utf16, ConversionBothWays) {
    const struct {
        std::string utf8;
        std::u16string utf16;
        const char *what;
    } cases[] = {
        {"a禾\U0001F600", u"a禾\U0001F600", "ASCII, CJK and a surrogate pair"},
        {"", u"", "empty"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(toUtf16(c.utf8), c.utf16) << c.what;
        EXPECT_EQ(toUtf8(c.utf16), c.utf8) << c.what;
    }
    // What does not convert becomes U+FFFD either way.
    EXPECT_EQ(toUtf16("\xFF"), u"\uFFFD");
    // 0xD800 is a high surrogate with nothing after it, so it cannot be converted and becomes
    // U+FFFD.
    EXPECT_EQ(toUtf8(std::u16string(1, char16_t(0xD800))), "\uFFFD");
}

// The result is a count of UTF-16 units. "ab😀" is a, b, a high surrogate and a low surrogate; a
// limit of 3 would end between the two halves, so the cut falls back to 2, while a limit of 4
// keeps the whole pair.
TEST(Utf16, CuttingNeverSplitsAPair) {
    const struct {
        std::u16string text;
        size_t limit, cut;
    } cases[] = {
        {u"ab\U0001F600", 3, 2}, // would split the pair: before it
        {u"ab\U0001F600", 4, 4},
        {u"abc", 2, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cutWithoutSplittingPair(c.text, c.limit), c.cut) << "limit " << c.limit;
}

} // namespace
} // namespace vorlane
