#pragma once
// A player who follows the tutorial through its battle: on a tap step it taps the marked cell where
// the battle camera shows it, on the other battle steps it clicks what the step lifted above the
// fade (the end-turn button, the add-ammunition button, the ammunition toggle, a consumable slot,
// a shop item) and on the results step it closes the results window, all through the input
// driver. Lobby steps are left to the lobby's tutorial player.
#include <string>

#include <gtest/gtest.h>

#include "battle/Battlefield.h"
#include "core/ConfirmWindow.h"  // the lobby player's welcome act needs it
#include "core/Helper.h"
#include "core/SceneManager.h"
#include "profile/CombatResultWindow.h"
#include "tests/tutorial/TutorialPlayer.h"

namespace tutorialtest {

class TutorialBattlePlayer {
public:
    TutorialBattlePlayer(engine::testing::TestWorld& world, engine::testing::InputDriver& input)
        : tw(world), input(input), lobby(world, input) {}

    static const TutorialStep& Step() { return TutorialPlayer::Step(); }
    static bool InBattleStep() { return TutorialPlayer::Manager() && Step().SceneName == tutorial::COMBAT_SCENE; }

    // Does the current step's act, then runs until the step has changed (or the tutorial ended).
    ::testing::AssertionResult Act(int maxFrames = 1200) {
        TutorialManager* manager = TutorialPlayer::Manager();
        if (!manager) return ::testing::AssertionFailure() << "no tutorial runs";
        const TutorialStep step = Step();
        noteButtonsUnderTheHint();
        if (!InBattleStep()) return lobby.Act(maxFrames);
        const int32_t index = manager->CurStepIndex();
        ::testing::AssertionResult done = act(step);
        if (!done) return done << " (step " << step.ToString() << ")";
        auto moved = [&] { return !TutorialPlayer::Manager() || TutorialPlayer::Manager()->CurStepIndex() != index; };
        if (!tw.RunUntil(moved, maxFrames))
            return ::testing::AssertionFailure() << "the step stayed after its act: " << step.ToString();
        return ::testing::AssertionSuccess();
    }

    // Each step whose hint lay over a button a person could click, with those buttons, as
    // "step id: path, path"; looked at as the windows have settled before each act.
    std::vector<std::string> hintsOverButtons;

    // Acts until the current step's id reaches the given one (or the tutorial ends).
    ::testing::AssertionResult PlayUntil(int32_t id, int guard = 200) {
        while (TutorialPlayer::Manager() && TutorialPlayer::Manager()->CurStepId() < id && guard-- > 0) {
            ::testing::AssertionResult r = Act();
            if (!r) return r;
        }
        if (guard < 0) return ::testing::AssertionFailure() << "no end in sight at " << Step().ToString();
        return ::testing::AssertionSuccess();
    }

    // The cell's centre on screen, once the battle takes orders and the camera shows the cell.
    ::testing::AssertionResult TapCell(Point cell) {
        glm::vec2 at;
        const bool seen = tw.RunUntil(
            [&] {
                Battlefield* b = Battlefield::Instance.Get();
                return b && b->IsRoundStart() && TutorialPlayer::WindowsSettled() && lobby.CellOnScreen(cell, &at) &&
                       at.x > 0 && at.y > 0 && at.x < Width() && at.y < Height();
            },
            600);
        if (!seen) return ::testing::AssertionFailure() << "the cell " << cell.ToString() << " is not on the screen";
        // The camera's last glide to the cell settles before the tap.
        tw.RunFrames(20);
        lobby.CellOnScreen(cell, &at);
        input.ClickAt(at);
        return ::testing::AssertionSuccess();
    }

private:
    float Width() const { return static_cast<float>(tw.Backend().Width()); }
    float Height() const { return static_cast<float>(tw.Backend().Height()); }

    void noteButtonsUnderTheHint() {
        tw.RunUntil([] { return TutorialPlayer::WindowsSettled(); }, 240);
        const std::vector<std::string> under = lobby.ButtonsUnderTheHint();
        if (under.empty()) return;
        std::string line = std::to_string(Step().Id) + ":";
        for (const std::string& path : under) line += " " + path;
        hintsOverButtons.push_back(line);
    }

    ::testing::AssertionResult act(const TutorialStep& step) {
        using T = TutorialStepType;
        switch (step.Type) {
            case T::ClickToTile: return TapCell(step.As<tutorial::TileTap>()->cell);
            // The battle finishes these itself: the round's start shown, the results filled in.
            case T::WaitRoundStart:
            case T::WindowContentLoadComplete:
            case T::RestorePoint: return ::testing::AssertionSuccess();
            case T::WaitWindowClose: {
                CombatResultWindow* results = CombatResultWindow::Instance.Get();
                return lobby.ClickWhenReachable(results ? Helper::FindChild(results->GetGameObject(), "CloseBtn") : nullptr);
            }
            case T::StartBattleBtn:
            case T::BuyBullet:
            case T::SelectBullet:
            case T::UseConsume:
            case T::BuyShopItem: {
                engine::GameObject* target = TutorialPlayer::Lifted();
                tw.RunUntil([] { Battlefield* b = Battlefield::Instance.Get(); return b && b->IsRoundStart(); }, 600);
                return lobby.ClickWhenReachable(target, 600);
            }
            default: return ::testing::AssertionFailure() << "no battle act for this step";
        }
    }

    engine::testing::TestWorld& tw;
    engine::testing::InputDriver& input;
    TutorialPlayer lobby;
};

}  // namespace tutorialtest
