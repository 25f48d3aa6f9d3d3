#pragma once
// Plays a person's input into a windowed TestWorld the way the window receives it: every
// gesture becomes SDL events pushed into SDL's own queue (pointer motion, button down and up,
// wheel, keys, text), which the window backend's event pump reads at the start of the next
// frame like any other. Everything between the hardware and the handlers therefore takes
// part: the pump's conversion to screen space, the input frame, the event system's picking
// through panels, clips and depths, modal layers, selection and focus, the drag threshold.
//
// Objects are named by path: root name, then child names separated by '/'; a segment "..."
// stands for any number of levels ("ShopWindow/.../BuyBtn"). When the first segment names no
// root, it is looked for anywhere in the scene. Among several matches the one that is active
// wins; two active matches are an error.
//
// A verb on an object first checks that a person could reach it: the object exists, it and its
// parents are active, it takes the pointer (an enabled UICollider), it is not a disabled
// button, its panel is not faded out, its rectangle lies on the screen and is not clipped away
// by the panels above it, and at the centre of its visible part the pointer's pick is the object
// itself, not another one covering it. The verb then plays the gesture at that point and checks
// that the event system delivered it (a click must reach the object as a click). Each answers
// a gtest assertion result whose message says what stopped the person.
//
// Points are screen pixels with the origin at the bottom-left and y up, as engine::Input.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/input/Input.h"
#include "engine/testing/TestWorld.h"

namespace engine {
class GameObject;
}

namespace engine::testing {

class InputDriver {
public:
    // The world must have been made with a window (TestWorld::Window).
    explicit InputDriver(TestWorld& world);

    // --- Finding objects ---
    // The object at a path (see above); null, with the reason in *why, when there is none or
    // more than one that is active.
    GameObject* Find(std::string_view path, std::string* why = nullptr) const;
    // Whether a person could point at the object, and where (the centre of its visible part).
    ::testing::AssertionResult Locate(std::string_view path, glm::vec2* point = nullptr) const;
    ::testing::AssertionResult Locate(GameObject* object, glm::vec2* point = nullptr) const;
    // Whether the object's rectangle (its collider's, else its widget's) lies whole on the
    // screen, so that nothing of it is cut off at an edge.
    ::testing::AssertionResult Whole(GameObject* object) const;
    // "Root/Child/Grandchild".
    static std::string PathOf(const GameObject* object);

    // --- Gestures on objects ---
    // The pointer comes over the object, the left button goes down, stays down for holdFrames
    // frames (0: press and release reach the same frame) and comes up there.
    ::testing::AssertionResult Click(std::string_view path, int holdFrames = 1);
    ::testing::AssertionResult Click(GameObject* object, int holdFrames = 1);
    ::testing::AssertionResult DoubleClick(std::string_view path);
    ::testing::AssertionResult Hover(std::string_view path);
    // Presses on the object, moves by delta in `steps` frames, releases.
    ::testing::AssertionResult Drag(std::string_view path, glm::vec2 delta, int steps = 5);
    ::testing::AssertionResult Scroll(std::string_view path, float wheel);
    // Scrolls the list that clips the object with the wheel, over the list, as a person does
    // to bring an item into view, until the object can be reached (or `maxSteps` turns).
    ::testing::AssertionResult ScrollIntoView(GameObject* object, int maxSteps = 60);
    // Clicks the object (giving it focus) and types the text.
    ::testing::AssertionResult TypeInto(std::string_view path, std::string_view text);

    // --- Raw input at points ---
    void MoveTo(glm::vec2 point);
    void ButtonDown(int button = 0);
    void ButtonUp(int button = 0);
    // Moves there, runs a frame, then presses for holdFrames frames and releases as Click does.
    void ClickAt(glm::vec2 point, int holdFrames = 1, int button = 0);
    // Presses at `from`, moves to `to` in `steps` frames, releases there; with 0 steps the
    // press, the movement and the release reach the same frame.
    void DragAt(glm::vec2 from, glm::vec2 to, int steps = 5);
    void Wheel(float delta);
    // The key goes down, stays down for holdFrames frames and comes up.
    void PressKey(KeyCode key, int holdFrames = 1);
    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);
    // Types text as a keyboard does, one character a frame: the character's key goes down (for
    // characters that have one), the character arrives as text input, the key comes up.
    void Type(std::string_view utf8);
    // An input method: Compose shows the text it is composing (empty: the composition is
    // abandoned); Commit delivers the composed text at once, as the method does when the player
    // confirms it. Each runs one frame.
    void Compose(std::string_view utf8);
    void Commit(std::string_view utf8);
    void RunFrames(int frames) { world_.RunFrames(frames); }

    // The window's size in pixels.
    glm::vec2 ScreenSize() const;

private:
    void Push(void* sdlEvent);
    void PushButton(int button, bool down);
    void PushKey(KeyCode key, bool down);
    ::testing::AssertionResult Reach(std::string_view path, GameObject*& object, glm::vec2& point) const;
    ::testing::AssertionResult Delivered(GameObject* target, int event, const std::string& gesture,
                                         const std::function<void()>& play);

    TestWorld& world_;
    glm::vec2 pointer_{-1.f};
};

}  // namespace engine::testing
