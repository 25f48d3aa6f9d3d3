#pragma once
// A player who follows the tutorial: for the current step it does what the step's hint asks,
// through real input on the screen (the object the step lifted above the fade, the button that
// blinks, the cell it marks in battle), and reports what stopped it. A lifted object can only be
// clicked when it really lies above the fade: the input driver picks what a person would hit.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/RtsCamera.h"
#include "battle/CameraScrolling.h"
#include "battle/hexmap/HexMapManager.h"
#include "core/ConfirmWindow.h"
#include "core/Helper.h"
#include "core/SceneManager.h"
#include "core/WindowBase.h"
#include "engine/scene3d/Camera.h"
#include "engine/testing/InputDriver.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "lobby/GameModeWindow.h"
#include "profile/RewardWindow.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialOverlay.h"

namespace tutorialtest {

class TutorialPlayer {
public:
    TutorialPlayer(engine::testing::TestWorld& world, engine::testing::InputDriver& input) : tw(world), input(input) {}

    static TutorialManager* Manager() { return TutorialManager::Instance.Get(); }
    static const TutorialStep& Step() { return Manager() ? Manager()->CurStep() : TutorialStep::EmptyStep; }

    // The first object the step lifted (or drew above the fade), else null.
    static engine::GameObject* Lifted() {
        if (!Manager()) return nullptr;
        for (const auto& h : Manager()->Overlay().Highlights())
            if (h.mode != TutorialOverlay::Mode::Blink && h.target) return h.target.Get();
        return nullptr;
    }

    // Runs until a person could click the object (windows finish their show first).
    ::testing::AssertionResult ClickWhenReachable(engine::GameObject* go, int frames = 240) {
        if (!go) return ::testing::AssertionFailure() << "nothing to click for step " << Step().ToString();
        // A window takes clicks once it has finished showing (or hiding).
        tw.RunUntil([&] { return WindowsSettled() && static_cast<bool>(input.Locate(go)); }, frames);
        return input.Click(go);
    }

    // Does the current step's act and runs until the step has changed. False (with the reason)
    // when the act could not be done or the step stayed.
    ::testing::AssertionResult Act(int maxFrames = 600) {
        if (!Manager()) return ::testing::AssertionFailure() << "no tutorial runs";
        const int32_t index = Manager()->CurStepIndex();
        const TutorialStep step = Step();
        ::testing::AssertionResult done = act(step);
        if (!done) return done << " (step " << step.ToString() << ")";
        if (!tw.RunUntil([&] { return !Manager() || Manager()->CurStepIndex() != index; }, maxFrames))
            return ::testing::AssertionFailure() << "the step stayed after its act: " << step.ToString();
        return ::testing::AssertionSuccess();
    }

    // The reward window on top, if it is, is closed with its OK; true also when none is on top.
    ::testing::AssertionResult TakeShownReward() {
        RewardWindow* reward = RewardWindow::Instance.Get();
        if (!reward || TopWindow() != reward->GetGameObject()) return ::testing::AssertionSuccess();
        if (auto r = ClickWhenReachable(Helper::FindChild(TopWindow(), "OkBtn")); !r) return r;
        if (!tw.RunUntil([&] { return TopWindow() != reward->GetGameObject() && WindowsSettled(); }, 240))
            return ::testing::AssertionFailure() << "the reward window stayed after its OK";
        return ::testing::AssertionSuccess();
    }

    // Where a person taps to hit the cell: its centre seen through the battle camera.
    bool CellOnScreen(Point cell, glm::vec2* point) const {
        HexMapManager* map = HexMapManager::Instance.Get();
        CameraScrolling* scrolling = CameraScrolling::Instance.Get();
        RtsCamera* rig = scrolling ? scrolling->_rtsCamera.Get() : nullptr;
        auto* camera = rig ? rig->GetGameObject()->GetComponentInChildren<engine::scene3d::Camera>(true) : nullptr;
        if (!map || !camera) return false;
        const glm::vec3 s = camera->WorldToScreenPoint(map->GetPositionByCellIndex(cell));
        *point = {s.x, s.y};
        return s.z > 0.f;
    }

