// The overlay in the lobby: a lifted object goes back exactly, a scene load never leaves one on
// the overlay, the hint's frame and arrows, the abort question's panels, dialogs opened over the
// fade, the reward window's blinking, the language lists, and what waits for the tutorial's end.
#include <gtest/gtest.h>

#include "core/GlobalSettings.h"
#include "engine/scene/Layers.h"
#include "engine/testing/LogCapture.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/PopupList.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Widget.h"
#include "lobby/ConsumesWindow.h"
#include "lobby/SpecialOfferWindow.h"
#include "profile/RewardWindow.h"
#include "tests/tutorial/TutorialFixture.h"
#include "tests/tutorial/TutorialPlayer.h"

using namespace tutorialtest;
using engine::GameObject;

namespace {

TutorialOverlay& Overlay() { return TutorialManager::Instance->Overlay(); }
bool Active(GameObject* go) { return go && go->ActiveSelf(); }

struct Placement {
    GameObject* parent;
    size_t sibling;
    glm::vec3 position, scale;
    std::vector<int> layers;
    std::vector<int> depths;
};
Placement PlacementOf(GameObject* go) {
    Placement p{go->GetTransform().Parent()->GetGameObject(), go->GetTransform().SiblingIndex(),
                go->GetTransform().LocalPosition(), go->GetTransform().LocalScale(), {}, {}};
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        p.layers.push_back(g->Layer());
        for (auto* c : g->GetTransform().Children()) stack.push_back(c->GetGameObject());
    }
    for (auto* panel : go->GetComponentsInChildren<engine::ui::Panel>(true)) p.depths.push_back(panel->Depth());
    return p;
}

TEST_F(TutorialWorld, LiftedObjectGoesBackExactlyAndDrawsAboveTheFade) {
    EnterLobbyWithProgress(110);
    ASSERT_EQ(CurrentId(), 120);
    // An object with a panel of its own, among siblings, in a scaled parent: lifted, it is drawn
    // above the fade; put back, every recorded value is as before.
    GameObject* daily = TutorialPlayer::Lifted();
    ASSERT_NE(daily, nullptr);
    EXPECT_TRUE(daily->GetTransform().IsChildOf(&Overlay().TutorialPanel()->GetTransform()));
    GameObject* box = Helper::FindInScene("Menu_shop");
    ASSERT_NE(box, nullptr);
    box->AddComponent<engine::ui::Panel>()->SetDepth(3);
    box->GetTransform().SetLocalScale({0.5f, 0.75f, 1.f});
    const Placement before = PlacementOf(box);
    Overlay().ShowHighlight(box, TutorialOverlay::Mode::Lift);
    EXPECT_TRUE(box->GetTransform().IsChildOf(&Overlay().TutorialPanel()->GetTransform()));
    EXPECT_GT(box->GetComponent<engine::ui::Panel>()->Depth(), TutorialOverlay::kFadeDepth);
    EXPECT_EQ(box->Layer(), engine::Layers::NameToLayer("Tooltip"));
    EXPECT_TRUE(player->Locate(box));  // not covered by the fade
    Overlay().HideHighlights();
    const Placement after = PlacementOf(box);
    EXPECT_EQ(after.parent, before.parent);
    EXPECT_EQ(after.sibling, before.sibling);
    EXPECT_EQ(after.position, before.position);
    EXPECT_EQ(after.scale, before.scale);
    EXPECT_EQ(after.layers, before.layers);
    EXPECT_EQ(after.depths, before.depths);
}

TEST_F(TutorialWorld, SceneLoadDuringAStepLeavesNothingOnTheOverlay) {
    EnterLobbyWithProgress(110);
    ASSERT_EQ(CurrentId(), 120);
    ASSERT_TRUE(LoadLevel("lobby"));
    ASSERT_TRUE(RunUntilLobbyReady());
    tw->RunFrames(5);
    // The new lobby's button is the one lifted, the old one went with its scene.
    int lifted = 0;
    for (auto* c : Overlay().TutorialPanel()->GetTransform().Children())
        if (c->GetGameObject()->Name() == "Menu_daily") ++lifted;
    EXPECT_EQ(lifted, 1);
    EXPECT_EQ(CurrentId(), 120);
    EXPECT_TRUE(player->Click(TutorialPlayer::Lifted()));
    EXPECT_TRUE(tw->RunUntil([] { return CurrentId() > 120; }, 240));
}

