/*
 * Resolves a path to an object, computes a point where the pick lands on it, and plays SDL events
 * there, running frames in between so that the world takes them in. The object verbs go through
 * Locate before they push input, then use the raw methods, which check nothing about the target.
 * Clicks and double clicks also run inside Delivered, which listens to the event system while the
 * gesture plays; the other verbs report only that the object could be reached. The last point
 * given to MoveTo is kept in pointer_, and button events take their position from it, so a move
 * has to precede a press.
 */
#include "engine/testing/InputDriver.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

#include "engine/render/SdlBackend.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Widget.h"

namespace engine::testing {

namespace {

// The pieces are views into path, which must outlive them. A trailing slash adds nothing ("A/"
// gives one segment), but a doubled one gives an empty segment: "A//B" becomes "A", "", "B".
std::vector<std::string_view> Segments(std::string_view path) {
    std::vector<std::string_view> out;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        out.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return out;
}

// Every object that the segments from `i` on lead to from `go`, which matched those before.
void Match(GameObject& go, const std::vector<std::string_view>& seg, size_t i, std::vector<GameObject*>& out) {
    // The path is used up, so go itself is the match. A path ending in "..." therefore yields the
    // object before it and all its descendants.
    if (i == seg.size()) {
        out.push_back(&go);
        return;
    }
    if (seg[i] == "...") Match(go, seg, i + 1, out);  // no level at all
    for (Transform* t : go.GetTransform().Children()) {
        GameObject& child = *t->GetGameObject();
        // Keeping i unchanged lets "..." absorb another level. With two "..." in a row the same
        // object can be reached by several splits, which is why Find removes duplicates.
        if (seg[i] == "...") Match(child, seg, i, out);  // one level more
        else if (child.Name() == seg[i]) Match(child, seg, i + 1, out);
    }
}

// Tests go itself before its descendants and ignores active state; Find sorts out inactive objects
// later.
void Everywhere(GameObject& go, std::string_view name, std::vector<GameObject*>& out) {
    if (go.Name() == name) out.push_back(&go);
    for (Transform* t : go.GetTransform().Children()) Everywhere(*t->GetGameObject(), name, out);
}

std::string Describe(ui::Rect r) {
    std::ostringstream s;
    s << "(" << r.xMin << ", " << r.yMin << ")-(" << r.xMax << ", " << r.yMax << ")";
    return s.str();
}

std::string Describe(glm::vec2 p) {
    std::ostringstream s;
    s << "(" << p.x << ", " << p.y << ")";
    return s.str();
}

}  // namespace

InputDriver::InputDriver(TestWorld& world) : world_(world) {
    // ADD_FAILURE marks the test as failed but does not stop it, so the methods below still cope
    // with a null window backend and use window id 0.
    if (!world_.WindowBackend()) {
        ADD_FAILURE() << "InputDriver needs a world with a window: " << world_.WindowError();
    }
}

// Climbs from the object to its root, putting each parent's name in front. Null is accepted
// because messages may have to name an object that isn't there.
std::string InputDriver::PathOf(const GameObject* object) {
    if (!object) return "<none>";
    std::string path;
    for (const Transform* t = &object->GetTransform(); t; t = t->Parent()) {
        path = path.empty() ? t->GetGameObject()->Name() : t->GetGameObject()->Name() + "/" + path;
    }
    return path;
}

GameObject* InputDriver::Find(std::string_view path, std::string* why) const {
    const std::vector<std::string_view> seg = Segments(path);
    std::vector<GameObject*> found;
    // A leading "..." is the same as naming the first object anywhere.
    const size_t first = !seg.empty() && seg[0] == "..." ? 1 : 0;
    // An empty path, or "..." alone, leaves no name to look for and ends as "no object".
    if (first < seg.size()) {
        if (first == 0) {
            for (GameObject* root : world_.GetWorld().Roots()) {
                if (root->Name() == seg[0]) Match(*root, seg, 1, found);
            }
        }
        // Reached also when a root has the first name but the rest of the path leads nowhere below
        // it, so "Menu/Ok" can still match a Menu deeper in the scene.
        if (found.empty()) {
            std::vector<GameObject*> starts;
            for (GameObject* root : world_.GetWorld().Roots()) Everywhere(*root, seg[first], starts);
            for (GameObject* s : starts) Match(*s, seg, first + 1, found);
        }
    }
    // Nested starting points can lead to the same object: for "A/.../B" with one A inside another,
    // both find the inner B. Counted twice, it would look ambiguous.
    std::vector<GameObject*> unique;
    for (GameObject* go : found) {
        if (std::find(unique.begin(), unique.end(), go) == unique.end()) unique.push_back(go);
    }
    std::vector<GameObject*> active;
    for (GameObject* go : unique) {
        // Objects waiting for destruction don't count as active, so a window being replaced does
        // not make its successor's path ambiguous.
        if (go->ActiveInHierarchy() && !go->IsDestroyPending()) active.push_back(go);
    }
    if (active.size() == 1) return active.front();
    if (active.size() > 1) {
        if (why) {
            *why = "'" + std::string(path) + "' names " + std::to_string(active.size()) + " active objects: " +
                   PathOf(active[0]) + ", " + PathOf(active[1]);
        }
        return nullptr;
    }
    if (!unique.empty()) return unique.front();  // inactive: Locate says why it cannot be reached
    if (why) *why = "no object '" + std::string(path) + "'";
    return nullptr;
}

::testing::AssertionResult InputDriver::Locate(std::string_view path, glm::vec2* point) const {
    std::string why;
    GameObject* go = Find(path, &why);
    if (!go) return ::testing::AssertionFailure() << why;
    return Locate(go, point);
}

::testing::AssertionResult InputDriver::Locate(GameObject* go, glm::vec2* point) const {
    if (!go) return ::testing::AssertionFailure() << "no object";
    const std::string path = PathOf(go);
    // Starts each message with the quoted path. The checks below run from the plainest cause to
    // the pick, so that an inactive or faded object is reported as such and not merely as
    // something the pointer misses.
    auto fail = [&] { return std::move(::testing::AssertionFailure() << "'" << path << "' "); };
    if (go->IsDestroyPending()) return fail() << "is being destroyed";
    if (!go->ActiveInHierarchy()) {
        // The climb doesn't stop at the first inactive object, so off ends as the topmost one:
        // with A and C switched off in A/B/C, the message names A, which has to be activated
        // before anything under it can show.
        const GameObject* off = go;
        for (const Transform* t = &go->GetTransform(); t; t = t->Parent()) {
            if (!t->GetGameObject()->ActiveSelf()) off = t->GetGameObject();
        }
        return fail() << "is not visible: '" << PathOf(off) << "' is inactive";
    }
    auto* collider = go->GetComponent<ui::Collider>();
    if (!collider || !collider->Enabled()) return fail() << "takes no pointer: it has no enabled UICollider";
    if (auto* button = go->GetComponent<ui::Button>(); button && !button->IsEnabled()) {
        return fail() << "is disabled";
    }
    ui::Panel* panel = nullptr;
    // Takes the nearest enabled panel, starting at the object itself; its alpha and visible area
    // decide the checks below.
    for (const Transform* t = &go->GetTransform(); t && !panel; t = t->Parent()) {
        if (auto* p = t->GetGameObject()->GetComponent<ui::Panel>(); p && p->Enabled()) panel = p;
    }
    if (panel && panel->FinalAlpha() <= 0.01f) {
        return fail() << "is not visible: its panel '" << PathOf(panel->GetGameObject()) << "' is transparent";
    }
    // A transparent widget counts as invisible only when it is the sole widget found in the
    // object's subtree. With more of them, another may be what the player sees, as with a clear
    // hit area around a label.
    if (auto* widget = go->GetComponent<ui::Widget>(); widget && widget->FinalAlpha() <= 0.01f &&
                                                         go->GetComponentsInChildren<ui::Widget>().size() == 1) {
        return fail() << "is not visible: its widget is transparent";
    }
    const ui::Rect rect = collider->ScreenRect();
    const glm::vec2 screen = ScreenSize();
    const ui::Rect window{0.f, 0.f, screen.x, screen.y};
    // Holds the part of the rectangle still reachable, cut first by the window and then by the
    // panel; each cut has its own message.
    ui::Rect visible = rect.Intersect(window);
    if (visible.Empty()) {
        return fail() << "is off the screen: its rectangle " << Describe(rect) << " lies outside the " << screen.x
                      << "x" << screen.y << " window";
    }
    if (panel) {
        visible = visible.Intersect(panel->VisibleScreenRect());
        if (visible.Empty()) {
            return fail() << "is clipped away: its rectangle " << Describe(rect) << " lies outside the visible area "
                          << Describe(panel->VisibleScreenRect()) << " of its panel '"
                          << PathOf(panel->GetGameObject()) << "'";
        }
    }
    // The centre of the remaining part, not of the whole rectangle: a collider from x = -40 to 100
    // is aimed at x = 50, where the full centre would be 30. A partly clipped item can thus still
    // be clicked.
    const glm::vec2 at = visible.Center();
    GameObject* hit = ui::EventSystem::Raycast(at);
    // The pick must be this very object. A child with its own collider on top counts as covering
    // it, so the path has to name the object that takes the pointer.
    if (hit != go) {
        if (!hit) return fail() << "takes no pointer at " << Describe(at) << ": nothing is picked there";
        return fail() << "is covered at " << Describe(at) << " by '" << PathOf(hit) << "'";
    }
    if (!ui::EventSystem::Current()) return fail() << "cannot be reached: no event system runs";
    // Written only on success; after a failure the caller's point is unchanged.
    if (point) *point = at;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult InputDriver::Whole(GameObject* go) const {
    // Compares geometry alone: active state, alpha, panel clipping and covering objects play no
    // part, so a hidden object can pass. A collider is preferred over a widget even when it is
    // disabled.
    if (!go) return ::testing::AssertionFailure() << "missing";
    ui::Rect r;
    if (auto* c = go->GetComponent<ui::Collider>()) r = c->ScreenRect();
    else if (auto* w = go->GetComponent<ui::Widget>()) r = w->ScreenRect();
    else return ::testing::AssertionFailure() << PathOf(go) << " has no rectangle";
    const glm::vec2 s = ScreenSize();
    // Half a pixel of rounding is no cut.
    if (r.xMin >= -0.5f && r.yMin >= -0.5f && r.xMax <= s.x + 0.5f && r.yMax <= s.y + 0.5f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << PathOf(go) << " (" << r.xMin << ", " << r.yMin << ")-(" << r.xMax << ", " << r.yMax
                                         << ") is cut off by the " << s.x << "x" << s.y << " window";
}

glm::vec2 InputDriver::ScreenSize() const {
    const render::Backend& b = world_.Backend();
    return {static_cast<float>(b.Width()), static_cast<float>(b.Height())};
}

// The void pointer keeps SDL types out of the header. SDL copies the event into its queue, so
// callers may pass a local. A negative result fails the test; an event dropped by a filter returns
// 0 and does not.
void InputDriver::Push(void* event) {
    if (SDL_PushEvent(static_cast<SDL_Event*>(event)) < 0) ADD_FAILURE() << "SDL_PushEvent: " << SDL_GetError();
}

namespace {
// Window pixels (y down) of a screen point.
void WindowPoint(glm::vec2 p, float height, Sint32& x, Sint32& y) {
    // Floor, not a plain cast, so that points just outside stay outside: -0.5 becomes -1, where a
    // cast would give 0. In a window 600 high, y = 100.5 turns into row 499.
    x = static_cast<Sint32>(std::floor(p.x));
    y = static_cast<Sint32>(std::floor(height - p.y));
}
}  // namespace

void InputDriver::MoveTo(glm::vec2 point) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = world_.WindowBackend() ? world_.WindowBackend()->WindowId() : 0;
    e.motion.which = 0;
    WindowPoint(point, ScreenSize().y, e.motion.x, e.motion.y);
    // A negative x means no earlier position, as at the start, and leaves the relative motion at
    // zero. Otherwise it is the difference of the two rounded pixels, so successive small moves
    // add up without drift.
    if (pointer_.x >= 0.f) {
        Sint32 px = 0, py = 0;
        WindowPoint(pointer_, ScreenSize().y, px, py);
        e.motion.xrel = e.motion.x - px;
        e.motion.yrel = e.motion.y - py;
    }
    // Replaced only after the relative motion has been taken from the old value.
    pointer_ = point;
    Push(&e);
}

namespace {
// Buttons 0, 1 and 2 are left, right and middle, while SDL numbers the middle one before the
// right. Other values act as left.
Uint8 SdlButton(int button) {
    return button == 1 ? SDL_BUTTON_RIGHT : button == 2 ? SDL_BUTTON_MIDDLE : SDL_BUTTON_LEFT;
}
}  // namespace

void InputDriver::ButtonDown(int button) { PushButton(button, true); }
void InputDriver::ButtonUp(int button) { PushButton(button, false); }

void InputDriver::PushButton(int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = world_.WindowBackend() ? world_.WindowBackend()->WindowId() : 0;
    e.button.button = SdlButton(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Stays 1 even for the second press of DoubleClick, so a double click has to be recognised
    // from the presses themselves and not from SDL's count.
    e.button.clicks = 1;
    WindowPoint(pointer_, ScreenSize().y, e.button.x, e.button.y);
    Push(&e);
}

// The frame after the move lets the pointer arrive before the press. A click takes holdFrames + 2
// frames: three by default, two with holdFrames 0.
void InputDriver::ClickAt(glm::vec2 point, int holdFrames, int button) {
    MoveTo(point);
    RunFrames(1);
    ButtonDown(button);
    for (int i = 0; i < holdFrames; ++i) RunFrames(1);
    ButtonUp(button);
    RunFrames(1);
}

void InputDriver::DragAt(glm::vec2 from, glm::vec2 to, int steps) {
    MoveTo(from);
    RunFrames(1);
    ButtonDown(0);
    if (steps <= 0) {  // a flick: press, movement and release all in one frame
        MoveTo(to);
        ButtonUp(0);
        RunFrames(1);
        return;
    }
    RunFrames(1);
    for (int i = 1; i <= steps; ++i) {
        // Each point is computed from the start, not from the previous one, so rounding doesn't
        // build up: from x = 100 to 200 in 5 steps the pointer visits 120, 140, 160, 180 and 200.
        // The release follows in a frame of its own, after the last movement has been seen.
        MoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        RunFrames(1);
    }
    ButtonUp(0);
    RunFrames(1);
}

// Carries both forms SDL offers: whole notches, rounded half away from zero, and the exact amount.
// A delta of 0.4 gives y = 0 with preciseY = 0.4, and -1.5 gives y = -2. The pointer must already
// be over the target, as in Scroll.
void InputDriver::Wheel(float delta) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = world_.WindowBackend() ? world_.WindowBackend()->WindowId() : 0;
    e.wheel.y = static_cast<Sint32>(std::lround(delta));
    e.wheel.preciseY = delta;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Push(&e);
}

void InputDriver::KeyDown(KeyCode key) { PushKey(key, true); }
void InputDriver::KeyUp(KeyCode key) { PushKey(key, false); }

void InputDriver::PushKey(KeyCode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = world_.WindowBackend() ? world_.WindowBackend()->WindowId() : 0;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // The scancode is looked up from the keycode in the current keyboard layout, so both fields
    // describe the same key.
    e.key.keysym.sym = render::SdlBackend::SdlKeyOf(key);
    e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
    Push(&e);
}

// Holding sends no repeat events: the frames pass between one key-down and one key-up.
void InputDriver::PressKey(KeyCode key, int holdFrames) {
    KeyDown(key);
    for (int i = 0; i < holdFrames; ++i) RunFrames(1);
    KeyUp(key);
    RunFrames(1);
}

namespace {
// Relies on A to Z and Alpha0 to Alpha9 being consecutive in KeyCode: 'c' is A + 2. Upper and
// lower case share a key, and no Shift is pressed for capitals. Characters without an entry give
// None and arrive as text only.
KeyCode KeyOfCharacter(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'a'));
    if (c >= 'A' && c <= 'Z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'A'));
    if (c >= '0' && c <= '9') return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (c - '0'));
    switch (c) {
        case ' ': return KeyCode::Space;
        case '-': return KeyCode::Minus;
        case '=': return KeyCode::Equals;
        case ',': return KeyCode::Comma;
        case '.': return KeyCode::Period;
        case '/': return KeyCode::Slash;
        case '`': return KeyCode::BackQuote;
        default: return KeyCode::None;
    }
}
}  // namespace

