#pragma once
// CameraView: a widget that draws 3D models in its place among the widgets, so that a model
// lies over the card or panel behind it and under whatever the interface draws later (a window
// opened over it), clipped to the widget's rectangle and to the clipping panels above it (a
// scrolling list). Registered for content as "CameraView".
//
// With a camera, the camera's picture fills the widget's rectangle (its aspect is the
// rectangle's); a camera meant only for views is marked viewOnly so that the 3D layer does not
// draw it as well. Without one, the interface's own projection is used: a model that lies among
// the widgets (under a card, in interface units) is drawn where it lies.
//
// What is drawn: the renderers under `content` (the view's own object when there is none) that
// the camera's culling mask sees. The projection is kept from frame to frame like a camera's,
// so a still model costs a frame nothing and changes nothing in the frame's signature.
#include <string>

#include "engine/scene/Object.h"
#include "engine/ui/Widget.h"

namespace engine {
class GameObject;
}
namespace engine::scene3d {
class Camera;
}

namespace engine::frame {

class CameraView : public ui::Widget {
public:
    std::string_view TypeName() const override { return "CameraView"; }

    void SetCamera(scene3d::Camera* camera);
    scene3d::Camera* GetCamera() const;
    void SetContent(GameObject* content);
    GameObject* Content() const;

    void UpdateLayout() override;
    void Fill(const ui::DrawContext& ctx) const override;
    // Fields: the widget's, and "camera", the name or path of the object whose camera draws.
    void Deserialize(content::Fields& fields) override;

private:
    Ptr<scene3d::Camera> camera_;
    Ptr<GameObject> content_;
    std::string cameraName_;
};

}  // namespace engine::frame
