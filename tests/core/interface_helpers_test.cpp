// The interface helpers on toolkit widgets: colour themes, the enable/disable tween, tween
// cycles, tooltips and list line heights. Clocks are the test world's fixed step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/Helper.h"
#include "core/TextThemeController.h"
#include "core/TooltipController.h"
#include "core/TweenEnableDisable.h"
#include "core/TweenerController.h"
#include "core/WidgetInfo.h"
#include "engine/content/Resources.h"
#include "engine/scene/Time.h"
#include "engine/testing/LogCapture.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Tooltip.h"
#include "tests/engine/ui/UiScene.h"

using engine::GameObject;
using engine::testing::LogCapture;
using engine::ui::Label;

namespace {

// Turns eight-bit channels into floats by dividing by 255. The tests compare with exact equality,
// so the theme table has to arrive at the same quotients.
glm::vec4 Rgba(int r, int g, int b, int a = 255) { return glm::vec4(r, g, b, a) / 255.0f; }

// A tween that only records when it is played; the toolkit's own timing runs it.
class ProbeTween final : public engine::ui::Tween {
public:
    struct PlayRecord {
        double time;
        bool forward;
    };
    std::vector<PlayRecord> plays;
    // Notes the time and direction, then hands over to the base class, so that durations and
    // finish handling run as for other tweens.
    void Play(bool forward) override {
        plays.push_back({engine::Time::RealTime(), forward});
        Tween::Play(forward);
    }

protected:
    void OnUpdate(float, bool) override {}
};

// A component whose enabled flag the enable/disable tween switches.
class Switched final : public engine::Component {};

}  // namespace

// ---------------------------------------------------------------- colour themes

