#pragma once
// ListenerController: keeps the battle's listener above the point of the terrain that
// the main camera looks at, so that battle sounds are damped by their distance from
// what the player sees. It moves the listener only when the camera has moved by at
// least `threshold` since the last placement.
//
// Seam (wired by the scene framework and the battle camera): SetSceneView gives the
// main camera's position, the ray through a viewport point and the active terrain
// (its ray test and its position). Without a camera the listener stays where it is.
// Main thread only.
#include <functional>
#include <optional>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

struct ViewRay {
    glm::vec3 origin{0.f};
    glm::vec3 direction{0.f, 0.f, -1.f};  // unit length
};

class ListenerController : public engine::Component {
public:
    ENGINE_TYPE_NAME(ListenerController)
    ~ListenerController() override;

    struct SceneView {
        // The main camera's world position; nothing when there is no main camera.
        std::function<std::optional<glm::vec3>()> cameraPosition;
        // The ray from the main camera through a viewport point ((0,0) bottom left, (1,1) top right).
        std::function<std::optional<ViewRay>(glm::vec3 viewportPoint)> viewportRay;
        // The active terrain's collider: the first hit of the segment from the ray's origin
        // to `length` along it, and the collider's position.
        std::function<std::optional<glm::vec3>(const ViewRay& ray, float length)> terrainHit;
        std::function<std::optional<glm::vec3>()> terrainPosition;
    };
    static void SetSceneView(SceneView view);

    // The listener of the current battle, or null.
    static ListenerController* Instance() { return instance_.Get(); }

    static constexpr float threshold = 0.5f;
    static constexpr float heightAboveTerraineScale = 0.1f;
    static constexpr float kRayLength = 1000.f;

    glm::vec3 viewPortCenter{0.5f, 0.5f, 0.f};
    glm::vec3 listenerPos{0.f};
    glm::vec3 lastCamPos{0.f};

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static engine::Ptr<ListenerController> instance_;
    // The terrain taken when the listener starts.
    std::function<std::optional<glm::vec3>(const ViewRay&, float)> terrainHit_;
    std::function<std::optional<glm::vec3>()> terrainPosition_;
};
