#pragma once
// Input: what the keyboard, mouse and touch screen did, as a per-frame snapshot.
//
// Backends (and tests) inject events at any time; they wait in a queue. The frame loop calls
// BeginFrame() once at the start of every frame: it ends the previous frame's one-frame state
// (keys and buttons that went down or up, pointer and scroll deltas, typed text, finished
// touches) and applies the queued events. Everything read during the frame then describes that
// frame, so "down this frame" lasts exactly one frame.
//
// - A key or button pressed and released between two frames reports both Down and Up in the
//   frame, and is not held.
// - Touches: a finger is Began in the frame it lands, Moved in a frame it moved, Stationary in a
//   frame it did not, Ended or Canceled in the frame it left; it is gone in the frame after. A
//   finger that lands and leaves between two frames is Began in one frame and Ended in the next,
//   so no phase is skipped.
//
// Positions are in screen pixels with the origin at the bottom-left corner and y up (backends
// convert from window coordinates). Pointer axes follow the same orientation: "Mouse Y" is
// positive when the pointer moves up.
//
// Keyboard capture: while a text field holds the keyboard (SetKeyboardOwner), the keys it edits
// with (letters, digits, punctuation, Space, Return and keypad Enter unless the field leaves
// them to its form, Escape, Backspace, Delete,
// Tab, Left/Right, Home/End) are the field's alone: a key that went down while the keyboard was
// held reads as up, not pressed and not released, to every reader but the owner (who reads
// inside a KeyboardReader scope), until it is released, even when the field lets go of the
// keyboard in between (a Return that submits and unfocuses does not reach the scene in its
// release either). The holder at the start of a frame holds it for that whole frame. Function
// keys, Scroll Lock, Pause, Up/Down, Page Up/Down and the modifiers are never withheld.
//
// State is read on the main thread; injection may come from any thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

enum class KeyCode : uint16_t {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Return, KeypadEnter, Escape, Backspace, Tab, Space, Delete, Insert, Home, End, PageUp, PageDown,
    ScrollLock, Pause, BackQuote, Minus, Equals, Comma, Period, Slash,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Count
};

// "A", "Alpha0", "UpArrow", "F12", ... (the enumerator's name); "None" for an unknown value.
std::string_view KeyName(KeyCode key);

// Mouse buttons by number: 0 left, 1 right, 2 middle.
enum class MouseButton : uint8_t { Left = 0, Right = 1, Middle = 2 };

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};  // movement during this frame
    TouchPhase phase = TouchPhase::Began;
};

// Raw (unsmoothed) pointer axes: the pointer's movement and the wheel during this frame.
enum class Axis : uint8_t { MouseX, MouseY, MouseScrollWheel };

class Input {
public:
    // --- Frame loop ---
    static void BeginFrame();

    // --- Keyboard ---
    static bool GetKey(KeyCode key);      // held now
    static bool GetKeyDown(KeyCode key);  // went down this frame
    static bool GetKeyUp(KeyCode key);    // went up this frame
    static bool AnyKey();                 // some key or mouse button held
    static bool AnyKeyDown();             // some key or mouse button went down this frame
    // Whether any event (key, button, pointer, wheel, text, touch) arrived for this frame.
    static bool AnyEventThisFrame();
    // Text typed this frame (UTF-8), for text inputs.
    static const std::string& InputString();
    // What the input method composes and has not committed yet (UTF-8, "" when nothing).
    static const std::string& CompositionString();

    // --- Mouse ---
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static glm::vec2 MousePosition();
    // Where the pointer was when the button last went down: a press, a movement and a release
    // that arrive in one frame end at MousePosition() but began here.
    static glm::vec2 MousePressPosition(int button);
    static glm::vec2 MouseScrollDelta();
    static float GetAxisRaw(Axis axis);
    // By name: "Mouse X", "Mouse Y", "Mouse ScrollWheel"; 0 for any other name.
    static float GetAxisRaw(std::string_view name);

    // --- Touch ---
    static int TouchCount();
    // The touch at an index of this frame's list (in the order the fingers landed); a default
    // Touch for an index out of range.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& Touches();

    // --- Keyboard capture (main thread) ---
    // The owner (any identity; null: nobody) takes the keyboard from the next frame on. An
    // owner that gives the focus up on Return (a field of a form) leaves Return and keypad
    // Enter to the scene, which submits the form with them; one that keeps the focus (a
    // command line) keeps them too.
    static void SetKeyboardOwner(const void* owner, bool keepsReturn = true);
    // Gives the keyboard back when `owner` holds it.
    static void ReleaseKeyboard(const void* owner);
    static const void* KeyboardOwner();
    // Whether a text field withholds the key from the scene while it holds the keyboard.
    static bool IsTextKey(KeyCode key);
    // While one lives, reads are made by `reader`; the owner sees the keys it withholds.
    class KeyboardReader {
    public:
        explicit KeyboardReader(const void* reader);
        ~KeyboardReader();
        KeyboardReader(const KeyboardReader&) = delete;
        KeyboardReader& operator=(const KeyboardReader&) = delete;

    private:
        const void* previous_;
    };

    // --- Injection (backends and tests); applied at the next BeginFrame ---
    static void InjectKey(KeyCode key, bool down);
    static void InjectMouseButton(int button, bool down);
    // The pointer moved to a position; the movement since the last known position feeds the axes.
    static void InjectMouseMove(glm::vec2 position);
    // Relative motion without a position change (a captured pointer).
    static void InjectMouseDelta(glm::vec2 delta);
    static void InjectScroll(glm::vec2 delta);
    static void InjectText(std::string_view utf8);
    // The input method's composition changed ("" when it ended without text).
    static void InjectComposition(std::string_view utf8);
    static void InjectTouchDown(int fingerId, glm::vec2 position);
    static void InjectTouchMove(int fingerId, glm::vec2 position);
    static void InjectTouchUp(int fingerId, glm::vec2 position);
    static void InjectTouchCancel(int fingerId);
    // Focus lost: every held key and button goes up and every touch is canceled.
    static void InjectReleaseAll();
};

}  // namespace engine
