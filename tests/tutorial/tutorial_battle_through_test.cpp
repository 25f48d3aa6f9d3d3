// The tutorial's battle as a new player plays it, in a window, against the tutorial's own battle
// script: from the lobby's Play button through every scripted round (the marked cells tapped, the
// ammunition and the shop items bought, the consumables used, the turns ended) to the result, back
// to the lobby and the tutorial's end with its reward. Pictures of each round's marked cell and of
// the result are taken as they come. Also: the player who gives up in the battle,
// and a client restarted half way through it, which resumes from the restore point before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/SelectionGrid.h"
#include "battle/Unit.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "net/MainPlayer.h"
#include "tests/fixtures/ScreenshotCheck.h"
#include "tests/tutorial/TutorialBattlePlayer.h"
#include "tests/tutorial/TutorialFixture.h"

using namespace tutorialtest;

namespace {

using engine::peer::Value;

constexpr int kWidth = 1280, kHeight = 720;

int32_t Int(const Value& v) { return v.AsInt32() ? *v.AsInt32() : -999; }
int64_t Long(const Value& v) { return v.AsInt64() ? *v.AsInt64() : -1; }

class TutorialBattleThrough : public TutorialWorld {
protected:
    void SetUp() override {
        TutorialWorld::SetUp();
        PacketsReceiver::SetCallObserver([this](const PacketsReceiver::HandlerCall& c) { observe(c); });
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1.f);
        PacketsReceiver::SetCallObserver(nullptr);
        TutorialWorld::TearDown();
    }

    // The lobby part from the restore point before the battle, up to the battle's first step.
    void IntoTheBattle(TutorialBattlePlayer& tutor) {
        ASSERT_TRUE(tutor.PlayUntil(1010));
        ASSERT_TRUE(tw->RunUntil(
            [] {
                Battlefield* b = Battlefield::Instance.Get();
                return b && b->SelfUnit && b->IsRoundStart();
            },
            3000));
        ASSERT_EQ(engine::World::Current()->SceneName(), tutorial::COMBAT_SCENE);
        // The rounds' replays run eight times as fast; the player's clicks are unchanged.
        engine::Time::SetTimeScale(8.f);
    }

    // The first marked cell of each round, as the player sees it (HEXTANKS_SCREENSHOT_DIR keeps it).
    void PictureOfTheRoundsCell() {
        const auto* tap = TutorialPlayer::Step().As<tutorial::TileTap>();
        const int32_t round = Battle().roundNum;
        if (!tap || round == picturedRound) return;
        picturedRound = round;
        tw->RunUntil([&] { return SelectionGrid::Instance && SelectionGrid::Instance->CheckPointInSelection(tap->marker, tap->cell); },
                     240);
        tw->RunFrames(10);
        EXPECT_TRUE(screenshot::TakeDrawn(*tw, "tutorial-battle-round-" + std::to_string(round) + ".png", kWidth, kHeight));
    }

    // The client starts again at the lobby and the server hands it the progress it stored.
    ::testing::AssertionResult RestartInLobby() {
        TutorialManager::OnStartInit();
        engine::Time::SetTimeScale(1.f);
        server.deliverProgress = true;
        tw->RunFrames(2);
        if (!LoadLevel("lobby") || !RunUntilLobbyReady()) return ::testing::AssertionFailure() << "no lobby";
        tw->RunFrames(5);
        return ::testing::AssertionSuccess();
    }

    static Battlefield& Battle() { return *Battlefield::Instance.Get(); }
    static int32_t BattleMoney() { return Battle().SelfUnitInfo->GetIntProperty(ObjectProperty::Money); }
    static int32_t LobbySilver() {
        ObjectInfoRef info = MainPlayer::MainPlayerInfo();
        return info ? info->GetIntProperty(ObjectProperty::Silver) : -1;
    }

