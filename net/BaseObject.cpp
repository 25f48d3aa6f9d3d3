/*
 * Ties a scene component to a server object's property bag and to its map cells. Every bag access
 * here goes through the virtual Info(), so a subclass that overrides it redirects the getters and
 * OnPropertyUpdate together. A missing bag is a normal state: getters fall back to a fixed value
 * and updates are dropped. The map position lives in occupiedPoints, apart from the bag, so a
 * property update alone does not move the object.
 */
#include "net/BaseObject.h"

#include "core/Log.h"
#include "core/SceneManager.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "net/MainPlayer.h"

ENGINE_COMPONENT(BaseObject)

std::string ObjectTypeName(ObjectType type) {
    switch (type) {
        case ObjectType::Unknown: return "Unknown";
        case ObjectType::MapItem: return "MapItem";
        case ObjectType::Player: return "Player";
        case ObjectType::MainPlayer: return "MainPlayer";
        case ObjectType::Unit: return "Unit";
    }
    return std::to_string(static_cast<int32_t>(type));
}

BaseObject::BaseObject() : occupiedPoints{Point::Unspecified} {}

std::string BaseObject::ToString() const {
    return Log::FormatArgs("Type={0} GUID={1} MapPosition={2} TemplateId={3}", ObjectTypeName(objType), GUID(),
                           MapPosition().ToString(), TemplateId());
}

// Goes through the virtual SetInfo rather than assigning objInfo, so a subclass that stores its
// bag elsewhere still receives it.
void BaseObject::SetObjectInfo(ObjectInfoRef info) { SetInfo(std::move(info)); }

void BaseObject::OnPropertyUpdate(ObjectProperty prop, const engine::peer::Value& value) {
    const ObjectInfoRef& info = Info();
    if (!info) {
        Log::warning("BaseObject.OnPropertyUpdate: no bag for prop={0} on {1}", static_cast<int>(prop), ToString());
        return;
    }
    info->SetProperty(prop, value);
}

void BaseObject::DestroyObject() {
    // The whole scene object goes, with its other components, not just this one. A component
    // attached to no scene object is left alone.
    if (engine::GameObject* go = GetGameObject()) engine::Destroy(go);
}

int64_t BaseObject::GUID() const {
    const ObjectInfoRef& info = Info();
    // A bag that has no Guid also reads as 0, so 0 does not tell the two cases apart.
    return info ? info->GetLongProperty(ObjectProperty::Guid) : 0;
}

bool BaseObject::IsMainPlayerObject(const BaseObject* object) {
    const GameMode mode = SceneManager::gameMode;
    switch (mode) {
        case GameMode::Lobby: return object && object->objType == ObjectType::MainPlayer;
        case GameMode::Battlefield: {
            // The own unit is the one the battle created as the main player's, or whose bag is the
            // main player's in this battle.
            if (object && object->objType == ObjectType::MainPlayer) return true;
            auto info = MainPlayer::MainPlayerInfo();
            // The check on info keeps two missing bags from matching: without it, an object with
            // no bag would count as the player's whenever the main player has none either.
            return object && info && object->Info() == info;
        }
        default:
            Log::warning("SceneManager.IsMainPlayer - unknown behaviour for GameMode={0}", GameModeName(mode));
            return false;
    }
}

std::string BaseObject::Name() const {
    const ObjectInfoRef& info = Info();
    // A bag without a Name gives an empty string, so "null" means that no bag is bound.
    return info ? info->GetStringProperty(ObjectProperty::Name) : std::string("null");
}

int32_t BaseObject::TemplateId() const {
    const ObjectInfoRef& info = Info();
    return info ? info->TemplateId() : 0;
}

void BaseObject::SetMapPosition(Point point) {
    // The vector is public and may have been emptied. Only element 0 changes, so an object on
    // several cells needs its other cells updated separately: {(3,4), (4,4)} moved to (5,4)
    // becomes {(5,4), (4,4)}.
    if (occupiedPoints.empty()) {
        occupiedPoints.push_back(point);
    } else {
        occupiedPoints.front() = point;
    }
}
