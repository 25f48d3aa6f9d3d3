/*
 * Collects input events from any thread and turns them into one consistent state per frame. The
 * Inject methods only append to a locked queue; BeginFrame clears the one-frame state, drains the
 * queue and runs each event through Apply, which updates the single State behind S(). The getters
 * then read that state without a lock, so they and BeginFrame belong on one thread. Touch events
 * that would hide a phase are carried over to the next frame, and keys pressed while a text field
 * owns the keyboard are filtered out at read time, not when they are applied.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <mutex>
#include <set>
#include <utility>

namespace engine {

namespace {

constexpr size_t kKeyCount = static_cast<size_t>(KeyCode::Count);
constexpr int kButtonCount = 8;

// Indexed by the KeyCode value, so the order here must follow the enumerators exactly.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "Return", "KeypadEnter", "Escape", "Backspace", "Tab", "Space", "Delete", "Insert", "Home", "End", "PageUp",
    "PageDown",
    "ScrollLock", "Pause", "BackQuote", "Minus", "Equals", "Comma", "Period", "Slash",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
};

// A name left out shifts the rest down and leaves the last entry empty, which stops the build. Two
// swapped names are not noticed.
static_assert(kKeyNames[kKeyCount - 1] == "RightAlt", "a key has no name");

// One flat record for all kinds of event; `type` decides which fields count. `vec` is a position
// for MouseMove and the touch events, but a relative amount for MouseDelta and Scroll.
struct Event {
    enum class Type { Key, Button, MouseMove, MouseDelta, Scroll, Text, Composition, TouchDown, TouchMove, TouchUp, TouchCancel, ReleaseAll };
    explicit Event(Type t, KeyCode k = KeyCode::None, int b = 0, bool d = false, glm::vec2 v = glm::vec2(0.0f),
                   int f = 0)
        : type(t), key(k), button(b), down(d), vec(v), finger(f) {}
    Type type;
    KeyCode key;
    int button;
    bool down;
    glm::vec2 vec;
    int finger;
    std::string text;
};

// Only `pending` is shared between threads, under `pendingMutex`. The rest is read and written
// without a lock.
struct State {
    // The current frame.
    bool eventsThisFrame = false;
    // The held bits last across frames, while the down and up bits are cleared by each BeginFrame.
    std::bitset<kKeyCount> keyHeld, keyDown, keyUp;
    std::bitset<kButtonCount> buttonHeld, buttonDown, buttonUp;
    std::array<glm::vec2, kButtonCount> pressPosition{};
    glm::vec2 mousePosition{0.0f};
    // False until the first move arrives, so that the jump from (0, 0) to the first real position
    // is not reported as movement.
    bool mousePositionKnown = false;
    glm::vec2 mouseDelta{0.0f};
    glm::vec2 scroll{0.0f};
    std::string text;
    // The input method's text being composed; it lasts across frames until replaced, committed
    // (a typed text ends it) or cancelled (an empty one).
    std::string composition;
    std::vector<Touch> touches;
    // Events held back to the next frame so that a touch shows every phase.
    std::vector<Event> deferred;
    // Keyboard capture: the owner now, the owner at the start of this frame, the keys pressed
    // while it was held (withheld until released) and whose reads are being made.
    const void* keyboardOwner = nullptr;
    bool ownerKeepsReturn = true;
    // Copies taken in BeginFrame. They stay fixed when the owner changes during the frame, so the
    // field that held the keyboard at the start can still read its keys.
    const void* frameOwner = nullptr;
    bool frameKeepsReturn = true;
    std::bitset<kKeyCount> captive;
    const void* reader = nullptr;

    // Injected, not yet applied.
    std::mutex pendingMutex;
    std::vector<Event> pending;
};

// A function-local static is created on first use, and its initialization is thread-safe, so the
// first injection may come from any thread.
State& S() {
    static State state;
    return state;
}

void Queue(Event e) {
    State& s = S();
    std::lock_guard lock(s.pendingMutex);
    s.pending.push_back(std::move(e));
}

// Values outside the enumeration map to 0, the slot of None. Callers treat 0 as "no key", so an
// unknown key is ignored instead of indexing past the bitsets.
size_t KeyIndex(KeyCode key) {
    const auto i = static_cast<size_t>(key);
    return i < kKeyCount ? i : 0;
}

bool ValidButton(int button) { return button >= 0 && button < kButtonCount; }

// The pointer goes into the `touches` vector and is invalid once a touch is added or erased.
Touch* FindTouch(int finger) {
    for (Touch& t : S().touches) {
        if (t.fingerId == finger) return &t;
    }
    return nullptr;
}

bool Left(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

// Applies one event to the frame. Touch events that would hide a phase go to `deferred`, together
// with every later event of the same finger.
void Apply(const Event& e, std::set<int>& deferredFingers) {
    // Cases for keys, pointer and text return from the first switch; touch events fall through to
    // the second part. Events must be applied in the order they were injected, since each is
    // judged against the state the earlier ones left.
    State& s = S();
    switch (e.type) {
        case Event::Type::Key: {
            const size_t i = KeyIndex(e.key);
            if (i == 0) return;
            // Only a change of state counts, so auto-repeated downs do not report a new press.
            // Down and up in one batch set both keyDown and keyUp and leave the key not held.
            if (e.down && !s.keyHeld[i]) {
                s.keyHeld.set(i);
                s.keyDown.set(i);
            } else if (!e.down && s.keyHeld[i]) {
                s.keyHeld.reset(i);
                s.keyUp.set(i);
            }
            return;
        }
        case Event::Type::Button:
            if (!ValidButton(e.button)) return;
            if (e.down && !s.buttonHeld[static_cast<size_t>(e.button)]) {
                s.buttonHeld.set(static_cast<size_t>(e.button));
                s.buttonDown.set(static_cast<size_t>(e.button));
                // Moves queued before the press have been applied by now and later ones have not,
                // so this is the pointer's place at the press itself.
                s.pressPosition[static_cast<size_t>(e.button)] = s.mousePosition;
            } else if (!e.down && s.buttonHeld[static_cast<size_t>(e.button)]) {
                s.buttonHeld.reset(static_cast<size_t>(e.button));
                s.buttonUp.set(static_cast<size_t>(e.button));
            }
            return;
        case Event::Type::MouseMove:
            // Moves add up: from (10, 10) to (14, 10) and then (14, 13) gives a delta of (4, 3)
            // for the frame.
            if (s.mousePositionKnown) s.mouseDelta += e.vec - s.mousePosition;
            s.mousePosition = e.vec;
            s.mousePositionKnown = true;
            return;
        case Event::Type::MouseDelta:
            s.mouseDelta += e.vec;
            return;
        case Event::Type::Scroll:
            s.scroll += e.vec;
            return;
        case Event::Type::Text:
            s.text += e.text;
            s.composition.clear();
            return;
        case Event::Type::Composition:
            s.composition = e.text;
            return;
        case Event::Type::ReleaseAll:
            // Releases are replayed as ordinary up events, so keyUp and buttonUp are set just as
            // for a real release. An Event built without `down` is a release.
            for (size_t i = 1; i < kKeyCount; ++i) {
                if (s.keyHeld[i]) Apply(Event(Event::Type::Key, static_cast<KeyCode>(i)), deferredFingers);
            }
            for (int b = 0; b < kButtonCount; ++b) {
                if (s.buttonHeld[static_cast<size_t>(b)]) {
                    Apply(Event(Event::Type::Button, KeyCode::None, b, false), deferredFingers);
                }
            }
            // Applying a cancel changes a touch's phase or defers the event but does not resize
            // `touches`, so the index stays valid. A finger that landed in this frame is canceled
            // in the next.
            for (size_t i = 0; i < s.touches.size(); ++i) {
                Event cancel{Event::Type::TouchCancel};
                cancel.finger = s.touches[i].fingerId;
                Apply(cancel, deferredFingers);
            }
            return;
        default:
            break;
    }

    // Touch events.
    if (deferredFingers.count(e.finger) != 0) {
        // Later events of a held-back finger must queue behind it, or they would overtake it.
        // Down, up, down in one batch shows Began in the first frame with the other two deferred;
        // the second frame shows Ended and defers the last down again; the third shows Began.
        s.deferred.push_back(e);
        return;
    }
    Touch* t = FindTouch(e.finger);
    const auto defer = [&] {
        deferredFingers.insert(e.finger);
        s.deferred.push_back(e);
    };
    switch (e.type) {
        case Event::Type::TouchDown:
            if (t == nullptr) {
                s.touches.push_back(Touch{e.finger, e.vec, glm::vec2(0.0f), TouchPhase::Began});
            } else if (Left(*t)) {
                defer();  // the same finger lands again: next frame, after this one shows it leaving
            } else {
                // A new landing without the lift in between: start over.
                t->position = e.vec;
                t->deltaPosition = glm::vec2(0.0f);
                t->phase = TouchPhase::Began;
            }
            return;
        case Event::Type::TouchMove:
            // A move for a finger that is unknown or already leaving is dropped; it neither
            // creates a touch nor revives one.
            if (t == nullptr || Left(*t)) return;
            t->deltaPosition += e.vec - t->position;
            t->position = e.vec;
            // Began wins over Moved in the landing frame; the movement still shows in position and
            // deltaPosition.
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            return;
        case Event::Type::TouchUp:
        case Event::Type::TouchCancel:
            if (t == nullptr || Left(*t)) return;
            if (t->phase == TouchPhase::Began) {
                defer();  // landed this frame: it leaves in the next one
                return;
            }
            // The lift carries a position, so its last stretch counts as movement. A cancel
            // carries none, and the touch stays where it was last seen.
            if (e.type == Event::Type::TouchUp) {
                t->deltaPosition += e.vec - t->position;
                t->position = e.vec;
                t->phase = TouchPhase::Ended;
            } else {
                t->phase = TouchPhase::Canceled;
            }
            return;
        default:
            return;
    }
}

}  // namespace

std::string_view KeyName(KeyCode key) {
    const auto i = static_cast<size_t>(key);
    return i < kKeyCount ? kKeyNames[i] : kKeyNames[0];
}

// The order of steps matters. Finished touches go before the phases are reset, or they would turn
// Stationary and stay in the list. Captive keys are freed before the new events are applied, so a
// key released in this frame remains captive and its keyUp is withheld too.
void Input::BeginFrame() {
    State& s = S();
    s.keyDown.reset();
    s.keyUp.reset();
    s.buttonDown.reset();
    s.buttonUp.reset();
    s.mouseDelta = glm::vec2(0.0f);
    s.scroll = glm::vec2(0.0f);
    s.text.clear();
    std::erase_if(s.touches, Left);
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
    }

    // Keys released in the frame before are free again.
    s.captive &= s.keyHeld;
    s.frameOwner = s.keyboardOwner;
    s.frameKeepsReturn = s.ownerKeepsReturn;

    // Events held back earlier are older than anything pending, so they come first. The exchange
    // also empties the list, which Apply may fill again below.
    std::vector<Event> events = std::exchange(s.deferred, {});
    {
        // The lock covers just the move out of the queue. Events injected while these are being
        // applied wait for the next frame.
        std::lock_guard lock(s.pendingMutex);
        for (Event& e : s.pending) events.push_back(std::move(e));
        s.pending.clear();
    }
    s.eventsThisFrame = !events.empty();
    std::set<int> deferredFingers;
    for (const Event& e : events) Apply(e, deferredFingers);
    // Only keys that went down in this frame are captured. A movement key already held when the
    // field took the keyboard stays readable by everyone, and so does its release.
    if (s.frameOwner) {
        for (size_t i = 1; i < kKeyCount; ++i) {
            const auto key = static_cast<KeyCode>(i);
            const bool submit = key == KeyCode::Return || key == KeyCode::KeypadEnter;
            if (s.keyDown[i] && Input::IsTextKey(key) && (!submit || s.frameKeepsReturn)) s.captive.set(i);
        }
    }
}

namespace {
// Whether the key's state is kept from the reader making this read.
bool Withheld(size_t i) {
    const State& s = S();
    if (!s.captive[i]) return false;
    // The null test comes first because the owners may be null too; without it an ordinary read,
    // made with no reader, would match a null owner and see captive keys.
    return s.reader == nullptr || (s.reader != s.frameOwner && s.reader != s.keyboardOwner);
}
// The same rule as Withheld for a whole set at once, used by the "any key" queries.
std::bitset<kKeyCount> Visible(const std::bitset<kKeyCount>& keys) {
    const State& s = S();
    if (s.captive.none() || (s.reader && (s.reader == s.frameOwner || s.reader == s.keyboardOwner))) return keys;
    return keys & ~s.captive;
}
}  // namespace

bool Input::IsTextKey(KeyCode key) {
    // Relies on the letters and digits standing next to each other in KeyCode, from A to Alpha9.
    if (key >= KeyCode::A && key <= KeyCode::Alpha9) return true;
    switch (key) {
        case KeyCode::LeftArrow:
        case KeyCode::RightArrow:
        case KeyCode::Return:
        case KeyCode::KeypadEnter:
        case KeyCode::Escape:
        case KeyCode::Backspace:
        case KeyCode::Tab:
        case KeyCode::Space:
        case KeyCode::Delete:
        case KeyCode::Home:
        case KeyCode::End:
        case KeyCode::BackQuote:
        case KeyCode::Minus:
        case KeyCode::Equals:
        case KeyCode::Comma:
        case KeyCode::Period:
        case KeyCode::Slash: return true;
        default: return false;
    }
}

// Capture of new presses follows the owner copied at the next BeginFrame, but reads compare with
// this value at once, so a new owner can already see keys that are captive.
void Input::SetKeyboardOwner(const void* owner, bool keepsReturn) {
    S().keyboardOwner = owner;
    S().ownerKeepsReturn = keepsReturn;
}
void Input::ReleaseKeyboard(const void* owner) {
    // The comparison keeps a field that has lost the keyboard to another one from taking it away
    // from the new owner.
    if (S().keyboardOwner == owner) S().keyboardOwner = nullptr;
}
const void* Input::KeyboardOwner() { return S().keyboardOwner; }

// The earlier reader is kept and put back at the end of the scope, so scopes can nest as long as
// they end in reverse order.
Input::KeyboardReader::KeyboardReader(const void* reader) : previous_(S().reader) { S().reader = reader; }
Input::KeyboardReader::~KeyboardReader() { S().reader = previous_; }

bool Input::AnyEventThisFrame() { return S().eventsThisFrame; }

bool Input::GetKey(KeyCode key) {
    const size_t i = KeyIndex(key);
    return i != 0 && S().keyHeld[i] && !Withheld(i);
}
bool Input::GetKeyDown(KeyCode key) {
    const size_t i = KeyIndex(key);
    return i != 0 && S().keyDown[i] && !Withheld(i);
}
bool Input::GetKeyUp(KeyCode key) {
    const size_t i = KeyIndex(key);
    return i != 0 && S().keyUp[i] && !Withheld(i);
}
bool Input::AnyKey() { return Visible(S().keyHeld).any() || S().buttonHeld.any(); }
bool Input::AnyKeyDown() { return Visible(S().keyDown).any() || S().buttonDown.any(); }
// The reference points into the live state and its text is cleared by the next BeginFrame; copy it
// to keep it longer.
const std::string& Input::InputString() { return S().text; }
const std::string& Input::CompositionString() { return S().composition; }

bool Input::GetMouseButton(int button) { return ValidButton(button) && S().buttonHeld[static_cast<size_t>(button)]; }
bool Input::GetMouseButtonDown(int button) {
    return ValidButton(button) && S().buttonDown[static_cast<size_t>(button)];
}
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && S().buttonUp[static_cast<size_t>(button)]; }
glm::vec2 Input::MousePosition() { return S().mousePosition; }
// For a valid button this lasts until its next press, also after the release. An invalid number
// gives the current position.
glm::vec2 Input::MousePressPosition(int button) {
    return ValidButton(button) ? S().pressPosition[static_cast<size_t>(button)] : S().mousePosition;
}
glm::vec2 Input::MouseScrollDelta() { return S().scroll; }

float Input::GetAxisRaw(Axis axis) {
    switch (axis) {
        case Axis::MouseX: return S().mouseDelta.x;
        case Axis::MouseY: return S().mouseDelta.y;
        case Axis::MouseScrollWheel: return S().scroll.y;
    }
    return 0.0f;
}

float Input::GetAxisRaw(std::string_view name) {
    if (name == "Mouse X") return GetAxisRaw(Axis::MouseX);
    if (name == "Mouse Y") return GetAxisRaw(Axis::MouseY);
    if (name == "Mouse ScrollWheel") return GetAxisRaw(Axis::MouseScrollWheel);
    return 0.0f;
}

int Input::TouchCount() { return static_cast<int>(S().touches.size()); }
Touch Input::GetTouch(int index) {
    if (index < 0 || index >= TouchCount()) return Touch{};
    return S().touches[static_cast<size_t>(index)];
}
// Refers to the live list, which the next BeginFrame changes, so neither indexes nor iterators
// should be kept across frames.
const std::vector<Touch>& Input::Touches() { return S().touches; }

// Nothing is checked at injection; unknown keys and button numbers are dropped when Apply gets to
// them.
void Input::InjectKey(KeyCode key, bool down) { Queue(Event(Event::Type::Key, key, 0, down)); }
void Input::InjectMouseButton(int button, bool down) {
    Queue(Event(Event::Type::Button, KeyCode::None, button, down));
}
void Input::InjectMouseMove(glm::vec2 position) {
    Queue(Event(Event::Type::MouseMove, KeyCode::None, 0, false, position));
}
void Input::InjectMouseDelta(glm::vec2 delta) {
    Queue(Event(Event::Type::MouseDelta, KeyCode::None, 0, false, delta));
}
void Input::InjectScroll(glm::vec2 delta) { Queue(Event(Event::Type::Scroll, KeyCode::None, 0, false, delta)); }
void Input::InjectText(std::string_view utf8) {
    Event e{Event::Type::Text};
    // The event may wait until the next frame, longer than the caller's view need last, so it
    // keeps its own copy.
    e.text = std::string(utf8);
    Queue(std::move(e));
}
void Input::InjectComposition(std::string_view utf8) {
    Event e{Event::Type::Composition};
    e.text = std::string(utf8);
    Queue(std::move(e));
}
void Input::InjectTouchDown(int fingerId, glm::vec2 position) {
    Queue(Event(Event::Type::TouchDown, KeyCode::None, 0, false, position, fingerId));
}
void Input::InjectTouchMove(int fingerId, glm::vec2 position) {
    Queue(Event(Event::Type::TouchMove, KeyCode::None, 0, false, position, fingerId));
}
void Input::InjectTouchUp(int fingerId, glm::vec2 position) {
    Queue(Event(Event::Type::TouchUp, KeyCode::None, 0, false, position, fingerId));
}
void Input::InjectTouchCancel(int fingerId) {
    Queue(Event(Event::Type::TouchCancel, KeyCode::None, 0, false, glm::vec2(0.0f), fingerId));
}
// Takes its place in the queue like any event: a key pressed before it is released, one pressed
// after it stays held.
void Input::InjectReleaseAll() { Queue(Event(Event::Type::ReleaseAll)); }

}  // namespace engine
