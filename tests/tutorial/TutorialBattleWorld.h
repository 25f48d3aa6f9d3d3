#pragma once
// The tutorial's battle played in a window against the tutorial's own battle script: what the
// battle was told (rewards, boxes, events, the result) by round, the money by round, the progress
// the server was sent, and pictures of each round's marked cell.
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

namespace tutorialtest {



inline constexpr int kWidth = 1280, kHeight = 720;

inline int32_t Int(const engine::peer::Value& v) { return v.AsInt32() ? *v.AsInt32() : -999; }
inline int64_t Long(const engine::peer::Value& v) { return v.AsInt64() ? *v.AsInt64() : -1; }

class TutorialBattleWorld : public TutorialWorld {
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
        // What the lobby was told before is not the battle's.
        events.clear();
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

    // Every battle step up to the result, with the money the battle shows as each round starts
    // (after the previous round's rewards) and a picture of each round's first marked cell.
    void PlayTheRounds(TutorialBattlePlayer& tutor, std::vector<int32_t>& money) {
        while (TutorialBattlePlayer::InBattleStep() && TutorialPlayer::Step().Id < 1520) {
            const bool roundStart = TutorialPlayer::Step().Type == TutorialStepType::WaitRoundStart;
            PictureOfTheRoundsCell();
            ASSERT_TRUE(tutor.Act());
            if (roundStart) money.push_back(BattleMoney());
        }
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
// The money as rounds 2 to 15 start, played as the steps direct: item 106 (200) is bought in round
// 5 and item 101 (560) in round 9, which takes all.
inline const std::vector<int32_t> kScriptedMoney = {50, 250, 250, 320, 170, 240, 360, 560, 50, 100, 150, 200, 250, 300};

inline const std::vector<std::string> kScriptedEvents = {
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

}  // namespace tutorialtest
