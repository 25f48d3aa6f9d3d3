#pragma once
// BaseObject: a scene component that stands for a server object. It binds the component to the
// object's property bag and to the map cells the object occupies. Base of Player, of the battle's
// units and of the map items.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Point.h"
#include "engine/peer/Value.h"
#include "engine/scene/Component.h"
#include "net/ObjectInfo.h"
#include "net/ObjectProperty.h"
#include "net/ObjectType.h"

class BaseObject : public engine::Component {
public:
    ENGINE_TYPE_NAME(BaseObject)

    // A fresh object occupies one cell, Point::Unspecified, and has no bag.
    BaseObject();

    // "Type=Unit GUID=12 MapPosition={X=3,Y=4} TemplateId=7".
    virtual std::string ToString() const;
    // Binds the bag (SetInfo); subclasses add what a new bag means for them.
    virtual void SetObjectInfo(ObjectInfoRef info);
    // The bag, or null.
    virtual const ObjectInfoRef& Info() const { return objInfo; }
    virtual void SetInfo(ObjectInfoRef info) { objInfo = std::move(info); }
    // A property update from the server: stored through the bag's SetProperty, so every
    // registered callback sees it. Without a bag it is dropped with a warning.
    virtual void OnPropertyUpdate(ObjectProperty prop, const engine::peer::Value& value);
    // Removes the object's scene object (at the end of the frame).
    virtual void DestroyObject();

    // Whether the object is a unit that has been destroyed (the map lets flying movers pass dead
    // units only). Units answer for themselves; everything else is never dead.
    virtual bool IsDead() const { return false; }

    // Whether the object is the logged-in player's in the current scene. In the lobby: the
    // object of type MainPlayer. In a battle: that, or the object whose bag is the main player's
    // (the own unit). Elsewhere no object is (with a warning).
    static bool IsMainPlayerObject(const BaseObject* object);

    // The bag's Guid; 0 without a bag.
    int64_t GUID() const;
    // The bag's Name; "null" without a bag.
    std::string Name() const;
    // The bag's TemplateId; 0 without a bag.
    int32_t TemplateId() const;

    const std::vector<Point>& MapPoints() const { return occupiedPoints; }
    // Element 0 of the occupied cells.
    Point MapPosition() const { return occupiedPoints.empty() ? Point::Unspecified : occupiedPoints.front(); }
    void SetMapPosition(Point point);

    ObjectType objType = ObjectType::Unknown;
    // The cells the object occupies; element 0 is its position.
    std::vector<Point> occupiedPoints;
    ObjectInfoRef objInfo;
};

// The member name of a type ("MainPlayer"); the number for a value without a name.
std::string ObjectTypeName(ObjectType type);
