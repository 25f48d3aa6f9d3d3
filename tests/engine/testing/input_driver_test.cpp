/*
 * Drives a small interface through InputDriver the way a person would, with pointer and keyboard
 * events, and checks both what arrives and the reason given when a click is impossible. The
 * fixture builds one menu in which most buttons are unreachable for a different reason each.
 * Buttons append their name to a shared list when clicked, so a test sees which object reacted and
 * in what order. Click and Locate return an assertion result whose message holds the reason for a
 * refusal.
 */
#include "engine/testing/InputDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/Widget.h"

namespace {

using engine::GameObject;
using engine::KeyCode;
using engine::testing::InputDriver;
using engine::testing::TestWorld;
namespace ui = engine::ui;

// A 640x480 window (one unit a pixel, the root at its centre) with a menu of buttons, a
// clipping list, a button covered by another, a text input and a key watcher.
class InputDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        root = W().CreateGameObject("UI");
        root->AddComponent<ui::UIRoot>()->SetScaling(ui::UIRoot::Scaling::Pixel);
        W().CreateGameObject("Camera", root)->AddComponent<ui::EventSystem>();
        GameObject* menu = Panel("Menu", root, 0);
        Button("Ok", menu, {-200, 150});
        Button("Off", menu, {-100, 150})->SetIsEnabled(false);
        Button("Gone", menu, {0, 150})->GetGameObject()->SetActive(false);
        // The window reaches 320 units to each side of the centre. This button spans 460 to 540
        // and lies wholly beyond the right edge.
        Button("Outside", menu, {500, 0});
        Button("Under", menu, {200, 150});
        GameObject* cover = Panel("Cover", root, 5);
        // Spans x 170 to 250 and so lies over the centre of "Under" at 200, in a panel of depth 5
        // against the menu's 0.
        Button("Lid", cover, {210, 150});

        GameObject* list = Panel("List", root, 1);
        auto* clip = list->GetComponent<ui::Panel>();
        clip->SetClipping(ui::Panel::Clipping::Clip);
        // The visible part is 200x100 around the centre, y from -50 to 50. "Near" at 20 fits
        // inside, while "Far" at -150 is outside until the items are moved.
        clip->SetClipRegion({0, 0}, {200, 100});
        GameObject* items = Object("Items", list, {0, 0});
        Button("Near", items, {0, 20});
        Button("Far", items, {0, -150});

        GameObject* field = Object("Name", menu, {0, -150});
        field->AddComponent<ui::Sprite>()->SetSize(200, 40);
        field->AddComponent<ui::Collider>();
        input = field->AddComponent<ui::TextInput>();
        tw.RunFrames(2);
    }

    engine::World& W() { return tw.GetWorld(); }
    GameObject* Object(const std::string& name, GameObject* parent, glm::vec2 pos) {
        GameObject* go = W().CreateGameObject(name, parent);
        go->GetTransform().SetLocalPosition({pos, 0.f});
        return go;
    }
    GameObject* Panel(const std::string& name, GameObject* parent, int depth) {
        GameObject* go = Object(name, parent, {0, 0});
        go->AddComponent<ui::Panel>()->SetDepth(depth);
        return go;
    }
    ui::Button* Button(const std::string& name, GameObject* parent, glm::vec2 pos) {
        GameObject* go = Object(name, parent, pos);
        go->AddComponent<ui::Sprite>()->SetSize(80, 40);
        go->AddComponent<ui::Collider>();
        auto* b = go->AddComponent<ui::Button>();
        // The name is captured by value because the parameter is a reference that may be gone by
        // the time of a click.
        b->Clicked.Connect([this, name] { clicked.push_back(name); });
        return b;
    }

    TestWorld tw{{}, TestWorld::Window{640, 480}};
    // Declared after tw, which it is built from: members are initialised in the order of their
    // declaration.
    InputDriver player{tw};
    GameObject* root = nullptr;
    ui::TextInput* input = nullptr;
    std::vector<std::string> clicked;
};

