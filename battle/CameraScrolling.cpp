/*
 * Turns scroll and pointer input into zooming and panning of the RtsCamera on the same object.
 * Start looks up that rig and keeps it, in battlefield mode only; until then Zoom, Move and
 * StopZooming do nothing. Zoom and Move both scale their response by the rig's zoom fraction, and
 * the deserialized switches can turn them off separately or together.
 */
#include "battle/CameraScrolling.h"

#include <cmath>
#include <optional>

#include <glm/gtc/quaternion.hpp>

#include "battle/hexmap/BattlefieldSettings.h"
#include "core/SceneManager.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Ray.h"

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
    // Without battlefield settings the rig keeps its own maximum distance and tilt; the rotation
    // is zeroed either way.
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
    // With speeds 1 and 5 and a fraction of 0.5 the speed is 3, so a scroll of 2 shortens the
    // distance by 6.
    float speed = MinTouchZoomSpeed + (MaxTouchZoomSpeed - MinTouchZoomSpeed) * t;
    rig->SetCurrentDistance(rig->CurrentDistance() - speed * scroll);
}

void CameraScrolling::Move() {
    RtsCamera* rig = _rtsCamera.Get();
    if (!EnableCameraControl || !AllowPan || !rig) return;
    const float t = rig->ZoomFraction();
    // Blends the opposite way to the zoom speed: fraction 0 gives the maximum dampening, fraction
    // 1 the minimum.
    rig->MoveDampening = MaxTouchMoveDampening + (MinTouchMoveDampening - MaxTouchMoveDampening) * t;
    const glm::vec2 delta(engine::Input::GetAxisRaw("Mouse X"), engine::Input::GetAxisRaw("Mouse Y"));
    const glm::vec2 now = engine::Input::MousePosition();
    // The ground under the pointer follows it: the look-at point moves by how far the pointer's
    // ground point moved this frame, whatever the zoom (the raw axes are screen pixels, so a
    // fixed speed per pixel would race at a distance and crawl near).
    auto* camera = GetGameObject()->GetComponent<engine::scene3d::Camera>();
    if (!camera) camera = engine::scene3d::Camera::Main();
    if (!camera) return;
    const float height = rig->LookAt.y;
    auto ground = [&](glm::vec2 screen) -> std::optional<glm::vec3> {
        const engine::scene3d::Ray ray = camera->ScreenPointToRay(screen);
        // A ray almost parallel to the ground would divide by nearly zero.
        if (std::abs(ray.direction.y) < 1e-4f) return std::nullopt;
        const float along = (height - ray.origin.y) / ray.direction.y;
        // The plane lies behind the ray, as when the pointer is above the horizon.
        if (along <= 0.f) return std::nullopt;
        return ray.At(along);
    };
    // Both points use the current camera, so only pointer motion counts. Dragging the ground point
    // from x = 3 to x = 5 gives a move of -2, which brings the grabbed point back under the
    // pointer.
    const std::optional<glm::vec3> from = ground(now - delta), to = ground(now);
    if (!from || !to) return;
    glm::vec3 move = *from - *to;
    // The rig turns its move vector by its rotation; hand it the move in the rig's own frame.
    move = glm::inverse(glm::angleAxis(glm::radians(rig->Rotation), glm::vec3(0.f, 1.f, 0.f))) * glm::vec3(move.x, 0.f, move.z);
    rig->AddToPosition(move.x, 0.f, move.z);
    // Only a real pan ends following; a still pointer leaves it running.
    if (std::abs(move.x) > 0.001f || std::abs(move.z) > 0.001f) rig->EndFollow();
}

void CameraScrolling::StopZooming() {
    if (EnableCameraControl && _rtsCamera) _rtsCamera->StopZooming();
}
