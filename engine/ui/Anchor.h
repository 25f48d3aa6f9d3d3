#pragma once
// Keeps an object at a point of the screen or of another widget: one of the nine sides
// (TopLeft ... BottomRight, Center) of the container widget, or of the screen when there is
// none, plus relativeOffset (a fraction of the container's size) and pixelOffset (in the
// units of the object's parent, so that it scales with the UI root). Placed every frame in
// LateUpdate, or once with runOnlyOnce. The camera it is bound to is the event system's
// object whose screen it follows. Registered as UIAnchor.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Types.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

class Anchor : public Component {
public:
    std::string_view TypeName() const override { return "UIAnchor"; }

    Pivot Side() const { return side_; }
    void SetSide(Pivot side) { side_ = side; }
    glm::vec2 PixelOffset() const { return pixelOffset_; }
    void SetPixelOffset(glm::vec2 o) { pixelOffset_ = o; }
    glm::vec2 RelativeOffset() const { return relativeOffset_; }
    void SetRelativeOffset(glm::vec2 o) { relativeOffset_ = o; }
    GameObject* Container() const { return container_.Get(); }
    void SetContainer(GameObject* go);
    GameObject* Camera() const { return camera_.Get(); }
    void SetCamera(GameObject* go);
    bool RunOnlyOnce() const { return runOnlyOnce_; }
    void SetRunOnlyOnce(bool on) { runOnlyOnce_ = on; }

    // Places the object now.
    void Apply();

    void Deserialize(content::Fields& fields) override;

protected:
    void Start() override { Apply(); }
    void LateUpdate() override {
        if (!runOnlyOnce_) Apply();
    }

private:
    Pivot side_ = Pivot::Center;
    glm::vec2 pixelOffset_{0.f};
    glm::vec2 relativeOffset_{0.f};
    Ptr<GameObject> container_;
    Ptr<GameObject> camera_;
    bool runOnlyOnce_ = false;
};

}  // namespace engine::ui