TEST(TextColorThemes, HexStringsAreRgbWithoutAlphaAndCachedPerTheme) {
    // Red, green and blue take two digits each. DisableButton has an alpha of 127, yet its string
    // still has six digits, and Custom reads as white.
    struct Case {
        TextColorTheme theme;
        const char* hex;
    } cases[] = {
        {TextColorTheme::RedText, "D20000"},      {TextColorTheme::WindowTitle, "FFD59B"},
        {TextColorTheme::DisableButton, "7F7F7F"}, {TextColorTheme::BrownText, "3C1F01"},
        {TextColorTheme::Hyperlink, "2B58FF"},    {TextColorTheme::Custom, "FFFFFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextThemeController::GetColorThemeHexStr(c.theme), c.hex) << TextThemeController::ThemeName(c.theme);
    }
    const std::string& first = TextThemeController::GetColorThemeHexStr(TextColorTheme::RedText);
    // Comparing addresses shows that the second call returns the stored string rather than
    // building another.
    EXPECT_EQ(&first, &TextThemeController::GetColorThemeHexStr(TextColorTheme::RedText));
}

TEST(TextColorThemes, TableHoldsTheEightBitColoursAndOnlyDisableButtonIsTranslucent) {
    EXPECT_EQ(TextThemeController::GetColorTheme(TextColorTheme::EnableButton), Rgba(253, 229, 157));
    EXPECT_EQ(TextThemeController::GetColorTheme(TextColorTheme::DisableButton), Rgba(127, 127, 127, 127));
    EXPECT_EQ(TextThemeController::GetColorTheme(TextColorTheme::DimGreen), Rgba(101, 152, 60));
    for (int i = 0; i < TextColorThemeCount; ++i) {
        auto theme = static_cast<TextColorTheme>(i);
        float alpha = TextThemeController::GetColorTheme(theme).a;
        // Compares two truth values, so it fails both when DisableButton is opaque and when
        // another theme is not.
        EXPECT_EQ(alpha == 1.0f, theme != TextColorTheme::DisableButton) << TextThemeController::ThemeName(theme);
    }
}

TEST(TextColorThemes, FindColorThemeSkipsCustomAndGivesCustomForUnknownColours) {
    // Custom is white as well. The search passes over it, so white is reported as White.
    EXPECT_EQ(TextThemeController::FindColorTheme(glm::vec4(1.0f)), TextColorTheme::White);
    EXPECT_EQ(TextThemeController::FindColorTheme(Rgba(1, 2, 3)), TextColorTheme::Custom);
    EXPECT_EQ(TextThemeController::FindColorTheme(Rgba(210, 0, 0, 128)), TextColorTheme::Custom);  // alpha counts
    // Every named colour is found as itself (no two named entries share a colour).
    for (int i = 1; i < TextColorThemeCount; ++i) {
        // The loop begins at 1 to leave out Custom, whose colour would be found as White.
        auto theme = static_cast<TextColorTheme>(i);
        EXPECT_EQ(TextThemeController::FindColorTheme(TextThemeController::GetColorTheme(theme)), theme)
            << TextThemeController::ThemeName(theme);
    }
}

TEST(TextColorThemes, AValueOutsideTheEnumerationIsAnErrorNotACrash) {
    engine::log::SetEchoToStderr(false);
    LogCapture log;
    // One value below the range, the first one past its end and one far beyond it. The answers are
    // white, an empty hex string and the number as the name.
    for (int v : {-1, TextColorThemeCount, 1000}) {
        auto theme = static_cast<TextColorTheme>(v);
        EXPECT_EQ(TextThemeController::GetColorTheme(theme), glm::vec4(1.0f));
        EXPECT_EQ(TextThemeController::GetColorThemeHexStr(theme), "");
        EXPECT_EQ(TextThemeController::ThemeName(theme), std::to_string(v));
    }
    // Three values with two errors each, over the three lookups made for every value.
    EXPECT_EQ(log.Count(engine::log::Level::Error), 6u);
}

class ThemedLabel : public ::testing::Test {
protected:
    uitest::UiScene ui;
    Label* label = nullptr;
    TextThemeController* theme = nullptr;
    glm::vec4 own{0.2f, 0.4f, 0.6f, 1.0f};

    // The label's own colour is set again after the theme, so a themed colour seen after the frame
    // can only have been applied by the controller's start.
    void Make(TextColorTheme initial) {
        label = ui.Widget<Label>("Caption", {}, {200, 40});
        label->SetColor(own);
        theme = label->GetGameObject()->AddComponent<TextThemeController>();
        theme->SetTextColorTheme(initial);
        label->SetColor(own);  // content sets the theme before anything runs
        ui.tw.RunFrames(1);
    }
    glm::vec4 Of(TextColorTheme t) const { return TextThemeController::GetColorTheme(t); }
};

TEST_F(ThemedLabel, StartAppliesTheThemeAndCustomLeavesTheLabelAlone) {
    Make(TextColorTheme::Gold);
    EXPECT_EQ(label->Color(), Of(TextColorTheme::Gold));
    theme->SetTextColorTheme(TextColorTheme::Custom);
    EXPECT_EQ(label->Color(), Of(TextColorTheme::Gold));  // no theme: the label keeps what it has

    // Without a label there is nothing to colour, and nothing is reported.
    LogCapture log;
    // The object has no label, and the controller must pass over that silently both when its theme
    // is set and when it starts.
    auto* bare = ui.Object("Bare")->AddComponent<TextThemeController>();
    bare->SetTextColorTheme(TextColorTheme::RedText);
    ui.tw.RunFrames(1);
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST_F(ThemedLabel, SettingTheCurrentThemeDoesNotRecolour) {
    Make(TextColorTheme::RedText);
    // Recolours the label behind the controller's back. Setting the theme it already has must
    // return early and leave this colour, while a different theme is applied.
    label->SetColor(own);
    theme->SetTextColorTheme(TextColorTheme::RedText);
    EXPECT_EQ(label->Color(), own);
    theme->SetTextColorTheme(TextColorTheme::EnableButton);
    EXPECT_EQ(label->Color(), Of(TextColorTheme::EnableButton));
}

// While the label is greyed, a new theme is only remembered. Enabling then applies the theme in
// force at that moment, RedText, not the one the label had when it was greyed, and clears the
// saved colour.
TEST_F(ThemedLabel, ADisabledLabelKeepsTheDisabledColourUntilEnabledThenTakesTheNewTheme) {
    Make(TextColorTheme::EnableButton);
    Helper::SetEnabledLbl(label->GetGameObject(), false);
    EXPECT_EQ(label->Color(), Of(TextColorTheme::DisableButton));
    theme->SetTextColorTheme(TextColorTheme::RedText);
    EXPECT_EQ(label->Color(), Of(TextColorTheme::DisableButton));
    Helper::SetEnabledLbl(label->GetGameObject(), true);
    EXPECT_EQ(label->Color(), Of(TextColorTheme::RedText));
    EXPECT_EQ(label->SavedColor(), glm::vec4(0.0f));
}

TEST(TextThemeControllerContent, ReadsTheThemeByNameOrNumber) {
    engine::log::SetEchoToStderr(false);
    auto dir = std::filesystem::path(::testing::TempDir()) / "theme_content";
    std::filesystem::create_directories(dir / "templates");
    // One child names its theme and the other gives its number; 11 is the value of RedText, as the
    // last check confirms.
    std::ofstream(dir / "templates" / "Themed.json") << R"({"name": "Themed", "children": [
        {"name": "ByName", "components": [{"type": "UILabel"},
            {"type": "TextThemeController", "fields": {"textColorTheme": "Hyperlink"}}]},
        {"name": "ByNumber", "components": [{"type": "UILabel"},
            {"type": "TextThemeController", "fields": {"textColorTheme": 11}}]}]})";
    engine::testing::TestWorld tw(dir);
    LogCapture log;
    GameObject* root = engine::Instantiate("Themed");
    ASSERT_NE(root, nullptr);
    // The controllers colour their labels when they start, which takes a frame after the template
    // is instantiated.
    tw.RunFrames(1);
    EXPECT_EQ(log.Entries().size(), 0u);
    auto colorOf = [&](const char* name) { return Helper::FindChild(root, name)->GetComponent<Label>()->Color(); };
    EXPECT_EQ(colorOf("ByName"), TextThemeController::GetColorTheme(TextColorTheme::Hyperlink));
    EXPECT_EQ(colorOf("ByNumber"), TextThemeController::GetColorTheme(TextColorTheme::RedText));
}

