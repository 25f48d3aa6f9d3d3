// The social utilities as tables: identifier formats, the list joiner, the development dump of a
// platform's JSON answer (with its secrets removed), and the placeholder pieces.
#include <gtest/gtest.h>

#include <vector>

#include "engine/system/Log.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"
#include "platform/SocialUtils.h"

namespace {

using namespace Orvan::PlatformServices;

// Calls the static helpers of SocialUtils with fixed inputs and compares the results with literal
// strings, then looks at the placeholder objects. The first three tests each walk a local table of
// cases. The JSON dump returns nothing, so its lines are read back through a log capture. The
// placeholder test sets up a TestWorld before it asks for the singletons, because their game
// objects are looked up or created in that world.
TEST(SocialUtils, IdentifierFormats) {
    struct Case {
        int i;
        const char *achievement, *stat;
    };
    for (const Case& c : {Case{0, "a000", "s000"}, Case{7, "a007", "s007"}, Case{12, "a012", "s012"},
                          Case{999, "a999", "s999"}, Case{1234, "a1234", "s1234"}}) {
        // The number is padded to three digits but not cut: 7 gives a007, while 1234 keeps its
        // four digits.
        EXPECT_EQ(SocialUtils::GetAchievementName(c.i), c.achievement);
        EXPECT_EQ(SocialUtils::GetAchievementId(c.i), c.achievement);
        EXPECT_EQ(SocialUtils::GetStatName(c.i), c.stat);
    }
}

TEST(SocialUtils, TheJoinerSkipsEmptyItemsOnlyAtTheStart) {
    struct Case {
        std::vector<std::string> items;
        const char* joined;
    };
    // An empty item counts once there is text before it: {"", "a"} gives "a", but {"a", "", "b"}
    // gives "a,,b".
    for (const Case& c : {Case{{}, ""}, Case{{"", "a"}, "a"}, Case{{"a", "", "b"}, "a,,b"}, Case{{"x"}, "x"},
                          Case{{"", ""}, ""}})
        EXPECT_EQ(SocialUtils::ArrayToCommaSeparatedString(c.items), c.joined);
    EXPECT_EQ(SocialUtils::ArrayToCommaSeparatedString(std::vector<int>{3, 1, 2}), "3,1,2");
}

TEST(SocialUtils, TheJsonDumpWritesEntriesInOrderNestedAfterTheirLineAndNoSecrets) {
    engine::log::SetEchoToStderr(false);
    // Without the dump every expected list below would be compared with an empty log, so the test
    // stops here.
    ASSERT_TRUE(SocialUtils::DumpsJson()) << "tests run on development builds";
    struct Case {
        const char* json;
        std::vector<std::string> lines;
    };
    // Keys keep the order of the input, so b comes before a. A null array element writes no line,
    // and text that is not an object or array writes nothing.
    const Case cases[] = {
        {"not json", {}},
        {"42", {}},
        {R"({"b":1,"a":"x"})", {"Key: b Value: 1", "Key: a Value: x"}},
        {R"([1,null,{"k":true}])", {"1", R"({"k":true})", "Key: k Value: true"}},
        {R"({"access_token":"T0K","auth":{"code":"C0DE","id":"7"}})",
         {"Key: access_token Value: (removed)", R"x(Key: auth Value: {"code":"(removed)","id":"7"})x",
          "Key: code Value: (removed)", "Key: id Value: 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A new capture for each case keeps the lines of the case before out of the comparison.
        engine::testing::LogCapture log;
        SocialUtils::LogJSON(c.json);
        std::vector<std::string> lines;
        for (const auto& e : log.Entries()) lines.push_back(e.text);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(SocialUtils, PlaceholderPieces) {
    DummyUserProfile p("uid_ap_3");
    EXPECT_EQ(p.id(), "uid_ap_3");
    EXPECT_EQ(p.userName(), "DummyUserProfile");
    EXPECT_TRUE(p.isFriend());
    EXPECT_EQ(p.image(), nullptr);
    EXPECT_EQ(p.state(), engine::social::UserState::Online);
    EXPECT_EQ(SocialUtils::steamLeaderBoardName, "Ironfold Friends");

    engine::testing::TestWorld tw;
    SteamworksUtility* first = SteamworksUtility::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SteamworksUtility::Instance(), first);
    EXPECT_EQ(tw.GetWorld().Find("SteamCoroutineRunner"), first->GetGameObject());
    auto* firebase = tw.GetWorld().CreateGameObject("f")->AddComponent<FirebaseController>();
    EXPECT_EQ(FirebaseController::Instance.Get(), firebase);
    bool answered = false;
    // No frame runs between the call and the check, so the callback has to be called before
    // ShowInviteBox returns.
    firebase->ShowInviteBox([&](bool b) { answered = b; });
    EXPECT_TRUE(answered);
}

}  // namespace
