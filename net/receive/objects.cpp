// Incoming messages of one area: server objects: creation, property updates and destruction.
#include "net/receive/ReceiveSupport.h"

#include "battle/Battlefield.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "lobby/Lobby.h"
#include "net/BaseObject.h"
#include "net/MainPlayer.h"
#include "net/RowReader.h"

using namespace receive;

// ---- objects ----

void PacketsReceiver::OnCreate(ObjectType objType, const std::optional<Point>& cell, const Rows& objInfo) {
    observe("OnCreate", objType, cell, objInfo);
    switch (SceneManager::gameMode) {
        case GameMode::Battlefield:
            Deliver("OnCreate", Battlefield::Instance.Get(), [&](Battlefield& b) {
                // The battle is handed a plain Point, so a message without a cell arrives there as
                // Point::Unspecified. The lobby branch passes no cell on.
                b.OnCreate(objType, cell.value_or(Point::Unspecified), objInfo);
            });
            return;
        case GameMode::Lobby:
            Deliver("OnCreate", Lobby::Instance.Get(), [&](Lobby& l) { l.OnCreate(objType, objInfo); });
            return;
        default:
            Log::warning("PacketsReceiver.OnCreate - unknown behaviour for GameMode {0}",
                         GameModeName(SceneManager::gameMode));
            return;
    }
}

void PacketsReceiver::OnPropertyUpdate(int64_t guid, int32_t objectType, const Rows& props) {
    observe("OnPropertyUpdate", guid, objectType, props);
    // Type 1 is dealt with before the mode is looked at, so hangar tank updates are forwarded in
    // any scene.
    if (objectType == 1) {
        // The object's id is the tank's template id.
        Lobby::OnHangarTankPropertyUpdate(static_cast<int32_t>(guid), props);
        return;
    }
    // Type 0 is the sole type unpacked below; others are ignored without a note.
    if (objectType != 0) return;
    for (const Row& row : props) {
        RowReader reader(row, "PacketsReceiver.OnPropertyUpdate property row");
        const int32_t* id = reader.Get<int32_t>(0);
        const Value* value = reader.At(1);
        // A row lacking an Int32 id or a value is skipped, and the rest of the batch is still
        // applied.
        if (!id || !value) continue;
        auto prop = static_cast<ObjectProperty>(*id);
        // Guid says which object is meant and Max is ConvertEnum's mark for no property, so
        // neither is forwarded as a change.
        if (prop == ObjectProperty::Guid || prop == ObjectProperty::Max) continue;
        // The single-property overload reports to the observer itself, so a message with three
        // usable rows is seen as four calls.
        OnPropertyUpdate(guid, prop, *value);
    }
}

void PacketsReceiver::OnPropertyUpdate(int64_t guid, ObjectProperty prop, const Value& value) {
    observe("OnPropertyUpdate", guid, prop, value);
    if (InMode(GameMode::Battlefield)) {
        // In battle the guid is passed along and Battlefield finds the object; the lobby path
        // below looks it up through SceneManager.
        Deliver("OnPropertyUpdate", Battlefield::Instance.Get(),
                [&](Battlefield& b) { b.OnBattlefieldPropertyUpdate(guid, prop, value); });
        return;
    }
    if (!InMode(GameMode::Lobby)) {
        Log::warning("PacketsReceiver.OnPropertyUpdate - unknown behaviour for GameMode {0}",
                     GameModeName(SceneManager::gameMode));
        return;
    }
    if (!MainPlayer::Instance) return;  // the player's own object does not exist yet
    SceneManager* manager = SceneManager::Instance.Get();
    // A missing manager and an unknown guid both end up as null and share the warning below.
    BaseObject* object = manager ? manager->FindObject(guid) : nullptr;
    if (!object) {
        Log::warning("PacketsReceiver.OnPropertyUpdate GameMode={0} - guid={1} obj == null prop={2} value={3}",
                     GameModeName(SceneManager::gameMode), guid, ObjectPropertyName(prop), value.ToString());
        return;
    }
    object->OnPropertyUpdate(prop, value);
}

void PacketsReceiver::OnDestroy(int64_t guid) {
    observe("OnDestroy", guid);
    // Destruction is acted on in the battle scene; in other modes the message is logged and no
    // object is removed here.
    if (InMode(GameMode::Battlefield)) {
        Deliver("OnDestroy", Battlefield::Instance.Get(), [guid](Battlefield& b) { b.OnDestroyObject(guid); });
        return;
    }
    Log::warning("PacketsReceiver.OnDestroy - unknown behaviour for GameMode={0} guid={1}",
                 GameModeName(SceneManager::gameMode), guid);
}