// ---------------------------------------------------------------- enable/disable tween

class EnableDisableTween : public ::testing::Test {
protected:
    void SetUp() override { engine::log::SetEchoToStderr(false); }
    engine::testing::TestWorld tw;
    int finished = 0;

    // Builds a tween with its fields filled in before it wakes. A null target leaves the reference
    // empty, and each finish raises the shared counter.
    TweenEnableDisable* Make(Switched* target, bool from, bool to, float duration) {
        GameObject* go = tw.GetWorld().CreateGameObject("Blink");
        go->SetActive(false);  // fields first, then Awake, as content does
        auto* t = go->AddComponent<TweenEnableDisable>();
        if (target) t->target = engine::Ptr<engine::Component>(target);
        t->from = from;
        t->to = to;
        t->duration = duration;
        t->Finished.Connect([this] { ++finished; });
        go->SetActive(true);
        return t;
    }
};

// The duration does not delay the switch; it only times the finish. Playing forward sets the
// target to the "to" value at once, playing in reverse sets it to "from", and the finish is
// reported once for each play.
TEST_F(EnableDisableTween, SwitchesTheTargetAtOnceAndFinishesOnceAfterItsDuration) {
    auto* target = tw.GetWorld().CreateGameObject("Target")->AddComponent<Switched>();
    TweenEnableDisable* t = Make(target, true, false, 0.5f);
    // No play has begun yet: waking the tween already gives the target its "from" state.
    EXPECT_TRUE(target->Enabled());  // from
    tw.RunFrames(1);

    t->PlayForward();
    EXPECT_FALSE(target->Enabled());
    EXPECT_EQ(t->GetDirection(), engine::ui::Tween::Direction::Forward);
    tw.RunFor(0.25);
    EXPECT_EQ(finished, 0);
    // 0.25 s and 0.35 s add up to 0.6 s, past the duration of 0.5 s, so the finish has been
    // reported by now. The further second below shows that it is not repeated.
    tw.RunFor(0.35);
    EXPECT_EQ(finished, 1);
    tw.RunFor(1.0);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(t->FinishDue());

    t->PlayReverse();
    EXPECT_TRUE(target->Enabled());
    EXPECT_EQ(t->GetDirection(), engine::ui::Tween::Direction::Reverse);
    ASSERT_TRUE(tw.RunUntil([&] { return finished == 2; }, 120));
}