TEST_F(TutorialWorld, HintShowsOneArrowAtMostAndItsFrameHoldsTheText) {
    EnterLobbyWithProgress(110);
    GameObject* tip = Overlay().Tooltip();
    GameObject* anchor = TutorialPlayer::Lifted();
    for (int mode = 0; mode <= 4; ++mode) {
        Overlay().SetTipText("Two lines\nof hint", anchor, {10, 20}, mode);
        int shown = 0;
        for (const char* a : {"arrowLeft", "arrowRight", "arrowUp", "arrowDown"})
            shown += Active(Helper::FindChild(tip, a)) ? 1 : 0;
        EXPECT_EQ(shown, mode == 0 ? 0 : 1) << "mode " << mode;
    }
    auto* label = Helper::FindChild(tip, "text")->GetComponent<engine::ui::Label>();
    auto* frame = Helper::FindChild(tip, "frame")->GetComponent<engine::ui::Sprite>();
    const glm::vec2 text = label->PrintedSize();
    ASSERT_GT(text.x, 0.f);
    // The frame is wider and taller than the text by its margins, and centred on it.
    EXPECT_EQ(frame->Width(), static_cast<int>(std::round(text.x + 120)));
    EXPECT_EQ(frame->Height(), static_cast<int>(std::round(text.y + 100)));
    EXPECT_NEAR(frame->GetTransform().LocalPosition().x, text.x / 2 + 8, 0.01f);
    // The hint sits at the anchor, moved by the offset.
    const glm::vec3 a = tip->GetTransform().Parent()->InverseTransformPoint(anchor->GetTransform().Position());
    EXPECT_NEAR(tip->GetTransform().LocalPosition().x, a.x + 10, 0.01f);
    EXPECT_NEAR(tip->GetTransform().LocalPosition().y, a.y + 20, 0.01f);
}

TEST_F(TutorialWorld, HintWithoutAnchorIsCentredWithAWarning) {
    EnterLobbyWithProgress(110);
    engine::testing::LogCapture log;
    Overlay().SetTipText("Somewhere", nullptr, {300, 300}, 1);
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "no anchor"));
    GameObject* tip = Overlay().Tooltip();
    EXPECT_TRUE(Active(tip));
    EXPECT_LT(std::abs(tip->GetTransform().LocalPosition().y), 1.f);
}

// The panels shown before the abort question, compared after it was answered No.
struct Panels {
    bool exit, fade, panel, language;
    static Panels Now() {
        return {Active(Overlay().ExitPanel()), Active(Overlay().FadePanel()), Active(Overlay().TutorialPanel()),
                Active(Overlay().LanguagePanel())};
    }
    bool operator==(const Panels&) const = default;
};

TEST_F(TutorialWorld, AbortQuestionHidesThePanelsAndNoPutsBackExactlyThoseShown) {
    EnterLobbyWithProgress(110);
    TutorialPlayer tutor(*tw, *player);
    auto askAndRefuse = [&](bool byButton) {
        const Panels before = Panels::Now();
        if (byButton) ASSERT_TRUE(player->Click(Helper::FindChild(Overlay().ExitPanel(), "ExitTutorialBtn")));
        else Manager()->AbortTutorial();
        ASSERT_NE(DialogButton("CancelBtn"), nullptr);
        EXPECT_EQ(Panels::Now(), (Panels{false, false, false, false}));
        ASSERT_TRUE(ClickDialog("CancelBtn"));
        ASSERT_TRUE(tw->RunUntil([] { return !SceneManager::Instance->IsWindowOpen(WindowType::Confirm); }, 120));
        EXPECT_EQ(Panels::Now(), before);
        EXPECT_TRUE(TutorialManager::IsTutorial());
    };
    // Every panel shows on the daily button's step; the exit button asks.
    ASSERT_EQ(Panels::Now(), (Panels{true, true, true, true}));
    askAndRefuse(true);
    // On the missions window's step only the language panel shows, once the box's reward is taken.
    ASSERT_TRUE(tutor.Act());
    while (CurrentId() == 130) ASSERT_TRUE(tutor.Act());
    ASSERT_EQ(CurrentId(), 150);
    ASSERT_TRUE(tutor.TakeShownReward());
    ASSERT_EQ(Panels::Now(), (Panels{false, false, false, true}));
    askAndRefuse(false);
}

