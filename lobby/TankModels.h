#pragma once
// The tanks' 3D models outside a battle: the battle's own models (the content
// "Characters/Units/Unit" followed by the model number, solids of the engine's mesh builder, lit
// as in a battle), made still, and the interface views that draw them among the widgets.
//
// A model that lies among the widgets (on a hangar card, a shop card, in an offer window) is
// drawn by the CameraView of the object named "ModelView" above it, which clips it to its
// rectangle and to the lists above it. Its holder (the card, the offer's tank node) may hold a
// "ModelFrame" inside the view: the model then stands in the frame, whose place and scale the
// content chooses, so that the model's own placement stays the same whatever size a card has.
// The lobby's holder of the selected tank stands in the scene instead and is drawn by a camera
// into its view.
#include <cstdint>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {
class GameObject;
}

struct TankModels {
    // The model of a tank whose model number has no content of its own.
    static constexpr const char* kFallback = "Characters/Units/Unit15";

    // The content of a model number: its own model, else the fallback.
    static std::string PathOf(int32_t modelId);
    // The turn of a model's pose given as Euler angles in degrees: about z, then x, then y, so
    // that the last, the yaw, turns the tilted model about its parent's vertical axis.
    static glm::quat PoseRotation(glm::vec3 euler);
    // Creates the tank's model under parent with its battle behaviour removed, so that it only
    // stands there. Null when not even the fallback can be made.
    static engine::GameObject* CreateInert(engine::GameObject* parent, int32_t modelId);
    // Where a holder's model stands: its "ModelFrame" when it has one, else the holder itself.
    static engine::GameObject* Frame(engine::GameObject* holder);
    // The model made in the holder's frame, placed there (local position, pose angles as
    // PoseRotation takes them, scale), with all its parts on the layer, and shown by the view
    // above it.
    static engine::GameObject* Create(engine::GameObject* holder, int32_t modelId, glm::vec3 position, glm::vec3 euler,
                                      float scale, int layer);
    // Points the nearest view at the model: the model's parent or one of its ancestors named
    // "ModelView", or a "ModelView" child of one of them. False when there is none.
    static bool Show(engine::GameObject* model);
};
