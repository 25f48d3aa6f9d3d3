#pragma once
// MainPlayer: the logged-in player's scene object in the lobby, and the way to the player's
// identity anywhere. Instance is set when the object is created; a scene load destroys the
// object, so Instance then reads null until the lobby creates it again.
//
// In a battle the player is known by the own unit: the battle controller installs a source of
// the own unit's bag for as long as its battle runs (SetBattleSelfUnitSource); an installed
// source is what "in a battle" means here.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene/Object.h"
#include "net/Player.h"

class MainPlayer : public Player {
public:
    ENGINE_TYPE_NAME(MainPlayer)

    MainPlayer() { objType = ObjectType::MainPlayer; }

    static engine::Ptr<MainPlayer> Instance;

    // The BaseObject binding; then the chat link is started with the player's name (it starts
    // once). Registering with the friends panel belongs here too and comes with that service.
    void SetObjectInfo(ObjectInfoRef info) override;
    // The chat's start, installed at start-up (ChatWindow::InstallHooks).
    static std::function<void(const std::string& playerName)> startChat;

    // In a battle: the own unit's bag (null until the battle has one). Elsewhere: Instance's bag
    // (null without Instance).
    static ObjectInfoRef MainPlayerInfo();
    // 0 without a scene framework. In a battle: the OwnerGuid of the own unit's bag (0 without
    // one), not the unit's Guid. Elsewhere: Instance's GUID, 0 without Instance.
    static int64_t Guid();

    // The battle's own-unit bag while a battle runs; an empty function outside a battle.
    using BattleSelfUnitSource = std::function<ObjectInfoRef()>;
    static void SetBattleSelfUnitSource(BattleSelfUnitSource source);
    static bool InBattle();

protected:
    void Awake() override;
};
