/*
 * Turns touches, mouse and wheel into three results: a tap on a map cell, a camera drag or a zoom.
 * Update reads the devices each frame and passes presses, holds and releases to HandleInput, whose
 * state goes from WaitForInput to FirstClick and, once the pointer has travelled far enough, to
 * CameraMoving. Only a release still in FirstClick reaches resolveTap, which finds the cell and
 * reports it to the battle. Pinch and wheel bypass those states and go through pinchStep.
 */
#include "battle/InputManager.h"

#include <cmath>

#include "battle/Battlefield.h"
#include "battle/CameraScrolling.h"
#include "battle/hexmap/HexMapManager.h"
#include "core/ClientEvents.h"
#include "core/SceneManager.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/input/Input.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Time.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Collider.h"
#include "engine/system/Application.h"
#include "engine/ui/EventSystem.h"

ENGINE_COMPONENT(InputManager)

engine::Ptr<InputManager> InputManager::Instance;

namespace {
bool InBattleScene() { return SceneManager::gameMode == GameMode::Battlefield; }
bool WindowOpen() { return SceneManager::Instance && SceneManager::Instance->IsOpenWindow(); }
}  // namespace

void InputManager::Deserialize(engine::content::Fields& fields) { fields.Get("touchZoneLimit", touchZoneLimit); }

void InputManager::Awake() {
    Instance = this;
    lastClickPoint = Point::Unspecified;
}

void InputManager::Start() {
    // Needed only in battle, since HandleInput drops everything in other scenes before a ray is
    // cast.
    if (InBattleScene()) terrainMask_ = engine::Layers::MaskOf({"Terrain"});
}

void InputManager::SetEnableMovingInput(bool value) {
    // Enabling is refused while a window is open or, in battle, without a living own unit, and
    // then flag and state stay as they were. Disabling always succeeds.
    if (value) {
        if (WindowOpen()) return;
        if (InBattleScene()) {
            Battlefield* battlefield = Battlefield::Instance.Get();
            if (!battlefield || !battlefield->selfUnitAlive) return;
        }
    }
    enableMovingInput_ = value;
    // Forgets a press in progress, so that its release does not count as a tap under the new
    // setting. Camera drags do not look at the flag.
    state_ = InputState::WaitForInput;
}

bool InputManager::IsOverInterface(glm::vec2 point) { return engine::ui::EventSystem::Raycast(point) != nullptr; }

void InputManager::Update() {
    using engine::Input;
    using engine::TouchPhase;
    if (!SceneManager::Instance || SceneManager::LockControls()) return;
    double now = engine::Time::RealTime();
    // For kPinchLockout after a pinch all input is dropped, so that the finger lifted last does
    // not tap or drag. Zero means that no lockout is running.
    if (lastPinchEnd_ > 0.0) {
        if (now - lastPinchEnd_ < kPinchLockout) return;
        lastPinchEnd_ = 0.0;
    }
    if (Input::TouchCount() == 1) {
        // A remembered distance with one finger left means the pinch ended without an Ended phase
        // being seen here; the state restarts, so that finger cannot complete an old press.
        if (previousFingerDistance_ != 0.f) {
            previousFingerDistance_ = 0.f;
            state_ = InputState::WaitForInput;
        }
        engine::Touch t = Input::GetTouch(0);
        switch (t.phase) {
            case TouchPhase::Began: HandleInput(UserInputType::ClickDown, t.position); break;
            case TouchPhase::Ended: HandleInput(UserInputType::ClickUp, t.position); break;
            case TouchPhase::Moved: HandleInput(UserInputType::Pressed, t.position); break;
            default:
                // A finger that reports no movement still has its distance checked while it may
                // become a tap, but it does not drive a camera drag.
                if (state_ == InputState::FirstClick) HandleInput(UserInputType::Pressed, t.position);
                break;
        }
    } else if (Input::TouchCount() == 2) {
        engine::Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
        if (a.phase == TouchPhase::Ended || b.phase == TouchPhase::Ended) {
            previousFingerDistance_ = 0.f;
            lastPinchEnd_ = now;
        } else {
            pinchStep();
        }
    }
    if (SceneManager::useMouse) {
        glm::vec2 p = Input::MousePosition();
        // A click shorter than a frame is down and up in the same frame: both are handled, the
        // press first, so that it is a tap like any other.
        const bool down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0);
        // The press counts where it happened: a quick drag whose release came in the same frame
        // still travelled from there.
        if (down) HandleInput(UserInputType::ClickDown, Input::MousePressPosition(0));
        if (up) {
            HandleInput(UserInputType::ClickUp, p);
        } else if (!down && Input::GetMouseButton(0)) {
            HandleInput(UserInputType::Pressed, p);
        }
        // The wheel zooms like a pinch, under the same conditions.
        if (Input::TouchCount() != 2) pinchStep();
    }
}

