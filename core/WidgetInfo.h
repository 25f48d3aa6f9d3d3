#pragma once
// The height a list line takes: its collider's height plus offsetHeight (offsetHeight
// alone without a collider), times the object's local vertical scale. Lists that stack
// lines of different heights (the battle chat) read it. Registered for content as
// WidgetInfo ("offsetHeight", "boxCollider": the path of an object with a UICollider).
#include "engine/scene/Component.h"
#include "engine/ui/Widget.h"

class WidgetInfo final : public engine::Component {
public:
    ENGINE_TYPE_NAME(WidgetInfo)

    float offsetHeight = 0;
    engine::Ptr<engine::ui::Collider> boxCollider;

    float GetHeight() const;

    void Deserialize(engine::content::Fields& fields) override;
};
