/*
 * Places the sound listener above the terrain point at the centre of the camera's view. The camera
 * and terrain are reached through the functions given to SetSceneView, which must be set before
 * Start because the terrain ones are copied there. Each Update then compares the camera with its
 * last recorded position and, after a large enough move, casts a ray and sets the listener's
 * position.
 */
#include "core/sound/ListenerController.h"

#include <glm/gtc/quaternion.hpp>

#include "core/Constants.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/scene/Transform.h"

ENGINE_COMPONENT(ListenerController)

namespace {
ListenerController::SceneView& View() {
    static ListenerController::SceneView view;
    return view;
}
}  // namespace

engine::Ptr<ListenerController> ListenerController::instance_;

ListenerController::~ListenerController() {
    // Only the current instance clears the handle, so an old listener destroyed late doesn't
    // remove its successor.
    if (instance_ == this) instance_.Reset();
}

void ListenerController::SetSceneView(SceneView view) { View() = std::move(view); }

void ListenerController::Awake() { instance_ = engine::Ptr<ListenerController>(this); }

void ListenerController::OnDestroy() {
    if (instance_ == this) instance_.Reset();
}

void ListenerController::Start() {
    const SceneView& view = View();
    if (view.cameraPosition) {
        if (auto cam = view.cameraPosition()) lastCamPos = *cam;
    }
    engine::Transform& t = GetTransform();
    // Turns the listener half a circle (pi radians) around the up axis, on top of the rotation it
    // already has.
    t.SetRotation(glm::angleAxis(glm::pi<float>(), Constants::sUpDirection) * t.Rotation());
    // The terrain functions stay fixed from here on, while the camera functions are read afresh
    // from the view in each Update.
    terrainHit_ = view.terrainHit;
    terrainPosition_ = view.terrainPosition;
}

void ListenerController::Update() {
    const SceneView& view = View();
    if (!view.cameraPosition) return;
    std::optional<glm::vec3> cam = view.cameraPosition();
    if (!cam || glm::distance(*cam, lastCamPos) < threshold) return;
    lastCamPos = *cam;
    if (!view.viewportRay || !terrainHit_) return;
    std::optional<ViewRay> ray = view.viewportRay(viewPortCenter);
    if (!ray) return;
    std::optional<glm::vec3> hit = terrainHit_(*ray, kRayLength);
    if (!hit) return;
    glm::vec3 terrain = terrainPosition_ ? terrainPosition_().value_or(*hit) : *hit;
    // The height grows with the camera's distance from the terrain's position, or from the hit if
    // there is none: 50 units away puts the listener 5 above the hit.
    listenerPos = *hit + Constants::sUpDirection * (heightAboveTerraineScale * glm::distance(*cam, terrain));
    GetTransform().SetPosition(listenerPos);
}
