/*
 * Checks the shared mailbox file that `Mailbox::open` maps, and the single-instance lock: the
 * file's size, permissions and byte layout, how text slots are written, cut and read back, and
 * what a second process sees. Several tests fork a child that opens its own mapping of the same
 * file, so a change made in one process is checked in another. A child reports each failed step
 * through its exit code, and a crash through a signal the parent sees. The last tests cover the
 * block being regrown after the file is cut short, and `openFresh` keeping a companion handle only
 * when its port still accepts connections.
 */
#include "channel/instance_guard.hpp"
#include "channel/mailbox.hpp"
#include "channel/port_server.hpp"
#include "tests/support/temp_env.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlane {
namespace {

namespace layout = mailbox_layout;

std::filesystem::path mailboxFile(const test::TempEnv &env) {
    return std::filesystem::path(env.runtimeDir()) / kMailboxName;
}

// Reads four bytes of the mapping as a little-endian value; only the top byte is cast first,
// because shifting a promoted byte by 24 can reach the sign bit of an int.
uint32_t rawLe32(const Mailbox &box, std::size_t offset) {
    const unsigned char *p = box.bytes() + offset;
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

TEST(Mailbox, NewBlockIsAllZeroAndExactlySized) {
    test::TempEnv env;
    auto box = Mailbox::open();
    ASSERT_TRUE(box);
    // The offsets checked in the next test add up to this size: an 8-byte header, two text slots
    // of 200002 bytes each, and a 4-byte number.
    EXPECT_EQ(std::filesystem::file_size(mailboxFile(env)), 400016u);
    EXPECT_EQ(
        (std::filesystem::status(mailboxFile(env)).permissions() & std::filesystem::perms::all),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(box->mainWnd(), 0u);
    EXPECT_EQ(box->peerWnd(), 0u);
    EXPECT_EQ(box->numValue(), 0);
    EXPECT_EQ(box->readText(Slot::ArgText), u"");
    EXPECT_EQ(box->readText(Slot::RetText), u"");
}

TEST(Mailbox, FieldsSitAtTheirOffsetsLittleEndian) {
    test::TempEnv env;
    auto box = Mailbox::open();
    ASSERT_TRUE(box);
    box->setMainWnd(0x11223344);
    box->setPeerWnd(0x55667788);
    box->setNumValue(-2);
    box->writeText(Slot::ArgText, u"A");
    box->writeText(Slot::RetText, u"\u4E2D");
    EXPECT_EQ(rawLe32(*box, 0), 0x11223344u);
    EXPECT_EQ(rawLe32(*box, 4), 0x55667788u);
    // -2 is stored in two's complement, so it reads back as 0xFFFFFFFE.
    EXPECT_EQ(rawLe32(*box, 400012), 0xFFFFFFFEu);
    const unsigned char *b = box->bytes();
    EXPECT_EQ(b[8], 'A');
    EXPECT_EQ(b[9], 0);
    // The one UTF-16 unit of U+4E2D is stored low byte first.
    EXPECT_EQ(b[200010], 0x2D);
    EXPECT_EQ(b[200011], 0x4E);
}

struct TextCase {
    const char *name;
    std::u16string before;
    std::u16string written;
    std::u16string expected;
};

TEST(Mailbox, TextWriterAndReader) {
    test::TempEnv env;
    auto box = Mailbox::open();
    ASSERT_TRUE(box);
    const std::u16string full(layout::kMaxTextUnits, u'x');
    std::u16string pairAtEdge(layout::kMaxTextUnits - 1, u'y');
    // 99999 units followed by a surrogate pair make 100001 units, one over the limit; the writer
    // drops the whole pair rather than keep its first half alone.
    pairAtEdge += u"\U0001F600"; // the pair's second half would be unit 100001
    // For "zero inside", the reader stops at the first zero unit, so only "ab" comes back.
    const TextCase cases[] = {
        {"empty", u"previous", u"", u""},
        {"shorter over longer", u"a much longer text", u"abc", u"abc"},
        {"exactly the limit", u"", full, full},
        {"cut above the limit", u"", full + u"zz", full},
        {"pair not split", u"", pairAtEdge, std::u16string(layout::kMaxTextUnits - 1, u'y')},
        {"zero inside", u"", std::u16string(u"ab\0cd", 5), u"ab"},
        {"chinese", u"", u"禾风淘客", u"禾风淘客"},
    };
    for (Slot slot : {Slot::ArgText, Slot::RetText}) {
        for (const auto &c : cases) {
            box->writeText(slot, c.before);
            box->writeText(slot, c.written);
            EXPECT_EQ(box->readText(slot), c.expected) << c.name;
            // Nothing of the earlier text survives behind the new one.
            if (c.written.find(u'\0') != std::u16string::npos)
                continue;
            const unsigned char *p =
                box->bytes() + (slot == Slot::ArgText ? layout::kArgText : layout::kRetText);
            // Every byte after the expected text must be zero. For "shorter over longer", a writer
            // that only wrote "abc" and a terminator would leave the end of the 18-unit earlier
            // text behind it.
            const auto rest = std::count(p + 2 * c.expected.size(), p + layout::kSlotBytes, 0);
            EXPECT_EQ(std::size_t(rest), layout::kSlotBytes - 2 * c.expected.size()) << c.name;
        }
    }
    // The slot keeps its terminating zero and never touches the next field.
    box->setNumValue(77);
    // An over-long write must cut at the limit and still end with a zero unit, leaving the number
    // that follows the slot untouched.
    box->writeText(Slot::RetText, full + u"more");
    EXPECT_EQ(box->numValue(), 77);
    EXPECT_EQ(box->bytes()[layout::kRetText + 2 * layout::kMaxTextUnits], 0);
    // The std::string overload takes UTF-8, and readTextUtf8 turns the slot back into UTF-8.
    box->writeText(Slot::RetText, std::string("utf-8 禾风"));
    EXPECT_EQ(box->readTextUtf8(Slot::RetText), "utf-8 禾风");
}

TEST(Mailbox, SecondProcessSeesMainWnd) {
    test::TempEnv env;
    auto box = Mailbox::open();
    ASSERT_TRUE(box);
    box->setMainWnd(4242);
    // The child opens its own mapping and reports through its exit code. _exit skips atexit
    // handlers and stdio flushing, so the forked copy of the test runner does no cleanup of its
    // own.
    const pid_t child = fork();
    if (child == 0) {
        auto own = Mailbox::open();
        _exit(own && own->mainWnd() == 4242 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Mailbox, FileOfWrongSizeIsNotMapped) {
    test::TempEnv env;
    // A 5-byte file is refused rather than mapped.
    std::ofstream(mailboxFile(env)) << "short";
    EXPECT_FALSE(Mailbox::open());
}

TEST(InstanceGuard, OneHolderAtATime) {
    test::TempEnv env;
    auto first = InstanceGuard::acquire();
    ASSERT_TRUE(first);
    EXPECT_FALSE(InstanceGuard::acquire());
    // Only after release can the lock be taken again.
    first->release();
    EXPECT_TRUE(InstanceGuard::acquire());
}

// Cutting the file under a running program must not kill it at its next
// access: the block is grown back, what was cut reads as zero, and the
// window handles are put back.
TEST(Mailbox, AFileCutShortIsGrownBackAtTheNextAccess) {
    test::TempEnv env;
    // The test runs in a child, so a fault from touching pages past the end of the file shows up
    // in the parent as a signal instead of killing the test runner. Exit codes 10 to 15 tell which
    // step failed.
    const pid_t child = fork();
    if (child == 0) {
        auto box = Mailbox::open();
        auto other = Mailbox::open(); // another process's view of the same file
        if (!box || !other)
            _exit(10);
        box->setMainWnd(4242);
        box->writeText(Slot::RetText, std::string_view("before the cut"));
        box->setNumValue(9);
        // Both views map one file, so a write through one is seen through the other.
        if (other->mainWnd() != 4242)
            _exit(15);
        if (truncate(mailboxFile(env).c_str(), 0) != 0)
            _exit(11);
        // What was cut reads as zero; the handle the pages need is put back.
        if (other->readTextUtf8(Slot::RetText) != "" || other->numValue() != 0 ||
            box->mainWnd() != 4242)
            _exit(12);
        // Growing the file to 4096 bytes, still short of the full size, is again regrown on the
        // next access; the parent checks the final size.
        if (truncate(mailboxFile(env).c_str(), 4096) != 0)
            _exit(13);
        box->writeText(Slot::RetText, std::string_view("after the cut"));
        box->setNumValue(7);
        _exit(other->readTextUtf8(Slot::RetText) == "after the cut" && other->numValue() == 7 ? 0
                                                                                              : 14);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(std::filesystem::file_size(mailboxFile(env)), layout::kSize);
}

// A socket file nobody listens on any more, as a companion that died leaves.
void leaveDeadPort(const std::string &path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // snprintf cuts a path too long for sun_path instead of writing past it.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    // The socket was bound but never listened on, so the file stays behind and connects to it
    // fail.
    close(fd);
}

// The companion's handle names its message port, not a process: whether it
// stays registered over a new start depends on its port alone.
TEST(Mailbox, AFreshStartKeepsACompanionWhosePortAnswers) {
    test::TempEnv env;
    // Both handles lie above any process id, so neither can match a real process.
    const uint32_t live = 3999999999u; // past any process id
    const uint32_t dead = 4000000001u;
    auto companion = PortServer::listen(live, [](wire::Message &&, PendingReply) {});
    ASSERT_TRUE(companion);
    leaveDeadPort(env.runtimeDir() + "/port-" + std::to_string(dead));
    const struct {
        const char *name;
        uint32_t peer;
        uint32_t kept;
    } cases[] = {
        {"port answers", live, live},
        {"socket left by a dead companion", dead, 0},
        {"number of a live process, no port", uint32_t(getpid()), 0},
    };
    for (const auto &c : cases) {
        {
            auto box = Mailbox::open();
            ASSERT_TRUE(box);
            box->setPeerWnd(c.peer);
        }
        auto box = Mailbox::openFresh(env.runtimeDir());
        ASSERT_TRUE(box) << box.error();
        EXPECT_EQ(box->peerWnd(), c.kept) << c.name;
    }
}

} // namespace
} // namespace vorlane
