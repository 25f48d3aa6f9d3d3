#include "battle/CameraScrolling.h"

#include <cmath>

#include "battle/hexmap/BattlefieldSettings.h"
#include "core/SceneManager.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"

ENGINE_COMPONENT(CameraScrolling)

engine::Ptr<CameraScrolling> CameraScrolling::Instance;

void CameraScrolling::Deserialize(engine::content::Fields& fields) {
    fields.Get("AllowZoom", AllowZoom);
    fields.Get("AllowPan", AllowPan);
    fields.Get("MinTouchMoveDampening", MinTouchMoveDampening);
    fields.Get("MaxTouchMoveDampening", MaxTouchMoveDampening);
    fields.Get("MinTouchZoomSpeed", MinTouchZoomSpeed);
    fields.Get("MaxTouchZoomSpeed", MaxTouchZoomSpeed);
    fields.Get("EnableCameraControl", EnableCameraControl);
}

void CameraScrolling::Awake() {
    Instance = this;
    MinPanSpeed = 0.5f;
    MaxPanSpeed = 5.f;
}

void CameraScrolling::Start() {
    if (SceneManager::gameMode != GameMode::Battlefield) return;
    RtsCamera* rig = GetGameObject()->GetComponent<RtsCamera>();
    _rtsCamera = rig;
    if (!rig) return;
    if (BattlefieldSettings* settings = BattlefieldSettings::Instance.Get()) {
        rig->MaxDistance = settings->cameraMaxDist;
        rig->Tilt = settings->cameraStartTilt;
    }
    rig->Rotation = 0.f;
}

void CameraScrolling::Zoom(float scroll) {
    RtsCamera* rig = _rtsCamera.Get();
    if (!EnableCameraControl || !rig || !AllowZoom) return;
    float t = rig->ZoomFraction();
    float speed = MinTouchZoomSpeed + (MaxTouchZoomSpeed - MinTouchZoomSpeed) * t;
    rig->SetCurrentDistance(rig->CurrentDistance() - speed * scroll);
}

void CameraScrolling::Move() {
    RtsCamera* rig = _rtsCamera.Get();
    if (!EnableCameraControl || !AllowPan || !rig) return;
    float t = rig->ZoomFraction();
    float speed = MinPanSpeed + (MaxPanSpeed - MinPanSpeed) * t;
    rig->MoveDampening = MaxTouchMoveDampening + (MinTouchMoveDampening - MaxTouchMoveDampening) * t;
    float dx = engine::Input::GetAxisRaw("Mouse X");
    float dy = engine::Input::GetAxisRaw("Mouse Y");
    rig->AddToPosition(-speed * dx, 0.f, -speed * dy);
    if (std::abs(speed * dx) > 0.001f || std::abs(speed * dy) > 0.001f) rig->EndFollow();
}

void CameraScrolling::StopZooming() {
    if (EnableCameraControl && _rtsCamera) _rtsCamera->StopZooming();
}