void InputDriver::Type(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        size_t n = 1;
        const auto lead = static_cast<unsigned char>(text[i]);
        // The first byte of a UTF-8 character tells its length: 0xE4 starts three bytes. Below
        // 0xC0 one byte is taken, which keeps the loop moving even on a stray continuation byte.
        if (lead >= 0xF0) n = 4;
        else if (lead >= 0xE0) n = 3;
        else if (lead >= 0xC0) n = 2;
        // Text that ends in the middle of a character must not be read past its end.
        n = std::min(n, text.size() - i);
        const KeyCode key = n == 1 ? KeyOfCharacter(lead) : KeyCode::None;
        if (key != KeyCode::None) KeyDown(key);
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = world_.WindowBackend() ? world_.WindowBackend()->WindowId() : 0;
        std::memcpy(e.text.text, text.data() + i, n);
        e.text.text[n] = '\0';
        Push(&e);
        RunFrames(1);
        // Pushed after the frame has run, so the release is read in the next frame, along with the
        // next character's press. The extra frame after the loop takes in the last release: "ab"
        // needs three frames.
        if (key != KeyCode::None) KeyUp(key);
        i += n;
    }
    RunFrames(1);
}

namespace {
// Copies text into an event's fixed buffer, cut to fit with its terminator.
template <size_t N>
void copyText(char (&buffer)[N], std::string_view text) {
    // One byte is kept for the terminator, so longer text is cut to N - 1 bytes.
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}
}  // namespace