TEST_F(TutorialWorld, DialogOpenedOverTheFadeCanBeAnswered) {
    EnterLobbyWithProgress(110);
    ASSERT_TRUE(Active(Overlay().FadePanel()));
    bool answered = false;
    ConfirmWindow::ShowConfirmWindowKey(ConfirmBtnType::Ok, "GameTitle", "Tutorial_Title",
                                        [&](const WindowInfoRef&) { answered = true; });
    ASSERT_TRUE(ClickDialog("OkBtn"));
    ASSERT_TRUE(tw->RunUntil([&] { return answered; }, 120));
    // The step's panels are back once the dialog has gone.
    EXPECT_TRUE(Active(Overlay().FadePanel()));
    EXPECT_TRUE(Active(Overlay().TutorialPanel()));
    EXPECT_EQ(CurrentId(), 120);
}

TEST_F(TutorialWorld, RewardWindowOkBlinksWhileItIsOpenAndGetsItsLookBack) {
    EnterLobbyWithProgress(110);
    const std::vector<engine::peer::Row> reward = {{engine::peer::Value::Int32(1), engine::peer::Value::Int32(500)}};
    PacketsReceiver::OnCombatMissionReward(1, &reward);
    ASSERT_TRUE(tw->RunUntil([] { return RewardWindow::Instance && RewardWindow::Instance->IsShown(); }, 300));
    GameObject* ok = Helper::FindChild(RewardWindow::Instance->GetGameObject(), "OkBtn");
    auto* face = Helper::FindChild(ok, "sprite")->GetComponent<engine::ui::Sprite>();
    ASSERT_NE(ok->GetComponent<TutorialBlink>(), nullptr);
    EXPECT_EQ(face->Atlas(), TutorialBlink::kAtlas);
    EXPECT_FALSE(Active(Overlay().LanguagePanel()));
    ASSERT_TRUE(tw->RunUntil([] { return TutorialPlayer::WindowsSettled(); }, 120));
    ASSERT_TRUE(player->Click(ok));
    ASSERT_TRUE(tw->RunUntil([] { return !SceneManager::Instance->IsWindowOpen(WindowType::Reward); }, 240));
    tw->RunFrames(1);
    EXPECT_EQ(ok->GetComponent<TutorialBlink>(), nullptr);
    EXPECT_EQ(face->Atlas(), "Frame");
    EXPECT_EQ(face->SpriteName(), "Button");
}

TEST_F(TutorialWorld, SpecialOfferWaitsForTheTutorialsEnd) {
    // A step with no window open: the queue would show the offer over the step's hint.
    EnterLobbyWithProgress(110);
    ASSERT_EQ(CurrentId(), 120);
    ASSERT_FALSE(SceneManager::Instance->IsOpenWindow());
    ASSERT_NE(SpecialOfferWindow::Create(), nullptr);
    SpecialOfferWindow::Instance->Show(0);
    tw->RunFrames(60);
    EXPECT_FALSE(SceneManager::Instance->IsOpenWindow());
    // Once the tutorial is over the offer comes, after the tutorial's reward (of a higher priority).
    Manager()->FinishTutorial();
    ASSERT_TRUE(tw->RunUntil([] { return RewardWindow::Instance && RewardWindow::Instance->IsShown(); }, 600));
    ASSERT_TRUE(tw->RunUntil([] { return TutorialPlayer::WindowsSettled(); }, 120));
    ASSERT_TRUE(player->Click(Helper::FindChild(RewardWindow::Instance->GetGameObject(), "OkBtn")));
    EXPECT_TRUE(tw->RunUntil([] { return SceneManager::Instance->IsWindowOpen(WindowType::SpecialOffer); }, 600));
}

// A language outside the list's games languages is refused; the language stays.
TEST_F(TutorialWorld, LanguageOutsideTheListIsRefused) {
    EnterLobbyWithProgress(110);
    auto* list = Helper::FindChild(Overlay().LanguagePanel(), "LanguageList")->GetComponent<engine::ui::PopupList>();
    const std::string before = engine::ui::Localization::Language();
    engine::testing::LogCapture log;
    list->AddItem("SettingsWindow_Language_Unknown");
    list->SetValue("SettingsWindow_Language_Unknown");
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "not a game language"));
    EXPECT_EQ(engine::ui::Localization::Language(), before);
    EXPECT_EQ(CurrentId(), 120);
}