TEST_F(EnableDisableTween, NeverPlayedRunsNoFinishListeners) {
    auto* target = tw.GetWorld().CreateGameObject("Target")->AddComponent<Switched>();
    Make(target, false, true, 0.1f);
    EXPECT_FALSE(target->Enabled());
    // Twenty times the duration, and still no finish, because only a play starts the countdown.
    tw.RunFor(2.0);
    EXPECT_EQ(finished, 0);
}

TEST_F(EnableDisableTween, WithoutATargetItWarnsAndPlayingOnlyArmsTheFinish) {
    // Created before the tween, because the warning is logged while the tween wakes inside Make.
    LogCapture log;
    TweenEnableDisable* t = Make(nullptr, true, false, 0.1f);
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "TweenEnableDisable.Awake target == null"));
    t->PlayForward();
    ASSERT_TRUE(tw.RunUntil([&] { return finished == 1; }, 60));
}

TEST(EnableDisableTweenContent, FindsItsTargetByPathAndType) {
    engine::log::SetEchoToStderr(false);
    auto dir = std::filesystem::path(::testing::TempDir()) / "tween_content";
    std::filesystem::create_directories(dir / "templates");
    // The target is given as a child's path plus a component type. The child carries two
    // components, so the path alone would not settle which one to switch.
    std::ofstream(dir / "templates" / "Blinker.json") << R"({"name": "Blinker",
        "components": [{"type": "TweenEnableDisable", "fields": {"target": "Glow", "targetType": "UISprite",
                        "from": false, "to": true, "duration": 0.2, "direction": "Reverse"}}],
        "children": [{"name": "Glow", "components": [{"type": "UIWidget"}, {"type": "UISprite"}]}]})";
    engine::testing::TestWorld tw(dir);
    LogCapture log;
    GameObject* root = engine::Instantiate("Blinker");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(log.Entries().size(), 0u);
    auto* tween = root->GetComponent<TweenEnableDisable>();
    auto* sprite = Helper::FindChild(root, "Glow")->GetComponent<engine::ui::Sprite>();
    EXPECT_EQ(tween->target.Get(), sprite);
    EXPECT_EQ(tween->GetDirection(), engine::ui::Tween::Direction::Reverse);
    EXPECT_FALSE(sprite->Enabled());
    // The widget sits on the same object as the sprite. It stays enabled because only the
    // component of the named type is switched.
    EXPECT_TRUE(Helper::FindChild(root, "Glow")->GetComponent<engine::ui::Widget>()->Enabled());
}

// ---------------------------------------------------------------- tween cycles

class TweenCycles : public ::testing::Test {
protected:
    void SetUp() override { engine::log::SetEchoToStderr(false); }
    engine::testing::TestWorld tw;  // 60 frames per second

    // Switches the object off before adding the controller, so its settings are in place when it
    // wakes; this matters most for playingOnStart. The object's tween must have been added before
    // this call.
    TweenerController* Make(GameObject* go, int cycles, float firstWait, float between, bool pingPong,
                            bool onStart = false) {
        go->SetActive(false);
        auto* c = go->AddComponent<TweenerController>();
        c->cyclesCount = cycles;
        c->firstCycleWait = firstWait;
        c->timeBetweenCycles = between;
        c->pingPong = pingPong;
        c->playingOnStart = onStart;
        go->SetActive(true);
        return c;
    }
    ProbeTween* Probe(const char* name, float duration) {
        GameObject* go = tw.GetWorld().CreateGameObject(name);
        auto* p = go->AddComponent<ProbeTween>();
        p->duration = duration;
        return p;
    }
};

