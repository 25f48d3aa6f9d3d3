/*
 * Keeps a camera looking at a point on the battlefield and lets it glide towards the values asked
 * for. Callers set the public targets for place, distance, turn and tilt; ProcessCameraUpdate
 * limits them, moves the current values after them and places the camera. The smoothed look-at
 * point lives in the position of a separate marker object, so that marker is needed even while it
 * is invisible. Awake has to run first, as it creates the marker and copies the starting values.
 * The border margin from OnStartInit is shared by all cameras.
 */
#include "battle/RtsCamera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "battle/Battlefield.h"
#include "battle/hexmap/BattlefieldSettings.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Collider.h"
#include "engine/scene3d/MeshBuilder.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/system/Application.h"

ENGINE_COMPONENT(RtsCamera)

float RtsCamera::borderMargin_ = 0.f;

namespace {
// Moves an angle towards another by a fraction of the shorter way round the circle.
float LerpAngle(float from, float to, float t) {
    // From 350 to 10 the difference is -340, which becomes 20, so half the way gives 360 and not
    // 180. The result is not brought back into 0 to 360.
    float delta = std::fmod(to - from, 360.f);
    if (delta > 180.f) delta -= 360.f;
    if (delta < -180.f) delta += 360.f;
    return from + delta * std::clamp(t, 0.f, 1.f);
}
glm::quat Orientation(float tilt, float rotation) {
    // Tilt about the camera's own x axis first, then the turn about the world's vertical.
    return glm::angleAxis(glm::radians(rotation), glm::vec3(0.f, 1.f, 0.f)) *
           glm::angleAxis(glm::radians(tilt), glm::vec3(1.f, 0.f, 0.f));
}
}  // namespace

void RtsCamera::Deserialize(engine::content::Fields& fields) {
    fields.Get("LookAt", LookAt);
    fields.Get("Distance", Distance);
    fields.Get("Rotation", Rotation);
    fields.Get("Tilt", Tilt);
    fields.Get("Smoothing", Smoothing);
    fields.Get("MoveDampening", MoveDampening);
    fields.Get("ZoomDampening", ZoomDampening);
    fields.Get("RotationDampening", RotationDampening);
    fields.Get("TiltDampening", TiltDampening);
    fields.Get("MinBounds", MinBounds);
    fields.Get("MaxBounds", MaxBounds);
    fields.Get("MinDistance", MinDistance);
    fields.Get("MaxDistance", MaxDistance);
    fields.Get("MinTilt", MinTilt);
    fields.Get("MaxTilt", MaxTilt);
    fields.Get("TerrainHeightViaPhysics", TerrainHeightViaPhysics);
    // The masks are read as signed numbers and cast bit for bit, so -1 selects all layers. An
    // absent field leaves the mask as it was.
    int mask = 0;
    if (fields.Get("TerrainPhysicsLayerMask", mask)) TerrainPhysicsLayerMask = static_cast<unsigned>(mask);
    fields.Get("LookAtHeightOffset", LookAtHeightOffset);
    fields.Get("TargetVisbilityViaPhysics", TargetVisbilityViaPhysics);
    if (fields.Get("TargetVisibilityIgnoreLayerMask", mask)) TargetVisibilityIgnoreLayerMask = static_cast<unsigned>(mask);
    fields.Get("FollowBehind", FollowBehind);
    fields.Get("FollowRotationOffset", FollowRotationOffset);
    fields.Get("ShowDebugCameraTarget", ShowDebugCameraTarget);
    fields.Get("maxDeltaTime", maxDeltaTime);
}

void RtsCamera::OnStartInit() { OnStartInit(engine::Application::ScreenWidth(), engine::Application::ScreenHeight()); }

// Works out the side margin from the screen shape: 0 at 4:3 or narrower, 5 at 2:1 or wider. 1920
// by 1080 gives about 3.33. A size without a positive width and height counts as 4:3.
void RtsCamera::OnStartInit(int w, int h) {
    float a = h > 0 && w > 0 ? static_cast<float>(w) / static_cast<float>(h) : 4.f / 3.f;
    // 4:3 exactly, so that a 4:3 screen has no margin at all (1.333 would leave a trace of one).
    constexpr float kFourThirds = 4.f / 3.f;
    a = std::clamp(a, kFourThirds, 2.f);
    borderMargin_ = 5.f * (a - kFourThirds) / (2.f - kFourThirds);
}