TEST_F(TutorialWorld, LanguageChosenOnTheWelcomeBringsItBackWithoutDeclining) {
    EnterLobbyWithProgress(0);
    ASSERT_NE(DialogButton("OkBtn"), nullptr);
    GameObject* list = Helper::FindChild(ConfirmWindow::Instance->GetGameObject(), "LanguageList");
    ASSERT_TRUE(player->Click(list));
    auto* popup = list->GetComponent<engine::ui::PopupList>();
    ASSERT_TRUE(popup->IsOpen());
    GameObject* russian = nullptr;
    for (auto* c : popup->ListObject()->GetTransform().Children()) {
        auto* label = c->GetGameObject()->GetComponentInChildren<engine::ui::Label>();
        if (label && label->Text() == engine::ui::Localization::Get("SettingsWindow_Language_Russian"))
            russian = c->GetGameObject();
    }
    ASSERT_NE(russian, nullptr);
    ASSERT_TRUE(player->Click(russian));
    ASSERT_TRUE(tw->RunUntil([] { return engine::ui::Localization::Language() == "Russian"; }, 60));
    ASSERT_TRUE(RunUntilLobbyReady());
    ASSERT_NE(DialogButton("OkBtn"), nullptr);
    EXPECT_EQ(CurrentId(), 101);
    EXPECT_EQ(server.sent, (std::vector<int32_t>{100}));
    EXPECT_EQ(GlobalSettings::GetString("GameLanguage", ""), "Russian");
}

TEST_F(TutorialWorld, SelectionThatLeavesTheConsumableOutDoesNotFinishTheStep) {
    EnterLobbyWithProgress(160);
    TutorialPlayer tutor(*tw, *player);
    ASSERT_TRUE(tutor.Act());  // the kit slot opens the kit window
    ASSERT_EQ(CurrentId(), 190);
    const int32_t wanted = TutorialPlayer::Step().As<tutorial::ConsumeChoice>()->consume.value;
    ClientEvents::kitConsumeSelected.Emit(wanted, false);     // taken out again
    ClientEvents::kitConsumeSelected.Emit(wanted + 1, true);  // another one
    EXPECT_EQ(CurrentId(), 190);
    ASSERT_TRUE(tutor.Act());
    EXPECT_EQ(CurrentId(), 200);
}

// The kit window used before the tutorial reaches its steps: opened without a tutorial (the list
// it loads is kept), closed, and the lobby entered again with a progress just before the kit.
class KitBeforeTutorial : public TutorialWorld {
protected:
    void OpenKitWithoutTutorial() {
        EnterLobbyWithProgress(-1);
        ASSERT_TRUE(player->Click(Helper::FindInScene("ConsumeItem_0")));
        ASSERT_TRUE(tw->RunUntil([] { return ConsumesWindow::Instance && ConsumesWindow::Instance->IsShown() &&
                                             ConsumesWindow::ShopConsumesInfo().has_value(); }, 300));
        ASSERT_TRUE(tw->RunUntil([] { return TutorialPlayer::WindowsSettled(); }, 120));
    }
    void CloseKitAndReachTheKitSteps() {
        ASSERT_TRUE(player->Click(Helper::FindChild(ConsumesWindow::Instance->GetGameObject(), "CloseBtn")));
        ASSERT_TRUE(tw->RunUntil([] { return !SceneManager::Instance->IsOpenWindow(); }, 240));
        server.progress = 160;
        server.deliverProgress = true;
        ASSERT_TRUE(LoadLevel("lobby"));
        ASSERT_TRUE(RunUntilLobbyReady());
        ASSERT_TRUE(tw->RunUntil([] { return CurrentId() == 180; }, 120));
    }
};

TEST_F(KitBeforeTutorial, KitStepFinishesAlsoWhenTheShopListIsKept) {
    ASSERT_NO_FATAL_FAILURE(OpenKitWithoutTutorial());
    ASSERT_NO_FATAL_FAILURE(CloseKitAndReachTheKitSteps());
    TutorialPlayer tutor(*tw, *player);
    ASSERT_TRUE(tutor.Act());
    EXPECT_EQ(CurrentId(), 190);
}

