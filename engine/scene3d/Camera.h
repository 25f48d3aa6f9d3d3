#pragma once
// Camera: looks along its object's local +z with +y up and +x to the right of the picture
// (the world is left-handed: x right, y up, z forward). Perspective or orthographic. It draws
// the renderers whose layer is in its culling mask; cameras draw one after another in order
// of depth (lower first), so a later camera's picture lies over an earlier one's.
//
// Screen points are pixels with the origin at the bottom-left corner and y up, like
// engine::Input. The screen size is the application's unless one is given.
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene3d/Ray.h"

namespace engine::scene3d {

class Camera : public Component {
public:
    ENGINE_TYPE_NAME(Camera)

    bool orthographic = false;
    float fieldOfView = 60.f;  // vertical, degrees
    float orthographicSize = 5.f;  // half the picture's height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    unsigned cullingMask = ~0u;  // bit n: layer n
    float depth = 0.f;
    bool main = false;  // the scene's main camera (the battle's view)
    // Drawn only by the interface's views that name it (engine/frame/CameraView), in their
    // place among the widgets, never in the 3D layer under them ("viewOnly").
    bool viewOnly = false;
    // The part of the screen the camera draws into: x, y, width, height in 0..1 from the
    // bottom-left corner ("rect"; it may reach past the edges). A camera with a smaller rectangle draws its own picture
    // there, clipped to it, over the cameras of lower depth (the battle's minimap).
    glm::vec4 rect{0.f, 0.f, 1.f, 1.f};
    // Filled into the rectangle before the camera draws ("background"); nothing when its alpha
    // is 0. Only a camera with a smaller rectangle fills it.
    glm::vec4 background{0.f};

    // Whether the camera draws into a part of the screen only.
    bool HasViewport() const { return rect != glm::vec4(0.f, 0.f, 1.f, 1.f); }
    // The rectangle in pixels of a width x height screen: x, y of its top-left corner (y down),
    // width and height, at least one pixel each.
    glm::vec4 PixelRect(int width, int height) const;

    void Deserialize(content::Fields& fields) override;

    // width / height; a picture without height is taken as 4:3.
    static float Aspect(int width, int height);

    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;
    glm::mat4 ViewProjection(int width, int height) const;

    // (x, y) the screen point, z the distance in front of the camera along its forward axis
    // (negative behind it).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world, int width, int height) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // The ray from the camera through a screen point (from the near plane for an
    // orthographic camera), with a unit direction.
    Ray ScreenPointToRay(glm::vec2 screen, int width, int height) const;
    Ray ScreenPointToRay(glm::vec2 screen) const;
    // The world point at viewport (x, y) in 0..1 from the bottom-left, z units in front.
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport, int width, int height) const;

    bool Sees(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u; }

    // The enabled cameras on active objects, by depth (then order of creation).
    static std::vector<Camera*> AllCameras();
    // The same into a list the caller keeps, so that a frame need not allocate one.
    static void AllCameras(std::vector<Camera*>& out);
    // The first enabled camera marked main, or null.
    static Camera* Main();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine::scene3d