void RtsCamera::Awake() {
    // Current and wished values start out equal, so the first update has nothing to glide over.
    initialDistance_ = currentDistance_ = Distance;
    initialRotation_ = currentRotation_ = Rotation;
    initialTilt_ = currentTilt_ = Tilt;
    initialLookAt_ = LookAt;
    engine::GameObject* marker = GetGameObject()->GetWorld().CreateGameObject("CameraTarget");
    marker->GetTransform().SetPosition(LookAt);
    marker->GetTransform().SetLocalScale(glm::vec3(0.5f));
    auto* renderer = marker->AddComponent<engine::scene3d::MeshRenderer>();
    renderer->mesh = engine::scene3d::MeshBuilder::Prism(12, 0.5f, 1.f, {0.f, 1.f, 0.f, 1.f});
    renderer->SetEnabled(false);
    marker_ = marker;
}

void RtsCamera::OnDestroy() {
    // The marker is an object of its own in the world and would outlast the camera. It may already
    // be gone, hence the check.
    if (engine::GameObject* m = marker_.Get()) m->GetWorld().Destroy(m);
}

float RtsCamera::ZoomFraction() const {
    float range = MaxDistance - MinDistance;
    // Equal limits would divide by zero. Written this way round, the test also catches a range
    // that is not a number.
    if (!(std::abs(range) > 1e-6f)) return 0.f;
    return std::clamp((Distance - MinDistance) / range, 0.f, 1.f);
}

void RtsCamera::SetCurrentDistance(float value) {
    // The inner max keeps the limits in order, which std::clamp requires. Wished and current
    // distance are both set, so the zoom does not glide.
    float d = std::clamp(value, MinDistance, std::max(MinDistance, MaxDistance));
    Distance = d;
    currentDistance_ = d;
}

void RtsCamera::ImmediatelyRotate(float angle) {
    Rotation = angle;
    currentRotation_ = angle;
}

void RtsCamera::JumpTo(const glm::vec3& position, bool snap) {
    // Following has to end first, or the next update would overwrite LookAt with the followed
    // object's position.
    EndFollow();
    LookAt = position;
    if (snap && marker_) marker_->GetTransform().SetPosition(position);
}

void RtsCamera::JumpTo(const engine::GameObject* object, bool snap) {
    if (object) JumpTo(object->GetTransform().Position(), snap);
}

void RtsCamera::Follow(engine::GameObject* object, bool snap) {
    // A null object ends the following.
    followed_ = object;
    if (object && snap) LookAt = object->GetTransform().Position();
}

float RtsCamera::groundHeight(float x, float z) const {
    if (!TerrainHeightViaPhysics) return 0.f;
    engine::scene3d::Ray ray{{x, MaxBounds.y, z}, {0.f, -1.f, 0.f}};
    engine::scene3d::RaycastHit hit;
    // The ray starts at the top of the bounds, and the extra unit lets it reach ground lying
    // exactly at the bottom. Without a hit the height is 0.
    float length = MaxBounds.y - MinBounds.y + 1.f;
    if (engine::scene3d::Physics::Raycast(ray, hit, length, TerrainPhysicsLayerMask)) return hit.point.y;
    return 0.f;
}

void RtsCamera::updateBounds() {
    BattlefieldSettings* settings = BattlefieldSettings::Instance.Get();
    if (!settings) return;
    Battlefield* battlefield = Battlefield::Instance.Get();
    size_t side = static_cast<size_t>(battlefield ? battlefield->SideIndex() : 0);
    // The allowed area depends on the zoom, so it is worked out anew on each update, before LookAt
    // is limited to it.
    float t = ZoomFraction();
    MinBounds = glm::mix(settings->CameraMinDistMinBounds[side], settings->CameraMaxDistMinBounds[side], t);
    MaxBounds = glm::mix(settings->CameraMinDistMaxBounds[side], settings->CameraMaxDistMaxBounds[side], t);
    // The margin grows with distance: a margin of 3 takes 1.5 from each side at distance 25 and 3
    // at 50.
    float margin = borderMargin_ * Distance / 50.f;
    MinBounds.x += margin;
    MaxBounds.x -= margin;
    // If the margins overlap, the area shrinks to a line instead of turning inside out.
    if (MinBounds.x > MaxBounds.x) MinBounds.x = MaxBounds.x;
    if (MinBounds.z > MaxBounds.z) MinBounds.z = MaxBounds.z;
}

