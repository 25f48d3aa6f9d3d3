#pragma once
// InputManager: turns touches and the mouse into what a player does on the battlefield: a tap on
// a cell (handed to the battle controller with the first object standing there), a drag that pans
// the camera and a pinch (or the mouse wheel) that zooms it. A press that travels touchZoneLimit
// pixels or more is a drag, never a tap; a press on the interface is left to the interface. Cell
// taps can be switched off as a whole (EnableMovingInput).
#include <glm/vec2.hpp>

#include "core/Point.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

class BaseObject;

enum class InputState { WaitForInput, FirstClick, CameraMoving };
enum class UserInputType { ClickDown = 0, ClickUp = 1, Pressed = 2 };

class InputManager : public engine::Component {
public:
    ENGINE_TYPE_NAME(InputManager)
    static engine::Ptr<InputManager> Instance;
    // After a finger of a pinch is lifted, input waits this long (real time).
    static constexpr double kPinchLockout = 0.2;

    float touchZoneLimit = 50.f;
    Point lastClickPoint = Point::Unspecified;
    engine::Ptr<BaseObject> lastClickObject;

    bool EnableMovingInput() const { return enableMovingInput_; }
    // Switching on is refused while a window is open or the player's tank is missing or dead.
    void SetEnableMovingInput(bool value);
    InputState State() const { return state_; }

    // One pointer event at a screen point (pixels, origin bottom-left).
    void HandleInput(UserInputType type, glm::vec2 point);
    // Whether the point lies over an element of the interface.
    static bool IsOverInterface(glm::vec2 point);

    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void resolveTap(glm::vec2 point);
    void pinchStep();

    bool enableMovingInput_ = false;
    InputState state_ = InputState::WaitForInput;
    glm::vec2 touchStart_{0.f};
    unsigned terrainMask_ = 0;
    float previousFingerDistance_ = 0.f;
    double lastPinchEnd_ = 0.0;
};