// Begin schedules the first cycle after the first wait. When a cycle ends, the next is scheduled
// after the pause between cycles, until the count is used up. With ping-pong a cycle is a forward
// play followed by a reverse one.
TEST_F(TweenCycles, CyclesStartAfterTheFirstWaitThenAfterEachEndAsOftenAsConfigured) {
    constexpr double kFrame = 1.0 / 60.0;
    struct Case {
        bool pingPong;
        std::vector<bool> directions;  // of every play, in order
        // The probe plays for 0.5 s in one direction, so a ping-pong cycle takes twice that, 1.0
        // s.
        double cycleLength;            // seconds one cycle plays
    } cases[] = {
        {false, {true, true, true}, 0.5},
        {true, {true, false, true, false, true, false}, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pingPong ? "ping-pong" : "forward only");
        ProbeTween* probe = Probe(c.pingPong ? "PingPong" : "Forward", 0.5f);
        TweenerController* controller = Make(probe->GetGameObject(), 3, 1.0f, 2.0f, c.pingPong);
        EXPECT_FALSE(probe->Enabled());  // disabled until a cycle starts
        double begin = engine::Time::RealTime();
        controller->Begin();
        // Long enough for both cases: the ping-pong starts fall near 1, 4 and 7 s, and the last
        // cycle ends near 8 s. The remaining time would show a surplus fourth cycle.
        tw.RunFor(12.0);

        std::vector<bool> directions;
        std::vector<double> starts;
        for (const auto& p : probe->plays) {
            directions.push_back(p.forward);
            // Only a forward play opens a cycle. The reverse play is its second half and must not
            // count as a start.
            if (p.forward) starts.push_back(p.time - begin);
        }
        EXPECT_EQ(directions, c.directions);
        ASSERT_EQ(starts.size(), 3u);
        // 1 s after Begin, then the cycle's length plus 2 s between starts (a few frames of slack).
        EXPECT_NEAR(starts[0], 1.0, 3 * kFrame);
        EXPECT_NEAR(starts[1] - starts[0], c.cycleLength + 2.0, 4 * kFrame);
        EXPECT_NEAR(starts[2] - starts[1], c.cycleLength + 2.0, 4 * kFrame);
        EXPECT_FALSE(probe->Enabled());
        // A start time of zero or less means that no cycle is scheduled.
        EXPECT_LE(controller->PlayStartTime(), 0.0);
    }
}

TEST_F(TweenCycles, NoCyclesWhenTheCountIsNotPositive) {
    // Zero and negative counts both make Begin schedule nothing, so there is nothing to wait for
    // and the probe is not played.
    for (int count : {0, -2}) {
        ProbeTween* probe = Probe("Idle", 0.1f);
        TweenerController* controller = Make(probe->GetGameObject(), count, 0.1f, 0.1f, false);
        controller->Begin();
        EXPECT_LE(controller->PlayStartTime(), 0.0) << count;
        tw.RunFor(1.0);
        EXPECT_TRUE(probe->plays.empty()) << count;
    }
}

TEST_F(TweenCycles, BeginRestartsFromTheFirstCycleAndReplacesAScheduledOne) {
    ProbeTween* probe = Probe("Restart", 0.2f);
    TweenerController* controller = Make(probe->GetGameObject(), 2, 1.0f, 0.5f, false);
    controller->Begin();
    tw.RunFor(0.8);
    controller->Begin();  // the start due at 1 s is now due 1 s from here
    double restart = engine::Time::RealTime();
    // The first schedule would have started a cycle 0.2 s into this stretch. The probe is still
    // unplayed after 0.5 s, so the second Begin replaced that start rather than adding to it.
    tw.RunFor(0.5);
    EXPECT_TRUE(probe->plays.empty());
    ASSERT_TRUE(tw.RunUntil([&] { return probe->plays.size() == 2; }, 600));
    EXPECT_NEAR(probe->plays[0].time - restart, 1.0, 0.05);
    EXPECT_EQ(controller->CyclesProcessed(), 2);
    // More than the wait and one further cycle would need, so a third play would show up here.
    tw.RunFor(2.0);
    EXPECT_EQ(probe->plays.size(), 2u);
}