void InputDriver::Compose(std::string_view text) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    e.edit.windowID = world_.WindowBackend() ? world_.WindowBackend()->WindowId() : 0;
    copyText(e.edit.text, text);
    Push(&e);
    RunFrames(1);
}

// The whole text travels in one event with no key events around it, unlike Type, so handlers see
// several characters arrive at once.
void InputDriver::Commit(std::string_view text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = world_.WindowBackend() ? world_.WindowBackend()->WindowId() : 0;
    copyText(e.text.text, text);
    Push(&e);
    RunFrames(1);
}

::testing::AssertionResult InputDriver::Delivered(GameObject* target, int event, const std::string& gesture,
                                                  const std::function<void()>& play) {
    // The target is compared through ref, and its path is taken now, because the gesture's
    // handlers may destroy the object before a message is built.
    Ptr<GameObject> ref(target);
    std::string path = PathOf(target);
    bool delivered = false;
    std::vector<std::string> others;
    // The listener captures locals by reference, so it has to be disconnected before this method
    // returns. It notes other receivers of the same event, so that a failure can name the first of
    // them.
    const Connection c = ui::EventSystem::Events().Connect([&](GameObject* go, ui::UIEvent e) {
        if (static_cast<int>(e) != event) return;
        if (go == ref.Get()) delivered = true;
        else others.push_back(PathOf(go));
    });
    // The gesture has to run its own frames: an event dispatched after this call would go unseen
    // and count as not delivered.
    play();
    ui::EventSystem::Events().Disconnect(c);
    if (delivered) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << gesture << " '" << path << "' but it got no " << ui::UIEventName(static_cast<ui::UIEvent>(event));
    if (!others.empty()) failure << " ('" << others.front() << "' got it)";
    return failure;
}