TEST_F(InputDriverTest, ClicksReachButtonsThroughTheWindowsEventsForEveryHold) {
    // Without a window backend the clicks below would have nothing to travel through, so the test
    // stops here and prints the window's own error.
    ASSERT_NE(tw.WindowBackend(), nullptr) << tw.WindowError();
    for (int hold : {0, 1, 6}) {
        SCOPED_TRACE(hold);
        clicked.clear();
        EXPECT_TRUE(player.Click("UI/Menu/Ok", hold));
        // The three dots stand for any levels in between, here List and Items.
        EXPECT_TRUE(player.Click("UI/.../Near", hold));
        EXPECT_EQ(clicked, (std::vector<std::string>{"Ok", "Near"}));
    }
}

TEST_F(InputDriverTest, SaysWhyAPersonCouldNotClick) {
    // Each reason is matched as a part of the message, which leaves the coordinates after "covered
    // at (" open.
    const struct {
        const char* path;
        const char* why;
    } cases[] = {
        {"UI/Menu/Nothing", "no object 'UI/Menu/Nothing'"},
        {"UI/Menu/Gone", "'UI/Menu/Gone' is not visible: 'UI/Menu/Gone' is inactive"},
        {"UI/Menu/Off", "'UI/Menu/Off' is disabled"},
        {"UI/Menu/Outside", "'UI/Menu/Outside' is off the screen"},
        {"UI/List/Items/Far", "'UI/List/Items/Far' is clipped away"},
        {"UI/Menu/Under", "'UI/Menu/Under' is covered at (" },
        {"UI/Menu", "'UI/Menu' takes no pointer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const ::testing::AssertionResult r = player.Click(c.path);
        EXPECT_FALSE(r);
        EXPECT_NE(std::string(r.message()).find(c.why), std::string::npos) << r.message();
    }
    // None of the refused clicks reached a button, not even the one covering the target.
    EXPECT_TRUE(clicked.empty());
    // The covering object is named, and what covers it is what a click there reaches.
    const ::testing::AssertionResult covered = player.Locate("UI/Menu/Under");
    EXPECT_NE(std::string(covered.message()).find("by 'UI/Cover/Lid'"), std::string::npos) << covered.message();
}

TEST_F(InputDriverTest, ScrollingBringsAClippedItemIntoReach) {
    EXPECT_FALSE(player.Locate("UI/List/Items/Far"));
    // Moving the parent up by 170 puts "Far" at -150 + 170 = 20, inside the clip region, and
    // "Near" at 190, above its upper edge of 50. The two buttons swap their roles.
    tw.FindAny("UI/List/Items")->GetTransform().SetLocalPosition({0, 170, 0});
    tw.RunFrames(1);
    EXPECT_TRUE(player.Click("UI/List/Items/Far"));
    EXPECT_FALSE(player.Locate("UI/List/Items/Near"));
    EXPECT_EQ(clicked, std::vector<std::string>{"Far"});
}

TEST_F(InputDriverTest, TypedTextAndKeysReachTheFocusedInputAsKeyboardEvents) {
    ASSERT_TRUE(player.TypeInto("UI/Menu/Name", "tank 42"));
    // TypeInto leaves the input focused, which the key presses that follow depend on: Backspace
    // removes the last character, and Escape gives up the focus.
    EXPECT_TRUE(input->IsFocused());
    EXPECT_EQ(input->Value(), "tank 42");
    player.PressKey(KeyCode::Backspace);
    EXPECT_EQ(input->Value(), "tank 4");
    player.PressKey(KeyCode::Escape);
    EXPECT_FALSE(input->IsFocused());
}

TEST_F(InputDriverTest, FindsPathsWithAnyDepthAndRefusesAmbiguousOnes) {
    EXPECT_EQ(player.Find("UI/.../Lid"), tw.FindAny("UI/Cover/Lid"));
    // A path may also start below the root, as long as it names one object.
    EXPECT_EQ(player.Find("Items/Near"), tw.FindAny("UI/List/Items/Near"));
    // A second "Ok" under another panel gives the pattern below two matches. Find then returns
    // null and explains why instead of picking one.
    Button("Ok", tw.FindAny("UI/Cover"), {-200, -100});
    std::string why;
    EXPECT_EQ(player.Find("UI/.../Ok", &why), nullptr);
    EXPECT_NE(why.find("names 2 active objects"), std::string::npos) << why;
}

}  // namespace
