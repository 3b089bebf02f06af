// The script that calls the page back with a link reply: the texts the page
// runs, and the forms that keep outside text from becoming code.
#include "platform/callback_script.hpp"
#include "platform/image_name.hpp"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(CallbackScript, Texts) {
    const struct {
        const char *fun;
        const char *iid;
        const char *reply;
        const char *script; // nullptr: no call at all
    } cases[] = {
        {"onLink", "123", R"({"data":{"clickUrl":"u"},"ok":true})",
         R"(onLink(123,{"data":{"clickUrl":"u"},"ok":true});)"},
        {"onLink", "123", "nck", R"(onLink(123,"nck");)"},
        {"onLink", "123", "", R"(onLink(123,"");)"},
        {"app.links.done", "-7", "ntk", R"(app.links.done(-7,"ntk");)"},
        // The reply goes in re-serialised: what follows the object is dropped.
        {"f", "1", R"({ "a" : 1 });alert(1)//)", R"(f(1,{"a":1});)"},
        {"f", "1", R"({"a":"</script>\u2028"})", "f(1,{\"a\":\"</script>\xE2\x80\xA8\"});"},
        // A reply that looks like JSON but is not stays a string.
        {"f", "1", "{x\"y\\", R"(f(1,"{x\"y\\");)"},
        {"f", "1", "a\nb\xE2\x80\xA8", R"(f(1,"a\nb\u2028");)"},
        // Item ids that are not plain integers are strings.
        {"f", "1);alert(1);(", "nck", R"(f("1);alert(1);(","nck");)"},
        {"f", "", "nck", R"(f("","nck");)"},
        {"f", "1e3", "nck", R"(f("1e3","nck");)"},
        // Names that are not plain identifiers get no call.
        {"", "1", "nck", nullptr},
        {"alert(1);f", "1", "nck", nullptr},
        {"a..b", "1", "nck", nullptr},
        {"a.", "1", "nck", nullptr},
        {"1a", "1", "nck", nullptr},
        {"f\n", "1", "nck", nullptr},
    };
    for (const auto &c : cases) {
        const auto script = callbackScript(c.fun, c.iid, c.reply);
        if (c.script)
            EXPECT_EQ(script.value_or("(none)"), c.script) << c.fun << " " << c.iid;
        else
            EXPECT_FALSE(script) << c.fun << " gave " << *script;
    }
}

TEST(ImageName, ExtensionFromTheAddress) {
    const struct {
        const char *url;
        const char *extension;
    } cases[] = {
        {"http://img.example.com/bao/a.jpg", ".jpg"},
        {"http://img.example.com/bao/a.jpg_400x400.jpg", ".jpg"},
        {"http://img.example.com/a.png?w=1", ".png?w=1"},
        {"http://img.example.com:8080/photo", ""},
        {"http://img", ""},
        {"C:\\pics\\b.gif", ".gif"},
        // Nothing that leads out of the folder survives.
        {"http://h/x.y/../../etc/passwd", ".etcpasswd"},
        {"http://h/a.b/c", ".bc"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(imageExtension(c.url), c.extension) << c.url;
}

} // namespace
} // namespace vorlane
