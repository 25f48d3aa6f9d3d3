// The widget gallery content, played through the test world: every widget of it reacts.
#include <gtest/gtest.h>

#include "engine/content/Resources.h"
#include "engine/render/Skin.h"
#include "engine/testing/LogCapture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/PopupList.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/Tooltip.h"
#include "engine/ui/Tween.h"
#include "tests/engine/ui/UiScene.h"

using namespace engine::ui;

namespace {

// The gallery prefab is instantiated in a test world and used as a player would use it, with
// clicks, drags, typing and waiting, while the checks read the components found by path. The
// fixture records the name of each clicked object through the event system's global signal and
// captures the log from before the world exists. The tests depend on the starting values stored in
// the content, such as which toggle is on, so editing the prefab can change their results.
class GalleryTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        Localization::LoadFromContent(tw.GetContent());
        gallery = engine::Instantiate("Dev/WidgetGallery");
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use the
        // gallery without checking it again.
        ASSERT_NE(gallery, nullptr);
        tw.RunFrames(2);
        connection = EventSystem::Events().Connect([this](engine::GameObject* go, UIEvent e) {
            if (e == UIEvent::Click) clicks.push_back(go->Name());
        });
    }
    // The signal is global and its listener captures this fixture, so it has to be disconnected
    // before the fixture goes away, or a later click would write into a destroyed vector.
    void TearDown() override { EventSystem::Events().Disconnect(connection); }
    template <typename T>
    T* Get(const std::string& path) {
        // The result is null both when no object has that path and when the object lacks the
        // component asked for.
        engine::GameObject* go = tw.FindAny("WidgetGallery/" + path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    // Declared before the world, so it is built first and destroyed last, and catches messages
    // logged while the world is created or torn down.
    engine::testing::LogCapture logs;
    engine::testing::TestWorld tw;
    engine::GameObject* gallery = nullptr;
    engine::Connection connection;
    std::vector<std::string> clicks;
};

TEST_F(GalleryTest, LoadsWithoutContentErrorsAndDrawsEveryKindOfWidget) {
    EXPECT_EQ(logs.Count(engine::log::Level::Error), 0u);
    EXPECT_EQ(logs.Count(engine::log::Level::Warning), 0u);
    // Stricter than the two counts above: an entry of any level fails the test, and its text is
    // shown in the report.
    for (const auto& e : logs.Entries()) ADD_FAILURE() << e.text;
    auto list = Canvas::BuildDrawList(tw.GetWorld(), 1280, 720);
    int shapes = 0, texts = 0, images = 0;
    for (const auto& cmd : list.commands) {
        // Each command holds one kind of item, so exactly one of these tests can be true for it,
        // and adding the bool counts it as 0 or 1.
        shapes += std::holds_alternative<engine::render::ShapeCommand>(cmd.item);
        texts += std::holds_alternative<engine::render::TextCommand>(cmd.item);
        images += std::holds_alternative<engine::render::ImageCommand>(cmd.item);
        if (const auto* s = std::get_if<engine::render::ShapeCommand>(&cmd.item)) {
            // Every shape has to name a sprite that its atlas in the skin really holds, which
            // finds a misspelt name in the content without drawing anything.
            EXPECT_TRUE(engine::render::Skin::Has(s->atlas, s->sprite)) << s->sprite;
        }
    }
    EXPECT_GT(shapes, 40);
    EXPECT_GT(texts, 30);
    EXPECT_EQ(images, 1);
    EXPECT_EQ(Get<Label>("Title")->Text(), "Widget gallery");  // localized
    Localization::SetLanguage("Russian");
    // No frame runs between the language change and this check, so the label has to give the new
    // text at once.
    EXPECT_EQ(Get<Label>("Title")->Text(), "Галерея виджетов");
}

TEST_F(GalleryTest, ButtonsClickUnlessDisabled) {
    int ok = 0;
    Get<Button>("OkButton")->Clicked.Connect([&] { ++ok; });
    ASSERT_TRUE(tw.Click("WidgetGallery/OkButton"));
    ASSERT_TRUE(tw.Click("WidgetGallery/DisabledButton"));
    EXPECT_EQ(ok, 1);
    // The event system reports the click on the disabled button as well; it is the Button that
    // declines to raise Clicked.
    EXPECT_EQ(clicks, (std::vector<std::string>{"OkButton", "DisabledButton"}));  // delivered, not acted on
    EXPECT_EQ(Get<Button>("DisabledButton")->GetState(), Button::State::Disabled);
}

TEST_F(GalleryTest, RadioTogglesAreExclusiveAndTheCheckboxFlips) {
    EXPECT_EQ(Toggle::ActiveOf(1), Get<Toggle>("EasyToggle"));
    ASSERT_TRUE(tw.Click("WidgetGallery/HardToggle"));
    EXPECT_EQ(Toggle::ActiveOf(1), Get<Toggle>("HardToggle"));
    EXPECT_FALSE(Get<Toggle>("EasyToggle")->Value());
    // The mark of the toggle that lost the choice is hidden through its alpha, and its object
    // remains.
    EXPECT_FLOAT_EQ(Get<Widget>("EasyToggle/Check")->Alpha(), 0.f);
    ASSERT_TRUE(tw.Click("WidgetGallery/SoundToggle"));
    // A single click has to end in off, so the content must start this checkbox switched on.
    EXPECT_FALSE(Get<Toggle>("SoundToggle")->Value());
}

TEST_F(GalleryTest, TypingIntoTheInputsAndTabbingBetweenThem) {
    std::string submitted;
    Get<TextInput>("NameInput")->Submitted.Connect([&](const std::string& v) { submitted = v; });
    ASSERT_TRUE(tw.Click("WidgetGallery/NameInput"));
    tw.Type("  Major  Tom!");
    // Typed text is taken in when a frame runs, so each field gets its frame before Tab moves the
    // focus on to the next.
    tw.RunFrames(1);
    tw.PressKey(engine::KeyCode::Tab);
    tw.Type("secret");
    tw.RunFrames(1);
    tw.PressKey(engine::KeyCode::Tab);
    tw.Type("12ab3");
    tw.RunFrames(1);
    // The name rule drops the two leading spaces, folds the double one and removes the exclamation
    // mark. The amount field keeps only the digits of "12ab3".
    EXPECT_EQ(Get<TextInput>("NameInput")->Value(), "Major Tom");
    EXPECT_EQ(Get<Label>("PasswordInput/Text")->Text(), "******");
    EXPECT_EQ(Get<TextInput>("AmountInput")->Value(), "123");
    ASSERT_TRUE(tw.Click("WidgetGallery/NameInput"));
    tw.PressKey(engine::KeyCode::Return);
    EXPECT_EQ(submitted, "Major Tom");
}

TEST_F(GalleryTest, TheListScrollsByDragAndWheelAndItsBarFollows) {
    auto* view = Get<ScrollView>("List");
    auto* bar = Get<ScrollBar>("ListScrollBar");
    EXPECT_NEAR(bar->Value(), 0.f, 1e-4f);
    // A bar size below 1 means that the list is longer than its view, without which the drags
    // below would have nothing to scroll.
    EXPECT_LT(bar->BarSize(), 1.f);
    ASSERT_TRUE(tw.Drag("WidgetGallery/List/Content/Row02", {0, 150}, 5));
    // The list glides on after the release, so the bar is read only once it has come to rest.
    // Otherwise the later comparison would depend on the frame it was taken in.
    tw.RunUntil([&] { return !view->IsMoving(); }, 600);
    float afterDrag = bar->Value();
    EXPECT_GT(afterDrag, 0.2f);
    ASSERT_TRUE(tw.Scroll("WidgetGallery/List", 3.f));  // back up
    tw.RunUntil([&] { return !view->IsMoving(); }, 600);
    EXPECT_LT(bar->Value(), afterDrag);
    // The rows still take clicks at their new places.
    ASSERT_TRUE(tw.Click("WidgetGallery/List/Content/Row05"));
    EXPECT_EQ(clicks.back(), "Row05");
    // Dragging the bar's thumb to its end scrolls the list to the end.
    ASSERT_TRUE(tw.Drag("WidgetGallery/ListScrollBar/Thumb", {0, -400}, 4));
    // The drag of 400 is meant to overshoot, so the thumb stops at the end of its track with the
    // value at 1 and the list exactly at its limit.
    EXPECT_NEAR(bar->Value(), 1.f, 1e-4f);
    EXPECT_NEAR(view->ConstrainOffset().y, 0.f, 0.5f);
}

TEST_F(GalleryTest, SliderPopupTooltipAndTweens) {
    auto* slider = Get<Slider>("VolumeSlider");
    // Dragging far past the left end holds the value at 0.
    ASSERT_TRUE(tw.Drag("WidgetGallery/VolumeSlider", {-400, 0}, 3));
    EXPECT_FLOAT_EQ(slider->Value(), 0.f);

    auto* popup = Get<PopupList>("QualityPopup");
    EXPECT_EQ(Get<Label>("QualityPopup/Value")->Text(), "Medium");
    ASSERT_TRUE(tw.Click("WidgetGallery/QualityPopup"));
    ASSERT_TRUE(tw.Click("WidgetGallery/QualityPopup/PopupList/Ultra"));
    EXPECT_EQ(popup->Value(), "Ultra");

    ASSERT_TRUE(tw.Hover("WidgetGallery/HelpIcon"));
    tw.RunFor(0.5);
    EXPECT_EQ(Tooltip::Text(), "Tooltips show after a short rest");
    ASSERT_TRUE(tw.Hover("WidgetGallery/PlusIcon"));
    EXPECT_FALSE(Tooltip::IsVisible());

    float scale = tw.FindAny("WidgetGallery/Pulse")->GetTransform().LocalScale().x;
    tw.RunFor(0.4);
    // The scale is compared with a sample taken 0.4 seconds earlier, which shows that the tween
    // runs without tying the test to its curve.
    EXPECT_NE(tw.FindAny("WidgetGallery/Pulse")->GetTransform().LocalScale().x, scale);
    EXPECT_TRUE(Get<TweenScale>("Pulse")->Enabled());  // ping-pong never ends
}

}  // namespace