TEST_F(TweenCycles, PlayingOnStartBeginsByItself) {
    ProbeTween* probe = Probe("Auto", 0.2f);
    Make(probe->GetGameObject(), 1, 0.3f, 0.0f, false, true);
    ASSERT_TRUE(tw.RunUntil([&] { return probe->plays.size() == 1; }, 120));
}

// The controller learns that a play has ended from the tween's finish alone: the lamp itself
// switches at the start of each play, so it says nothing about when the 0.3 s are over.
TEST_F(TweenCycles, DrivesTheEnableDisableTweenThroughItsFinish) {
    auto* target = tw.GetWorld().CreateGameObject("Lamp")->AddComponent<Switched>();
    GameObject* go = tw.GetWorld().CreateGameObject("Blink");
    go->SetActive(false);
    auto* tween = go->AddComponent<TweenEnableDisable>();
    tween->target = engine::Ptr<engine::Component>(target);
    tween->duration = 0.3f;  // from true, to false
    // The tween wakes here and puts the lamp in its "from" state; Make then switches the object
    // off again to add the controller.
    go->SetActive(true);
    TweenerController* controller = Make(go, 2, 0.2f, 0.4f, true);
    controller->Begin();

    // on (from) → off (forward) → on (reverse) → wait → off → on, then idle.
    std::vector<bool> changes{target->Enabled()};
    // 300 frames are 5 s. Two cycles need about 0.2 + 0.6 + 0.4 + 0.6 = 1.8 s, so the rest of the
    // run shows that nothing changes afterwards.
    for (int frame = 0; frame < 300; ++frame) {
        tw.RunFrames(1);
        if (target->Enabled() != changes.back()) changes.push_back(target->Enabled());
    }
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false, true}));
    EXPECT_FALSE(tween->Enabled());
}

TEST_F(TweenCycles, TheManagerRestartsEveryControllerAndToleratesNone) {
    GameObject* root = tw.GetWorld().CreateGameObject("Offer");
    ProbeTween* a = Probe("A", 0.1f);
    ProbeTween* b = Probe("B", 0.1f);
    a->GetGameObject()->GetTransform().SetParent(&root->GetTransform());
    b->GetGameObject()->GetTransform().SetParent(&root->GetTransform());
    Make(a->GetGameObject(), 1, 0.1f, 0.0f, false);
    Make(b->GetGameObject(), 1, 0.2f, 0.0f, false);

    // Switched off so that the managers wake only after the list of controllers has been filled.
    root->SetActive(false);
    auto* manager = root->AddComponent<TweenerControllersManager>();
    // Keeps an empty list; calling Begin on it must simply do nothing.
    auto* empty = root->AddComponent<TweenerControllersManager>();
    manager->tweenerControllers = {engine::Ptr<TweenerController>(a->GetGameObject()->GetComponent<TweenerController>()),
                                   engine::Ptr<TweenerController>(b->GetGameObject()->GetComponent<TweenerController>())};
    root->SetActive(true);

    empty->Begin();
    manager->Begin();
    tw.RunFor(1.0);
    EXPECT_EQ(a->plays.size(), 1u);
    EXPECT_EQ(b->plays.size(), 1u);
    // Each controller has already used up its single cycle. Beginning again starts the count from
    // zero, so each probe gets exactly one more play.
    manager->Begin();
    tw.RunFor(1.0);
    EXPECT_EQ(a->plays.size(), 2u);
    EXPECT_EQ(b->plays.size(), 2u);
}

// ---------------------------------------------------------------- tooltips

class Tooltips : public ::testing::Test {
protected:
    uitest::UiScene ui;
    // The table is loaded before a test creates a button, because a controller looks up its key as
    // soon as it wakes. The label is made before the tooltip for a similar reason.
    void SetUp() override {
        engine::ui::Localization::Clear();
        ASSERT_TRUE(engine::ui::Localization::LoadCsv("KEY,English\nTip_Fire,Fire at will\n", "test"));
        GameObject* tip = ui.Object("Tooltip");
        ui.Widget<Label>("TipLabel", {}, {200, 30}, 0, false, tip);
        tip->AddComponent<engine::ui::Tooltip>();  // finds its label when created
    }
    // The widget is off while the key and text are filled in. Switching it on wakes the
    // controller, which replaces the text with the localized one when a key is given and keeps it
    // when the key is empty.
    TooltipController* Button(const char* name, const char* key, const char* text) {
        auto* w = ui.Widget<engine::ui::Widget>(name, {-200, 0}, {100, 40}, 0, true);
        w->GetGameObject()->SetActive(false);
        auto* c = w->GetGameObject()->AddComponent<TooltipController>();
        c->TipLocalizationKey = key;
        c->tipString = text;
        w->GetGameObject()->SetActive(true);
        return c;
    }
};