    // What the battle was told, as "round: what", the round counted by the turns' results.
    void observe(const PacketsReceiver::HandlerCall& c) {
        const std::string round = std::to_string(turnsEnded + 1) + ": ";
        if (c.handler == "OnEndTurnResult") {
            ++turnsEnded;
        } else if (c.handler == "OnNotification") {
            const auto* row = c.args[1].AsRow();
            const int32_t code = Int(c.args[0]);
            // Rewards and boxes name their message; the base capture its points on team 1's base.
            std::string what = std::to_string(code) + "/" + (row && !row->empty() ? std::to_string(Int((*row)[0])) : "");
            if (code == 4 && row && row->size() > 1) what += "=" + std::to_string(Int((*row)[1]));
            events.push_back(round + what);
        } else if (c.handler == "OnCreate" && Int(c.args[0]) == static_cast<int32_t>(ObjectType::MapItem)) {
            events.push_back(round + "box");
        } else if (c.handler == "OnDestroy") {
            events.push_back(round + "gone " + std::to_string(Long(c.args[0])));
        } else if (c.handler == "OnCombatResults") {
            events.push_back(round + "result");
        } else if (c.handler == "OnCombatMissionReward") {
            rewards.push_back(Int(c.args[0]));
        }
    }

    // The steps of the table from the restore point before the battle, each once, then the end.
    static std::vector<int32_t> ProgressFrom(int32_t restorePoint) {
        std::vector<int32_t> ids;
        for (const TutorialStep& s : tutorial::Tutorials())
            if (s.Id > restorePoint) ids.push_back(s.Id);
        ids.push_back(TutorialManager::kEnded);
        return ids;
    }

    int32_t picturedRound = 0;
    int turnsEnded = 0;
    std::vector<std::string> events;
    std::vector<int32_t> rewards;
};

// The events of the fifteen rounds as the steps direct the player.
const std::vector<std::string> kScriptedEvents = {
    "1: box", "1: box", "1: box", "1: 3/50",                                 // the boxes come out
    "2: 3/59", "2: gone 300", "2: 3/50",                                     // a money box taken
    "3: 3/51", "3: 3/50",                                                    // the round-3 bonus
    "4: 6/1", "4: 6/9", "4: 3/52", "4: 3/50",                                // extra shot, damage, a hit
    "5: 4/106=0", "5: 4/106=3", "5: 3/50",                                   // the item bought, the event
    "6: 3/52", "6: 3/50",                                                    // a hit
    "7: 3/52", "7: 3/55", "7: 4/106=0", "7: 3/50",                           // the kill
    "8: 3/59", "8: gone 301", "8: 3/50",                                     // the second money box
    "9: 3/50", "10: 3/50",                                                   //
    "11: 2/4", "11: gone 302", "11: 3/50",                                   // the bonus box
    "12: 3/50", "13: 5/1", "13: 3/50", "14: 5/2", "14: 3/50", "15: 5/3", "15: 3/50",  // the base taken
    "16: result",
};

TEST_F(TutorialBattleThrough, EveryRoundAsTheStepsDirectThenTheResultAndTheRewardOnce) {
    EnterLobbyWithProgress(240, kWidth, kHeight);
    TutorialBattlePlayer tutor(*tw, *player);
    IntoTheBattle(tutor);
    if (HasFatalFailure()) return;
    // In the battle the player is its own tank, and the script's purchases change that tank.
    EXPECT_TRUE(MainPlayer::InBattle());
    EXPECT_EQ(MainPlayer::MainPlayerInfo(), Battle().SelfUnitInfo);

    // The money the battle shows as each round starts (after the previous round's rewards).
    std::vector<int32_t> money;
    while (TutorialBattlePlayer::InBattleStep() && TutorialPlayer::Step().Id < 1520) {
        const bool roundStart = TutorialPlayer::Step().Type == TutorialStepType::WaitRoundStart;
        PictureOfTheRoundsCell();
        ASSERT_TRUE(tutor.Act());
        if (roundStart) money.push_back(BattleMoney());
    }
    EXPECT_EQ(money, (std::vector<int32_t>{50, 250, 250, 320, 170, 240, 360, 560, 50, 100, 150, 200, 250, 300}));
    // The speed item (+1) and the events of rounds 11 (+1) and 12 (-1) on the tank's 3.
    EXPECT_EQ(Battle().SelfUnitInfo->GetIntProperty(ObjectProperty::SpeedMod), 4);

    ASSERT_TRUE(tutor.PlayUntil(1610));
    ASSERT_NE(CombatResultWindow::Instance.Get(), nullptr);
    ASSERT_NE(CombatResultWindow::Instance->wndInfo, nullptr);
    EXPECT_TRUE(CombatResultWindow::Instance->wndInfo->IsVictory());
    EXPECT_EQ(BattleMoney(), 350);
    EXPECT_EQ(events, kScriptedEvents);
    tw->RunUntil([] { return TutorialPlayer::WindowsSettled(); }, 300);
    tw->RunFrames(20);
    EXPECT_TRUE(screenshot::TakeDrawn(*tw, "tutorial-battle-result.png", kWidth, kHeight));

    // Closing the results brings the lobby, where the tutorial ends and pays its reward.
    ASSERT_TRUE(tutor.Act());
    ASSERT_TRUE(tw->RunUntil([&] { return !TutorialManager::IsTutorial() && RunUntilLobbyReady(); }, 2000));
    EXPECT_FALSE(MainPlayer::InBattle());
    EXPECT_EQ(MainPlayer::MainPlayerInfo(), MainPlayer::Instance->Info());
    ASSERT_TRUE(tw->RunUntil([] { return SceneManager::Instance->IsWindowOpen(WindowType::Reward); }, 600));
    tw->RunFrames(60);
    EXPECT_EQ(server.sent, ProgressFrom(240));
    EXPECT_EQ(rewards, std::vector<int32_t>{10000});
    EXPECT_EQ(LobbySilver(), 155000 + 3000) << "the lobby's silver and the tutorial's reward, once";
    EXPECT_FALSE(TutorialManager::IsTutorial());
}