// Zooms by the change in finger distance or, failing that, by the wheel. Nothing happens while a
// window is open or while the pointer, or the first finger, is over the interface.
void InputManager::pinchStep() {
    using engine::Input;
    if (WindowOpen() || !InBattleScene()) return;
    // With no fingers down only the wheel zooms: the interface is hit-tested only when it turned,
    // so that a frame's one hit test is the event system's.
    if (Input::TouchCount() == 0 && (!SceneManager::useMouse || Input::GetAxisRaw("Mouse ScrollWheel") == 0.f)) return;
    glm::vec2 pointer = Input::TouchCount() > 0 ? Input::GetTouch(0).position : Input::MousePosition();
    if (IsOverInterface(pointer)) return;
    float amount = 0.f;
    if (Input::TouchCount() == 2) {
        float d = glm::length(Input::GetTouch(0).position - Input::GetTouch(1).position);
        // The first frame of a pinch only stores its distance, which avoids a jump. Going from 200
        // to 230 then zooms by 30, and moving the fingers together gives a negative amount.
        if (previousFingerDistance_ != 0.f) amount = d - previousFingerDistance_;
        previousFingerDistance_ = d;
    }
    if (SceneManager::useMouse && amount == 0.f) amount = Input::GetAxisRaw("Mouse ScrollWheel");
    if (amount != 0.f) {
        if (Battlefield* battlefield = Battlefield::Instance.Get()) battlefield->OnZoomCamera(amount);
    }
}

void InputManager::HandleInput(UserInputType type, glm::vec2 point) {
    if (!InBattleScene()) return;
    switch (type) {
        case UserInputType::ClickDown:
            // A press on the interface leaves the state at WaitForInput, so its release cannot
            // become a tap on the map behind.
            if (IsOverInterface(point)) return;
            touchStart_ = point;
            if (state_ == InputState::WaitForInput) state_ = InputState::FirstClick;
            if (CameraScrolling* s = CameraScrolling::Instance.Get()) s->StopMoving();
            break;
        case UserInputType::Pressed:
            // There is no way back from CameraMoving before the release: a drag that returns to
            // its start is still not a tap.
            if (state_ == InputState::FirstClick && glm::length(point - touchStart_) >= touchZoneLimit) {
                state_ = InputState::CameraMoving;
            }
            if (state_ == InputState::CameraMoving) {
                if (CameraScrolling* s = CameraScrolling::Instance.Get()) s->Move();
            }
            break;
        case UserInputType::ClickUp:
            // The distance is measured again because a quick drag may be released without any
            // Pressed step in between.
            if (state_ == InputState::FirstClick && enableMovingInput_ && !IsOverInterface(point) &&
                glm::length(point - touchStart_) < touchZoneLimit) {
                resolveTap(point);
            }
            state_ = InputState::WaitForInput;
            break;
    }
}

void InputManager::resolveTap(glm::vec2 point) {
    // Cleared first, so that a tap that misses the terrain or the map leaves no earlier cell or
    // object behind.
    lastClickObject = nullptr;
    lastClickPoint = Point::Unspecified;
    engine::scene3d::Camera* camera = engine::scene3d::Camera::Main();
    HexMapManager* map = HexMapManager::Instance.Get();
    if (!camera || !map) return;
    engine::scene3d::RaycastHit hit;
    engine::scene3d::Ray ray = camera->ScreenPointToRay(point);
    if (!engine::scene3d::Physics::Raycast(ray, hit, engine::scene3d::Physics::kInfinity, terrainMask_)) return;
    lastClickPoint = map->GetCellIndexByPosition(hit.point);
    if (!map->IsInsideMap(lastClickPoint)) {
        lastClickPoint = Point::Unspecified;
        return;
    }
    std::vector<BaseObject*> objects = map->GetObjectsByCellIndex(lastClickPoint);
    // Only the first object of the cell is reported; an empty cell is still a valid tap and passes
    // null.
    BaseObject* first = objects.empty() ? nullptr : objects.front();
    lastClickObject = first;
    if (Battlefield* battlefield = Battlefield::Instance.Get()) battlefield->OnBattlefieldClick(lastClickPoint, first);
    // Sent after the battle has handled the click, and also when there is no battle object.
    ClientEvents::battlefieldTapped.Emit(lastClickPoint);
}