TEST_F(Tooltips, TheKeyIsLocalizedWhenCreatedAndTheStartSetsTheSharedDelay) {
    // A delay other than the controller's own, so that the change made by the start can be seen.
    engine::ui::EventSystem::SetTooltipDelay(1.0f);
    TooltipController* keyed = Button("Fire", "Tip_Fire", "");
    TooltipController* plain = Button("Plain", "", "as given");
    EXPECT_EQ(keyed->tipString, "Fire at will");
    EXPECT_EQ(plain->tipString, "as given");
    // The tip texts above were ready without a frame, but the shared delay is set by the start,
    // which needs one.
    ui.tw.RunFrames(1);
    EXPECT_FLOAT_EQ(engine::ui::EventSystem::TooltipDelay(), TooltipController::kTooltipDelay);
}

TEST_F(Tooltips, HoveringShowsTheTipAfterTheDelayAndADisabledControllerShowsNothing) {
    TooltipController* c = Button("Fire", "Tip_Fire", "");
    ui.tw.RunFrames(1);
    ASSERT_TRUE(ui.tw.Hover("Fire"));
    ASSERT_TRUE(ui.tw.RunUntil([] { return engine::ui::Tooltip::IsVisible(); }, 60));
    EXPECT_EQ(engine::ui::Tooltip::Text(), "Fire at will");
    // Changes the text after the tip was shown. The next OnTooltip(true) must show the new text,
    // not the one looked up from the key.
    c->SetTipString("Buy for 300");
    c->OnTooltip(true);
    EXPECT_EQ(engine::ui::Tooltip::Text(), "Buy for 300");
    c->OnTooltip(false);
    EXPECT_FALSE(engine::ui::Tooltip::IsVisible());

    // The calls come directly from the test, so the controller itself has to check that it is
    // enabled before showing anything.
    c->SetEnabled(false);
    c->OnTooltip(true);
    EXPECT_FALSE(engine::ui::Tooltip::IsVisible());
}

// ---------------------------------------------------------------- list line height

TEST(WidgetInfoHeight, ColliderHeightPlusOffsetTimesVerticalScale) {
    uitest::UiScene ui;
    struct Case {
        const char* name;
        float offset;
        bool collider;
        glm::vec2 colliderSize;  // zero: the widget's own rectangle (height 30)
        float scaleY;
        float height;
    } cases[] = {
        {"offset only", 4, false, {}, 0.5f, 2},
        {"widget rectangle", 4, true, {0, 0}, 1.0f, 34},
        {"own collider size", 0, true, {10, 20}, 2.0f, 40},
        {"negative offset", -5, true, {10, 20}, 1.0f, 15},
    };
    for (const auto& c : cases) {
        auto* w = ui.Widget<engine::ui::Widget>(c.name, {}, {300, 30}, 0, c.collider);
        // The horizontal scale of 3 differs from the vertical ones, so using the wrong axis would
        // give a wrong height.
        w->GetTransform().SetLocalScale({3.0f, c.scaleY, 1.0f});
        auto* info = w->GetGameObject()->AddComponent<WidgetInfo>();
        info->offsetHeight = c.offset;
        if (c.collider) {
            auto* col = w->GetGameObject()->GetComponent<engine::ui::Collider>();
            // A zero size makes the collider use the widget's own rectangle, which is 30 high.
            col->SetSize(c.colliderSize);
            info->boxCollider = engine::Ptr<engine::ui::Collider>(col);
        }
        EXPECT_FLOAT_EQ(info->GetHeight(), c.height) << c.name;
    }
}