TEST_F(KitBeforeTutorial, KitCardIsBroughtIntoViewWhereverThePlayerLeftTheList) {
    // The player scrolls the list to its end before the tutorial's kit steps.
    ASSERT_NO_FATAL_FAILURE(OpenKitWithoutTutorial());
    GameObject* grid = tw->FindAny("UIRoot2D/Consumes_Camera/ConsumesListGrid");
    ASSERT_NE(grid, nullptr);
    GameObject* first = tw->FindAny("UIRoot2D/Consumes_Camera/ConsumesListGrid/ShopConsumeItem_1");
    ASSERT_TRUE(player->Locate(first));
    ASSERT_TRUE(player->ScrollIntoView(grid->GetTransform().Children().back()->GetGameObject()));
    ASSERT_FALSE(player->Locate(first)) << "the list is scrolled away from its first card";
    ASSERT_NO_FATAL_FAILURE(CloseKitAndReachTheKitSteps());
    TutorialPlayer tutor(*tw, *player);
    ASSERT_TRUE(tutor.Act());
    ASSERT_EQ(CurrentId(), 190);
    // The first card is under the hint's arrow, where the player clicks it without scrolling.
    tw->RunUntil([] { return TutorialPlayer::WindowsSettled(); }, 120);
    EXPECT_TRUE(player->Locate(TutorialPlayer::Lifted()));
    ASSERT_TRUE(tutor.Act());
    EXPECT_EQ(CurrentId(), 200);
}

}  // namespace

namespace {

// What an object draws and takes clicks on, its children's included, on the screen (y up).
engine::ui::Rect DrawnRect(GameObject* go) {
    engine::ui::Rect r;
    auto add = [&r](const engine::ui::Rect& more) {
        if (!more.Empty()) r = r.Empty() ? more : r.Union(more);
    };
    for (auto* w : go->GetComponentsInChildren<engine::ui::Widget>(false)) add(w->ScreenRect());
    if (auto* c = go->GetComponent<engine::ui::Collider>()) add(c->ScreenRect());
    return r;
}

TEST_F(TutorialWorld, HintStaysOnTheScreenAndOffWhatItPointsAt) {
    EnterLobbyWithProgress(110);
    GameObject* tip = Overlay().Tooltip();
    GameObject* play = Helper::FindInScene("PlayBtn");
    GameObject* daily = Helper::FindInScene("Menu_daily");
    ASSERT_NE(play, nullptr);
    ASSERT_NE(daily, nullptr);
    const struct {
        const char* text;
        GameObject* at;
        glm::vec2 offset;
        int arrow;
    } cases[] = {
        // Written for a short text beside a button at the right edge: a longer one ran past it.
        {"Orders given. End the round, then watch the replay of what everybody did.", play, {-360, 146}, 0},
        {"Beside it, over it", play, {-60, 0}, 0},
        {"Pointing left at it", daily, {10, 0}, 1},
        {"Pointing right at it", daily, {-100, 0}, 2},
        {"Pointing up at it", daily, {-60, 10}, 3},
        {"Pointing down at it", play, {-60, -10}, 4},
        {"Far off the left and the bottom", daily, {-900, -900}, 1},
    };
    const engine::ui::Rect screen{0.f, 0.f, 1280.f, 720.f};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Overlay().SetTipText(c.text, c.at, c.offset, c.arrow, c.at);
        tw->RunFrames(1);
        engine::ui::Rect r = Helper::FindChild(tip, "frame")->GetComponent<engine::ui::Sprite>()->ScreenRect();
        for (const char* a : {"arrowLeft", "arrowRight", "arrowUp", "arrowDown"})
            if (GameObject* arrow = Helper::FindChild(tip, a); Active(arrow)) r = r.Union(DrawnRect(arrow));
        EXPECT_TRUE(screen.Contains({r.xMin, r.yMin}) && screen.Contains({r.xMax, r.yMax}))
            << r.xMin << ".." << r.xMax << " x " << r.yMin << ".." << r.yMax;
        const engine::ui::Rect target = DrawnRect(c.at);
        EXPECT_FALSE(r.xMin < target.xMax && target.xMin < r.xMax && r.yMin < target.yMax && target.yMin < r.yMax)
            << "the hint covers what it points at";
    }
}

}  // namespace
