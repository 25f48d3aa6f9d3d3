#pragma once
// RtsCamera: the battle's camera rig. It orbits a look-at point on the ground: wanted values
// (look-at point, distance, rotation about the vertical axis, tilt) are set by gestures, the
// battle and the tutorial; current values follow them with damping once per frame, after every
// other per-frame update. The look-at point stays inside bounds that depend on the zoom and the
// player's side (from BattlefieldSettings), narrowed on wide screens so that the map's edge stays
// in view. The rig can follow a moving object.
//
// The rig sits on the camera's object and places it: orientation (tilt, rotation, 0), position
// the look-at marker plus that orientation applied to (0, 0, -distance).
#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

class RtsCamera : public engine::Component {
public:
    ENGINE_TYPE_NAME(RtsCamera)

    glm::vec3 LookAt{0.f};
    float Distance = 16.f;
    float Rotation = 0.f;
    float Tilt = 45.f;
    bool Smoothing = true;
    float MoveDampening = 5.f;
    float ZoomDampening = 5.f;
    float RotationDampening = 5.f;
    float TiltDampening = 5.f;
    glm::vec3 MinBounds{-100.f};
    glm::vec3 MaxBounds{100.f};
    float MinDistance = 8.f;
    float MaxDistance = 32.f;
    float MinTilt = 30.f;
    float MaxTilt = 85.f;
    bool TerrainHeightViaPhysics = false;
    unsigned TerrainPhysicsLayerMask = ~0u;
    float LookAtHeightOffset = 0.f;
    bool TargetVisbilityViaPhysics = false;
    unsigned TargetVisibilityIgnoreLayerMask = 0;
    bool FollowBehind = false;
    float FollowRotationOffset = 0.f;
    bool ShowDebugCameraTarget = false;
    float maxDeltaTime = 0.01f;

    // The border margin coefficient from the screen's aspect ratio: 0 on 4:3 (and on a screen
    // without height), 5 on 2:1 and wider.
    static void OnStartInit();
    static void OnStartInit(int screenWidth, int screenHeight);
    static float BorderMarginCoefficient() { return borderMargin_; }

    void ProcessCameraUpdate(bool pImmediately);
    void JumpTo(const glm::vec3& position, bool snap);
    void JumpTo(const engine::GameObject* object, bool snap);
    void Follow(engine::GameObject* object, bool snap);
    void EndFollow() { Follow(nullptr, false); }
    void AddToPosition(float dx, float dy, float dz) { move_ += glm::vec3(dx, dy, dz); }
    void ImmediatelyRotate(float angle);
    void StopZooming() { Distance = currentDistance_; }

    bool IsFollowing() const { return static_cast<bool>(followed_); }
    float CurrentDistance() const { return currentDistance_; }
    void SetCurrentDistance(float value);
    float CurrentRotation() const { return currentRotation_; }
    float CurrentTilt() const { return currentTilt_; }
    // The zoom as a fraction: 0 at the smallest distance, 1 at the largest (0 when they are equal).
    float ZoomFraction() const;
    engine::GameObject* Marker() const { return marker_.Get(); }

    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Awake() override;
    void LateUpdate() override { ProcessCameraUpdate(false); }
    void OnDestroy() override;

private:
    float groundHeight(float x, float z) const;
    void updateBounds();

    static float borderMargin_;
    glm::vec3 initialLookAt_{0.f};
    float initialDistance_ = 16.f, initialRotation_ = 0.f, initialTilt_ = 45.f;
    float currentDistance_ = 16.f, currentRotation_ = 0.f, currentTilt_ = 45.f;
    glm::vec3 move_{0.f};
    engine::Ptr<engine::GameObject> marker_;
    engine::Ptr<engine::GameObject> followed_;
    bool markerShown_ = false;
};
