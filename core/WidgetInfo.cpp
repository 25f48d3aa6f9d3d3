/*
 * Computes a line's height afresh on each call, so changes to the collider or scale show at once.
 */
#include "core/WidgetInfo.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/Transform.h"

ENGINE_COMPONENT(WidgetInfo)

float WidgetInfo::GetHeight() const {
    // With offsetHeight 10, a collider 40 high and a vertical scale of 0.5, the result is 25.
    float height = offsetHeight;
    if (const engine::ui::Collider* c = boxCollider.Get()) height += c->LocalRect().Height();
    return height * GetTransform().LocalScale().y;
}

void WidgetInfo::Deserialize(engine::content::Fields& fields) {
    fields.Get("offsetHeight", offsetHeight);
    if (fields.Has("boxCollider")) fields.GetComponent("boxCollider", boxCollider);
}
