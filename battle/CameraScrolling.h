#pragma once
// CameraScrolling: the player's control of the battle camera rig: panning by dragging, zooming by
// pinching (or the mouse wheel), both scaled by the present zoom, and a switch that turns the
// player's control off. Sits on the battle's main camera beside the rig.
#include "battle/RtsCamera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

class CameraScrolling : public engine::Component {
public:
    ENGINE_TYPE_NAME(CameraScrolling)
    static engine::Ptr<CameraScrolling> Instance;

    engine::Ptr<RtsCamera> _rtsCamera;
    bool AllowZoom = true;
    bool AllowPan = true;
    float MinPanSpeed = 0.5f;
    float MaxPanSpeed = 5.f;
    float MinTouchMoveDampening = 20.f;
    float MaxTouchMoveDampening = 40.f;
    float MinTouchZoomSpeed = 0.1f;
    float MaxTouchZoomSpeed = 0.3f;
    bool EnableCameraControl = true;

    // A pinch amount in pixels (positive: the fingers spread, the camera comes closer).
    void Zoom(float scroll);
    // Pans by the pointer's raw movement in this frame.
    void Move();
    void StopZooming();
    void StopMoving() {}

    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Awake() override;
    void Start() override;
};
