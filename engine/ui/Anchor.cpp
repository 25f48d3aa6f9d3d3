/*
 * Computes a point from a rectangle, a side and two offsets, and moves the object there while
 * keeping its z. The rectangle is the whole screen unless the container has a widget.
 */
#include "engine/ui/Anchor.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Application.h"
#include "engine/ui/Widget.h"

ENGINE_COMPONENT_NAMED(engine::ui::Anchor, "UIAnchor", UIAnchor)

namespace engine::ui {

void Anchor::SetContainer(GameObject* go) { container_ = go; }
void Anchor::SetCamera(GameObject* go) { camera_ = go; }

void Anchor::Apply() {
    Rect area{0.f, 0.f, static_cast<float>(Application::ScreenWidth()), static_cast<float>(Application::ScreenHeight())};
    if (GameObject* c = container_.Get()) {
        if (Widget* w = c->GetComponent<Widget>()) {
            w->UpdateLayout();
            area = w->ScreenRect();
        }
    }
    glm::vec2 side = PivotOffset(side_);
    // With an area from 0 to 1280, side.x 1 and relativeOffset.x -0.25 give 1280 * 0.75 = 960.
    glm::vec2 point{area.xMin + area.Width() * (side.x + relativeOffset_.x),
                    area.yMin + area.Height() * (side.y + relativeOffset_.y)};
    Transform& t = GetTransform();
    glm::vec3 offset{pixelOffset_, 0.f};
    // Converts parent units to world units: under a parent scale of 0.5, an offset of 10 moves the
    // object by 5.
    if (Transform* parent = t.Parent()) offset *= parent->LossyScale();
    glm::vec3 p = t.Position();
    t.SetPosition({point.x + offset.x, point.y + offset.y, p.z});
}

void Anchor::Deserialize(content::Fields& f) {
    ReadPivot(f, "side", side_);
    f.Get("pixelOffset", pixelOffset_);
    f.Get("relativeOffset", relativeOffset_);
    f.GetObject("container", container_);
    f.GetObject("camera", camera_);
    f.Get("runOnlyOnce", runOnlyOnce_);
}

}  // namespace engine::ui
