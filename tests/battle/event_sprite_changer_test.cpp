// The sprite that follows its widget's hover, press and selection.
#include <gtest/gtest.h>

#include "battle/EventSpriteChanger.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Sprite.h"

namespace {

// Holds a button whose sprite changer is still asleep, so that a test can fill in the sprite names
// first and then call Start, which activates the object and runs one frame. The tests then call
// the event handlers directly, without pointer input, and read the sprite's name or enabled state.
struct Changer {
    explicit Changer(engine::testing::TestWorld& tw, bool withSprite = true) {
        go = tw.GetWorld().CreateGameObject("Button");
        // Switched off before the components are added, so that the changer's Awake waits for
        // Start and finds the names set.
        go->SetActive(false);
        if (withSprite) sprite = go->AddComponent<engine::ui::Sprite>();
        changer = go->AddComponent<EventSpriteChanger>();
    }
    void Start(engine::testing::TestWorld& tw) {
        go->SetActive(true);
        tw.RunFrames(1);
    }
    engine::GameObject* go = nullptr;
    engine::ui::Sprite* sprite = nullptr;
    EventSpriteChanger* changer = nullptr;
};

TEST(EventSpriteChanger, ShowsTheStatesSpriteAndTheNormalOneAfterIt) {
    engine::log::SetEchoToStderr(false);
    engine::testing::TestWorld tw;
    Changer c(tw);
    c.changer->normalSprite = "btn";
    c.changer->hoverSprite = "btn_hover";
    c.changer->selectSprite = "btn_selected";
    c.Start(tw);
    engine::ui::EventHandler& events = *c.changer;
    struct Step {
        void (*act)(engine::ui::EventHandler&);
        const char* shown;
    };
    // The order matters: each step starts from what the last one left, so the press still shows
    // "btn_hover".
    const std::vector<Step> steps{
        {[](engine::ui::EventHandler& e) { e.OnHover(true); }, "btn_hover"},
        {[](engine::ui::EventHandler& e) { e.OnPress(true); }, "btn_hover"},  // no pressed sprite: presses do nothing
        {[](engine::ui::EventHandler& e) { e.OnHover(false); }, "btn"},
        {[](engine::ui::EventHandler& e) { e.OnSelect(true); }, "btn_selected"},
        {[](engine::ui::EventHandler& e) { e.OnSelect(false); }, "btn"},
    };
    EXPECT_EQ(c.sprite->SpriteName(), "btn");
    for (const Step& s : steps) {
        s.act(events);
        EXPECT_EQ(c.sprite->SpriteName(), s.shown);
    }
    // A release shows the normal sprite even while still hovered; an empty normal name hides it.
    c.changer->pressedSprite = "btn_down";
    // The pressed name was set after Start and still counts: the press that changed nothing in the
    // table now gives "btn_down".
    events.OnHover(true);
    events.OnPress(true);
    EXPECT_EQ(c.sprite->SpriteName(), "btn_down");
    events.OnPress(false);
    EXPECT_EQ(c.sprite->SpriteName(), "btn");
    c.changer->normalSprite.clear();
    events.OnHover(false);
    EXPECT_FALSE(c.sprite->Enabled());
    // The hover name is still "btn_hover", so the hidden sprite comes back.
    events.OnHover(true);
    EXPECT_TRUE(c.sprite->Enabled());
}

TEST(EventSpriteChanger, WithoutASpriteItSaysSoAndDoesNothing) {
    engine::log::SetEchoToStderr(false);
    engine::testing::TestWorld tw;
    engine::testing::LogCapture log;
    Changer c(tw, false);
    // With a name to show, the hover below can't pass merely because its name is empty.
    c.changer->hoverSprite = "x";
    c.Start(tw);
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "EventSpriteChanger.Awake() - target sprite not set!"));
    static_cast<engine::ui::EventHandler&>(*c.changer).OnHover(true);  // no crash
}

}  // namespace
