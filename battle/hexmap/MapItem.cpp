/*
 * Runs the base teardown only while the box's scene object exists and is not already being
 * destroyed, so repeated calls do nothing.
 */
#include "battle/hexmap/MapItem.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

ENGINE_COMPONENT(MapItem)

void MapItem::DestroyObject() {
    if (GetGameObject() && !GetGameObject()->IsDestroyPending()) BaseObject::DestroyObject();
}