    // The buttons a person could click now (enabled, reachable through the fade and the windows)
    // that the step's hint lies over, its frame or its arrow: the hint must leave them in sight.
    std::vector<std::string> ButtonsUnderTheHint() const {
        std::vector<std::string> out;
        engine::GameObject* tip = Manager() ? Manager()->Overlay().Tooltip() : nullptr;
        engine::GameObject* frame = tip && tip->ActiveInHierarchy() ? Helper::FindChild(tip, "frame") : nullptr;
        auto* sprite = frame ? frame->GetComponent<engine::ui::Widget>() : nullptr;
        if (!sprite) return out;
        engine::ui::Rect hint = sprite->ScreenRect();
        for (const char* a : {"arrowLeft", "arrowRight", "arrowUp", "arrowDown"})
            if (engine::GameObject* arrow = Helper::FindChild(tip, a); arrow && arrow->ActiveInHierarchy())
                hint = hint.Union(arrow->GetComponent<engine::ui::Widget>()->ScreenRect());
        for (engine::GameObject* root : tw.GetWorld().Roots()) {
            for (engine::ui::Button* b : root->GetComponentsInChildren<engine::ui::Button>()) {
                auto* collider = b->GetGameObject()->GetComponent<engine::ui::Collider>();
                if (!collider || !input.Locate(b->GetGameObject())) continue;
                const engine::ui::Rect r = collider->ScreenRect();
                if (r.xMin < hint.xMax && hint.xMin < r.xMax && r.yMin < hint.yMax && hint.yMin < r.yMax)
                    out.push_back(engine::testing::InputDriver::PathOf(b->GetGameObject()));
            }
        }
        return out;
    }

    static bool WindowsSettled() {
        if (!SceneManager::Instance) return true;
        for (WindowBase* w : SceneManager::Instance->OpenWindows())
            if (w && w->ProcessState() != WindowProcessState::Shown) return false;
        return true;
    }

private:
    // Frames of half a second for a minute and a little more: the longest countdown of the
    // daily box that its step waits for.
    static constexpr double kWaitStep = 0.5;
    static constexpr int kDailyBoxFrames = 62 * 2;

    static engine::GameObject* TopWindow() {
        WindowBase* w = SceneManager::Instance ? SceneManager::Instance->LastOpenedWindow() : nullptr;
        return w ? w->GetGameObject() : nullptr;
    }

    ::testing::AssertionResult act(const TutorialStep& step) {
        using T = TutorialStepType;
        switch (step.Type) {
            case T::Welcome: {
                ConfirmWindow* dialog = ConfirmWindow::Instance.Get();
                return ClickWhenReachable(dialog ? Helper::FindChild(dialog->GetGameObject(), "OkBtn") : nullptr);
            }
            case T::TakeDaylyReward: {
                // The box may still count down: its button shows when it opens. The wait runs in
                // coarser frames (a person waits; nothing on the screen moves meanwhile).
                engine::GameObject* open = Helper::FindChild(Lifted(), "OpenBtn");
                const double step = tw.Step();
                tw.SetStep(kWaitStep);
                tw.RunUntil([&] { return open && open->ActiveInHierarchy(); }, kDailyBoxFrames);
                tw.SetStep(step);
                return ClickWhenReachable(open);
            }
            case T::WaitWindowClose:
                // The kit window's OK, lifted above the fade when the step has a hint.
                if (step.Window() == WindowType::Consumes)
                    return ClickWhenReachable(Lifted() ? Lifted() : Helper::FindChild(TopWindow(), "OkBtn"));
                // A reward shown over the window is taken first (its OK blinks), then the window closed.
                if (auto r = TakeShownReward(); !r) return r;
                return ClickWhenReachable(Helper::FindChild(TopWindow(), "CloseBtn"));
            case T::SelectBattleMode: {
                // The window may have chosen the mode itself as it opened.
                if (tw.RunUntil([&] { return Step().Type != T::SelectBattleMode; }, 10))
                    return ::testing::AssertionSuccess();
                return ClickWhenReachable(Helper::FindChild(Lifted(), "PvE_Chk"));
            }
            case T::ClickToTile: {
                glm::vec2 at;
                if (!CellOnScreen(step.As<tutorial::TileTap>()->cell, &at))
                    return ::testing::AssertionFailure() << "the marked cell is not on the screen";
                input.ClickAt(at);
                return ::testing::AssertionSuccess();
            }
            case T::WaitRoundStart: return ::testing::AssertionSuccess();
            case T::SelectConsume: {
                engine::GameObject* card = Lifted();
                if (card) input.ScrollIntoView(card);
                return ClickWhenReachable(card);
            }
            default: return ClickWhenReachable(Lifted());
        }
    }

    engine::testing::TestWorld& tw;
    engine::testing::InputDriver& input;
};

}  // namespace tutorialtest