::testing::AssertionResult InputDriver::Reach(std::string_view path, GameObject*& go, glm::vec2& at) const {
    std::string why;
    // go is set even when Locate then fails, while at is set only on success; callers use both
    // only after a success.
    go = Find(path, &why);
    if (!go) return ::testing::AssertionFailure() << why;
    return Locate(go, &at);
}

::testing::AssertionResult InputDriver::Click(std::string_view path, int holdFrames) {
    std::string why;
    GameObject* go = Find(path, &why);
    if (!go) return ::testing::AssertionFailure() << why;
    return Click(go, holdFrames);
}

::testing::AssertionResult InputDriver::Click(GameObject* go, int holdFrames) {
    glm::vec2 at;
    // The point is fixed before the gesture begins. If the object moves away during the hover
    // frame, the click lands on the old spot and Delivered reports who got it.
    if (auto reach = Locate(go, &at); !reach) return reach;
    return Delivered(go, static_cast<int>(ui::UIEvent::Click), "clicked", [&] { ClickAt(at, holdFrames); });
}

::testing::AssertionResult InputDriver::DoubleClick(std::string_view path) {
    GameObject* go = nullptr;
    glm::vec2 at;
    if (auto reach = Reach(path, go, at); !reach) return reach;
    return Delivered(go, static_cast<int>(ui::UIEvent::DoubleClick), "double-clicked", [&] {
        // The first click ends with a frame after its release and leaves the pointer in place, so
        // the second needs no move. The whole gesture takes five frames.
        ClickAt(at, 1);
        ButtonDown(0);
        RunFrames(1);
        ButtonUp(0);
        RunFrames(1);
    });
}

