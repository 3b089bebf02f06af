// The texts the page receives: notice names and calls, the reply lists, the
// chat window titles, and the chat settings.
#include "broadcast/chat_settings.hpp"
#include "broadcast/chat_windows.hpp"
#include "broadcast/notice_text.hpp"
#include "broadcast/reply_list.hpp"
#include "tests/support/finishes_within.hpp"
#include "tests/support/temp_dir.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vorlane::broadcast {
namespace {

using Kind = FolderChange::Kind;
using nlohmann::json;

TEST(NoticeName, LastComponentWithoutItsLastExtension) {
    const std::pair<const char *, const char *> cases[] = {
        {"/g/Team 1.lnk", "Team 1"},
        {"/g/a.b.lnk", "a.b"},
        {"/g/New folder", "New folder"},
        {"/g/sub/Friends.lnk", "Friends"},
        {"/g/.lnk", ""},
        {"/g/.hidden", ""},
        {"/g/群组.lnk", "群组"},
        {"/g/dir.d/plain", "plain"},
    };
    for (const auto &[path, name] : cases)
        EXPECT_EQ(noticeName(path), name) << path;
}

TEST(ChangeNotice, TheThreeFormsWithoutSpaces) {
    EXPECT_EQ(changeNotice({Kind::Added, "/g/Team 1.lnk", {}}), R"(QQGroup("Add","Team 1");)");
    EXPECT_EQ(changeNotice({Kind::Removed, "/g/sub/X.lnk", {}}), R"(QQGroup("remove","X");)");
    EXPECT_EQ(changeNotice({Kind::Renamed, "/g/A.lnk", "/g/B.lnk"}),
              R"(QQGroup("rename","A","B");)");
}

// The arguments of a notice, read the way the page's script engine would.
json noticeArguments(const std::string &notice) {
    const std::string head = "QQGroup(", tail = ");";
    if (!notice.starts_with(head) || !notice.ends_with(tail))
        return nullptr;
    return json::parse("[" + notice.substr(head.size(), notice.size() - head.size() - tail.size()) +
                       "]");
}

TEST(ChangeNotice, ANameCannotLeaveItsString) {
    for (const std::string name : {"x\");alert(1);(\"", "a\\b\nc\xE2\x80\xA8", "it's <b>${x}"}) {
        const auto notice = changeNotice({Kind::Added, "/g/" + name + ".lnk", {}});
        EXPECT_EQ(noticeArguments(notice), json({"Add", name})) << notice;
        EXPECT_EQ(notice.find('\n'), std::string::npos);
        EXPECT_EQ(notice.find("\xE2\x80\xA8"), std::string::npos);
    }
    // Bytes that are not UTF-8 reach the page as replacement characters.
    EXPECT_EQ(noticeArguments(changeNotice({Kind::Removed, "/g/bad\xFF.lnk", {}})),
              json({"remove", "bad\xEF\xBF\xBD"}));
}

TEST(ReplyList, QuotedEntriesJoinedByCommas) {
    EXPECT_EQ(replyList({}), "[]");
    EXPECT_EQ(replyList({"A.lnk", "B.lnk"}), R"(["A.lnk","B.lnk"])");
    const std::vector<std::string> awkward{"say \"hi\"", "", "a\\\",\"b", "x]"};
    EXPECT_EQ(json::parse(replyList(awkward)), json(awkward));
}

TEST(ChatTitles, ExactClassInStackingOrderCutAt255Characters) {
    const std::string longTitle(300, 'x');
    std::string chinese;
    for (int i = 0; i < 260; ++i)
        chinese += "群";
    const std::vector<TopLevelWindow> windows{
        {1, "ChatWnd", "B"},       {2, "chatwnd", "lower"}, {3, "Other", "A"}, {4, "ChatWnd", "A"},
        {5, "ChatWnd", longTitle}, {6, "ChatWnd", chinese}, {7, "ChatWnd", ""}};
    const auto titles = chatTitles(windows, "ChatWnd");
    ASSERT_EQ(titles.size(), 5u);
    EXPECT_EQ(titles[0], "B");
    EXPECT_EQ(titles[1], "A");
    EXPECT_EQ(titles[2], std::string(255, 'x'));
    EXPECT_EQ(titles[3].size(), 255u * 3); // whole characters only
    EXPECT_EQ(titles[4], "");
    EXPECT_EQ(findChatWindow(windows, "ChatWnd", "A"), 4u);
    EXPECT_EQ(findChatWindow(windows, "ChatWnd", "lower"), std::nullopt);
}

TEST(ChatSettings, DefaultsAndOverrides) {
    EXPECT_EQ(parseChatSettings(""), ChatClasses{});
    EXPECT_EQ(parseChatSettings("not a key file ["), ChatClasses{});
    const auto both = parseChatSettings("[Chat]\nqqClass=Qq-group\nwxClass=Weixin\n");
    EXPECT_EQ(both.qqClass, "Qq-group");
    EXPECT_EQ(both.wxClass, "Weixin");
    const auto one = parseChatSettings("[Chat]\nwxClass=\n[Other]\nqqClass=x\n");
    EXPECT_EQ(one, ChatClasses{});
    EXPECT_EQ(loadChatSettings("/nonexistent-folder"), ChatClasses{});
    EXPECT_EQ(loadChatSettings(""), ChatClasses{});
}

// Nothing in chat.ini's place may stall the user-interface thread that reads
// it at each delivery: a FIFO or a link to /dev/zero gives the defaults.
TEST(ChatSettings, FifoOrEndlessFileGivesDefaultsPromptly) {
    using namespace std::chrono_literals;
    for (const bool fifo : {true, false}) {
        test::TempDir dir;
        const auto path = dir.path() / "chat.ini";
        if (fifo)
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else
            std::filesystem::create_symlink("/dev/zero", path);
        const std::string folder = dir.path().string();
        const auto classes = test::finishesWithin(
            5s, [folder] { return loadChatSettings(folder); },
            [path] {
                if (int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                    ::close(fd);
            });
        ASSERT_TRUE(classes.has_value()) << (fifo ? "FIFO" : "/dev/zero") << " blocked the reader";
        EXPECT_EQ(*classes, ChatClasses{});
    }
}

} // namespace
} // namespace vorlane::broadcast
