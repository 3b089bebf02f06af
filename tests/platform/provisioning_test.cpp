// The programme's site and ad zone in the user's account, against the
// emulated platform: look-up statuses, creation, and the PID search.
#include "tests/platform/platform_fixture.hpp"

namespace vorlane {
namespace {

using test::PlatformSide;

// The form-encoded names that the site and ad zone creation requests must carry in their bodies.
constexpr const char *kSiteEncoded = "%E7%A6%BE%E9%A3%8E%E6%B7%98%E5%AE%A2%E8%81%94%E7%9B%9F";
constexpr const char *kAdzoneEncoded =
    "%E7%A6%BE%E9%A3%8E%E6%B7%98%E5%AE%A2%E6%8E%A8%E5%B9%BF%E4%BD%8D";

// Method and path of each recorded request in arrival order, so a whole exchange compares as one
// list.
std::vector<std::string> paths(const std::vector<emulator::RecordedRequest> &seen) {
    std::vector<std::string> out;
    for (const auto &r : seen)
        out.push_back(r.method + " " + r.path);
    return out;
}

TEST(Provisioning, EmptyAccountProvisionedByOneCommand) {
    PlatformSide main;
    const std::string token = main.login.token;
    // An empty account gives status 2, and this look-up is what later lets hautoCreateTk create
    // anything.
    EXPECT_EQ(main.number("hGetTkInfo"), 2);
    EXPECT_EQ(main.api.requests().at(0).query,
              "tag=29&_tb_token_=" + token + "&_input_charset=utf-8");
    main.api.clearRequests();

    // The command answers 0 to the page while the creation result, 1, goes to the mailbox; the
    // argument 12345 becomes account1 in the site form.
    EXPECT_EQ(main.number("hautoCreateTk", {"12345", {}}), 0);
    EXPECT_EQ(main.mailbox.numValue(), 1);
    const auto seen = main.api.requests();
    // Create the site, look up ad zones, create ours, then look up again to learn its id.
    ASSERT_EQ(paths(seen), (std::vector<std::string>{"POST /common/site/generalize/guideAdd.json",
                                                     "GET /common/adzone/newSelfAdzone2.json",
                                                     "POST /common/adzone/selfAdzoneCreate.json",
                                                     "GET /common/adzone/newSelfAdzone2.json"}));
    EXPECT_EQ(seen[0].body, std::string("name=") + kSiteEncoded +
                                "&categoryId=13&account1=12345&account2=&_tb_token_=" + token);
    const auto [siteId, adzoneId] = main.api.withAccount([](emulator::Account &a) {
        const auto &site = a.sites().at(0);
        return std::pair(site.id, site.adzones.at(0).id);
    });
    // The siteid posted is the id the emulator gave the site created by the first request.
    EXPECT_EQ(seen[2].body, "tag=29&gcid=8&siteid=" + std::to_string(siteId) +
                                "&selectact=add&newadzonename=" + kAdzoneEncoded +
                                "&channelIds=&_tb_token_=" + token);
    EXPECT_EQ(main.session->provisioning().siteId, std::to_string(siteId));
    EXPECT_EQ(main.session->provisioning().adzoneId, std::to_string(adzoneId));

    // Signed out later: status 4, the ids stay.
    main.setSwitches([](auto &s) { s.signedOut = true; });
    EXPECT_EQ(main.number("hGetTkInfo"), 4);
    EXPECT_EQ(main.session->provisioning().siteId, std::to_string(siteId));
}

// Without a prior look-up the create sends nothing; after one, a failing site post stops the
// sequence and status 2 stays both in the session and in the mailbox.
TEST(Provisioning, SiteCreationFailsNothingElseTried) {
    PlatformSide main;
    // Before any look-up there is nothing to create.
    main.number("hautoCreateTk", {"12345", {}});
    EXPECT_TRUE(main.api.requests().empty());

    EXPECT_EQ(main.number("hGetTkInfo"), 2);
    main.api.clearRequests();
    main.setSwitches([](auto &s) { s.failFormPosts = true; });
    main.number("hautoCreateTk", {"12345", {}});
    EXPECT_EQ(paths(main.api.requests()),
              std::vector<std::string>{"POST /common/site/generalize/guideAdd.json"});
    EXPECT_EQ(main.session->provisioning().status, 2);
    EXPECT_EQ(main.mailbox.numValue(), 2);
}

TEST(Provisioning, LookUpStatuses) {
    using Setup = std::function<void(emulator::Account &, emulator::Switches &)>;
    const auto ours = [](emulator::Account &a, const char *site, bool withAdzone) {
        const auto id = a.addSite(site).id;
        a.addAdzone(id, withAdzone ? "禾风淘客推广位" : "别的推广位");
    };
    const struct {
        const char *name;
        Setup setup;
        int status;
    } cases[] = {
        {"both found", [&](auto &a, auto &) { ours(a, "禾风淘客联盟", true); }, 1},
        {"first match only",
         [&](auto &a, auto &) {
             // Only the first site with our name is examined: it lacks our ad zone, so the status
             // is 22 even though the second site has it.
             ours(a, "禾风淘客联盟", false);
             ours(a, "禾风淘客联盟", true);
         },
         22},
        {"names compared exactly", [&](auto &a, auto &) { ours(a, "禾风淘客联盟 ", true); }, 2},
        {"denied", [](auto &, auto &s) { s.denied = true; }, 3},
        {"signed out", [](auto &, auto &s) { s.signedOut = true; }, 4},
        {"rate limited", [](auto &, auto &s) { s.rateLimited = true; }, 5},
        {"endless redirects", [](auto &, auto &s) { s.redirectLoop = true; }, 0},
    };
    for (const auto &c : cases) {
        PlatformSide main;
        auto switches = main.api.switches();
        // The setup edits a local copy of the switches inside withAccount; they take effect only
        // through setSwitches after it.
        main.api.withAccount([&](emulator::Account &a) { c.setup(a, switches); });
        main.api.setSwitches(switches);
        // Presetting -1 shows that the 0 for endless redirects is the answer, not a value left in
        // the mailbox.
        main.mailbox.setNumValue(-1);
        EXPECT_EQ(main.number("hGetTkInfo"), c.status) << c.name;
    }
}

TEST(Provisioning, LookUpThatFailsWritesNothing) {
    PlatformSide main;
    main.mailbox.setNumValue(77);
    // The dispatcher gets handlers again with a session aimed at loopback port 1, where nothing
    // listens; the test expects these to answer the command.
    main.session = nullptr;
    auto unreachable =
        std::make_shared<PlatformSession>(main.login, PlatformSettings{"http://127.0.0.3:1", "UA"});
    addPlatformHandlers(main.dispatcher, unreachable, {});
    // The page learns nothing from an earlier answer; the mailbox keeps it.
    EXPECT_EQ(main.number("hGetTkInfo"), 0);
    EXPECT_EQ(main.mailbox.numValue(), 77);
}

// The search reads pages of 40 ad zones and stops at 100 pages, a null list, a sign-in redirect or
// a match: 45 fillers put ours on page 2, and 50 fill page 1 and part of page 2, so page 3 is null
// after 3 requests.
TEST(Provisioning, PidSearch) {
    const struct {
        const char *name;
        int fillers;
        bool ours;
        bool signedOut;
        bool found;
        int requests;
    } cases[] = {
        {"no ad zone in 100 full pages", 4000, false, false, false, 100},
        {"signed out", 4000, false, true, false, 1},
        {"on the second page", 45, true, false, true, 2},
        // Past the last page the list is null: nothing more to look at.
        {"list ends", 50, false, false, false, 3},
    };
    for (const auto &c : cases) {
        PlatformSide main;
        const std::string pid = main.api.withAccount([&](emulator::Account &a) {
            a.addFillerAdzones(c.fillers);
            // "null" is the text hGetMmid answers when no PID is found.
            if (!c.ours)
                return std::string("null");
            const auto site = a.addSite("禾风淘客联盟").id;
            return a.pid(site, a.addAdzone(site, "禾风淘客推广位")->id);
        });
        main.setSwitches([&](auto &s) { s.signedOut = c.signedOut; });
        EXPECT_EQ(main.text("hGetMmid"), c.found ? pid : "null") << c.name;
        const auto seen = main.api.requestsTo("/common/adzone/adzoneManage.json");
        ASSERT_EQ(seen.size(), static_cast<std::size_t>(c.requests)) << c.name;
        // Pages are asked for in order from 1, one request each, with the same token and charset
        // every time.
        for (int page = 1; page <= c.requests; ++page)
            EXPECT_EQ(seen[page - 1].query, "tab=3&toPage=" + std::to_string(page) +
                                                "&perPageSize=40&gcid=8&_tb_token_=" +
                                                main.login.token + "&_input_charset=utf-8");
    }
}

} // namespace
} // namespace vorlane