void RtsCamera::ProcessCameraUpdate(bool pImmediately) {
    updateBounds();
    if (engine::GameObject* f = followed_.Get()) {
        LookAt = f->GetTransform().Position();
    } else {
        glm::vec3 m{move_.x, 0.f, move_.z};
        // The requested move is relative to the view, so it is turned by the wished rotation
        // before it is added.
        m = glm::angleAxis(glm::radians(Rotation), glm::vec3(0.f, 1.f, 0.f)) * m;
        LookAt += m;
        LookAt.y = groundHeight(LookAt.x, LookAt.z);
    }
    // Both branches above set the height afresh, so the offset does not pile up from update to
    // update.
    LookAt.y += LookAtHeightOffset;
    Tilt = std::clamp(Tilt, MinTilt, std::max(MinTilt, MaxTilt));
    Distance = std::clamp(Distance, MinDistance, std::max(MinDistance, MaxDistance));
    LookAt = glm::clamp(LookAt, MinBounds, glm::max(MinBounds, MaxBounds));

    engine::Transform* markerT = marker_ ? &marker_->GetTransform() : nullptr;
    glm::vec3 markerPos = markerT ? markerT->Position() : LookAt;
    if (!Smoothing || pImmediately) {
        currentDistance_ = Distance;
        currentRotation_ = Rotation;
        currentTilt_ = Tilt;
        markerPos = LookAt;
    } else {
        // The cap keeps one long frame from making the camera leap.
        float s = std::min(maxDeltaTime, engine::Time::DeltaTime());
        currentRotation_ = LerpAngle(currentRotation_, Rotation, s * RotationDampening);
        // Each update covers a share of what is left: a step of 0.02 with a dampening of 5 closes
        // a tenth of the gap. The limit of 1 prevents overshooting.
        currentDistance_ += (Distance - currentDistance_) * std::clamp(s * ZoomDampening, 0.f, 1.f);
        currentTilt_ = LerpAngle(currentTilt_, Tilt, s * TiltDampening);
        markerPos += (LookAt - markerPos) * std::clamp(s * MoveDampening, 0.f, 1.f);
    }
    if (markerT) markerT->SetPosition(markerPos);
    // Movement counts for one update and has to be requested again for the next.
    move_ = glm::vec3(0.f);

    if (engine::GameObject* f = followed_.Get()) {
        if (FollowBehind) {
            glm::vec3 back = f->GetTransform().Rotation() * glm::vec3(0.f, 0.f, -1.f);
            back.y = 0.f;
            float angle = 0.f;
            if (glm::length(back) > 1e-6f) {
                back = glm::normalize(back);
                angle = glm::degrees(std::acos(std::clamp(back.z, -1.f, 1.f)));
                if (back.x < 0.f) angle = -angle;
            }
            // For a unit facing +z the backward angle is 180, and the sum of 360 looks along +z
            // from behind it. The current rotation is set too, so the turn is not smoothed.
            Rotation = currentRotation_ = angle + 180.f + FollowRotationOffset;
        }
        glm::vec3 fp = f->GetTransform().Position();
        // The view is tested once the marker is within 1 unit of the target on the ground; before
        // that the ray would start somewhere else.
        if (TargetVisbilityViaPhysics && glm::length(glm::vec2(markerPos.x - fp.x, markerPos.z - fp.z)) <= 1.f) {
            glm::vec3 toCamera = Orientation(currentTilt_, currentRotation_) * glm::vec3(0.f, 0.f, -1.f);
            engine::scene3d::RaycastHit hit;
            if (engine::scene3d::Physics::Raycast({markerPos, toCamera}, hit, Distance, ~TargetVisibilityIgnoreLayerMask) &&
                hit.gameObject != marker_.Get()) {
                // The camera moves to just in front of the obstacle. Distance keeps the player's
                // wish, so with smoothing the camera glides back out once the view is clear.
                currentDistance_ = hit.distance - 0.1f;
            }
        }
    }

    glm::quat q = Orientation(currentTilt_, currentRotation_);
    GetTransform().SetRotation(q);
    GetTransform().SetPosition(markerPos + q * glm::vec3(0.f, 0.f, -currentDistance_));
    if (auto* camera = GetGameObject()->GetComponent<engine::scene3d::Camera>(); camera && camera->orthographic) {
        // In an orthographic view distance does not change the size of things, so the zoom has to
        // act on the view size.
        camera->orthographicSize = currentDistance_;
    }
    if (ShowDebugCameraTarget != markerShown_ && marker_) {
        markerShown_ = ShowDebugCameraTarget;
        if (auto* r = marker_->GetComponent<engine::scene3d::MeshRenderer>()) r->SetEnabled(markerShown_);
    }
}