// A player who will not go on: a tap beside the marked cell is not carried out, and the tutorial's
// exit, confirmed, brings the lobby with the tutorial over (aborted) and its reward paid once.
TEST_F(TutorialBattleThrough, GivingUpInTheBattleEndsTheTutorialInTheLobby) {
    EnterLobbyWithProgress(240, kWidth, kHeight);
    TutorialBattlePlayer tutor(*tw, *player);
    IntoTheBattle(tutor);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(tutor.PlayUntil(1040));
    ASSERT_TRUE(tutor.TapCell({12, 12}));
    tw->RunFrames(30);
    EXPECT_EQ(CurrentId(), 1040) << "the wrong cell finishes nothing";
    EXPECT_EQ(Battle().SelfUnit->MapPosition(), (Point{13, 10}));

    ASSERT_TRUE(player->Click(Helper::FindInScene("ExitTutorialBtn")));
    ASSERT_TRUE(ClickDialog("OkBtn"));
    ASSERT_TRUE(tw->RunUntil([&] { return !TutorialManager::IsTutorial() && RunUntilLobbyReady(); }, 2000));
    EXPECT_FALSE(MainPlayer::InBattle());
    ASSERT_TRUE(tw->RunUntil([] { return SceneManager::Instance->IsWindowOpen(WindowType::Reward); }, 600));
    tw->RunFrames(60);
    ASSERT_FALSE(server.sent.empty());
    EXPECT_EQ(server.sent.back(), TutorialManager::kAborted);
    EXPECT_EQ(std::count(server.sent.begin(), server.sent.end(), TutorialManager::kAborted), 1);
    EXPECT_EQ(rewards, std::vector<int32_t>{10000});
    EXPECT_EQ(std::find(events.begin(), events.end(), "2: result"), events.end()) << "no result for a battle given up";
}

// Restarted half way through the battle, the client resumes at the restore point before it: the
// Play button again, then a battle of its own from the first round.
TEST_F(TutorialBattleThrough, ARestartHalfWayResumesBeforeTheBattleAndPlaysItAgain) {
    EnterLobbyWithProgress(240, kWidth, kHeight);
    TutorialBattlePlayer tutor(*tw, *player);
    IntoTheBattle(tutor);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(tutor.PlayUntil(1210));
    ASSERT_EQ(server.progress, 1200);

    ASSERT_TRUE(RestartInLobby());
    EXPECT_EQ(CurrentId(), 250) << "the Play button, as after the restore point 240";
    ASSERT_GE(server.sent.size(), 2u);
    EXPECT_EQ(server.sent.back(), 240);
    EXPECT_FALSE(MainPlayer::InBattle());

    turnsEnded = 0;
    events.clear();
    IntoTheBattle(tutor);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Battle().roundNum, 1);
    EXPECT_EQ(Battle().SelfUnit->MapPosition(), (Point{10, 10}));
    ASSERT_TRUE(tutor.PlayUntil(1040));
    EXPECT_EQ(BattleMoney(), 50) << "the money starts again with the battle";
    EXPECT_EQ(events, (std::vector<std::string>{"1: box", "1: box", "1: box", "1: 3/50"}));
}

}  // namespace