::testing::AssertionResult InputDriver::Hover(std::string_view path) {
    GameObject* go = nullptr;
    glm::vec2 at;
    if (auto reach = Reach(path, go, at); !reach) return reach;
    MoveTo(at);
    RunFrames(1);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult InputDriver::Drag(std::string_view path, glm::vec2 delta, int steps) {
    GameObject* go = nullptr;
    glm::vec2 at;
    if (auto reach = Reach(path, go, at); !reach) return reach;
    // Only the starting point is checked; the end may lie off the object or outside the window.
    DragAt(at, at + delta, steps);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult InputDriver::Scroll(std::string_view path, float wheel) {
    GameObject* go = nullptr;
    glm::vec2 at;
    if (auto reach = Reach(path, go, at); !reach) return reach;
    MoveTo(at);
    // Lets the pointer arrive over the object before the wheel turns.
    RunFrames(1);
    Wheel(wheel);
    RunFrames(1);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult InputDriver::ScrollIntoView(GameObject* go, int maxSteps) {
    if (!go) return ::testing::AssertionFailure() << "no object";
    // Looks for the nearest enabled panel that clips, passing over panels that don't, because that
    // one bounds the list to be scrolled.
    ui::Panel* clip = nullptr;
    for (const Transform* t = &go->GetTransform(); t && !clip; t = t->Parent()) {
        auto* p = t->GetGameObject()->GetComponent<ui::Panel>();
        if (p && p->Enabled() && p->GetClipping() == ui::Panel::Clipping::Clip) clip = p;
    }
    for (int step = 0; step < maxSteps; ++step) {
        if (Locate(go)) return ::testing::AssertionSuccess();
        auto* collider = go->GetComponent<ui::Collider>();
        // Without a clipping panel, a collider or an active object, turning the wheel can't help;
        // the Locate at the end then supplies the reason.
        if (!clip || !collider || !go->ActiveInHierarchy()) break;
        const ui::Rect view = clip->VisibleScreenRect();
        const ui::Rect rect = collider->ScreenRect();
        // Aims at the part of the list inside the window, so that a list reaching past an edge
        // still gets the wheel.
        MoveTo(view.Intersect({0.f, 0.f, ScreenSize().x, ScreenSize().y}).Center());
        RunFrames(1);
        // The wheel turned towards the user (negative) brings later items up.
        Wheel(rect.Center().y < view.Center().y ? -1.f : 1.f);
        // Gives the list time to move before its position is measured again. With y up, an item
        // centred at 120 in a view centred at 300 lies below it and gets -1.
        RunFrames(3);
    }
    // Judges the position after the last turn, which the loop has not yet tested; with maxSteps 0
    // this is the only check.
    return Locate(go);
}

::testing::AssertionResult InputDriver::TypeInto(std::string_view path, std::string_view text) {
    // A failed click stops here, so the text doesn't go to whatever else holds the focus. Success
    // means that the click arrived and the text was sent, not that the object accepted it.
    if (auto clicked = Click(path); !clicked) return clicked;
    Type(text);
    return ::testing::AssertionSuccess();
}

}  // namespace engine::testing
