// The emulator's answers for the battle: the fight request, the emulated battle's orders, shells and consumables in
// combat.
#include <memory>
#include <optional>

#include "battle/RtsCamera.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "lobby/Lobby.h"
#include "emulator/ServerEmulator.h"
#include "emulator/battle/EmulatedBattle.h"
#include "emulator/battle/SceneBattleMap.h"
#include "net/MainPlayer.h"
#include "net/PacketsReceiver.h"

namespace {

using PR = PacketsReceiver;

emulated::SceneBattleMap& SceneMap() {
    static emulated::SceneBattleMap map;
    return map;
}

std::unique_ptr<emulated::EmulatedBattle>& Current() {
    static std::unique_ptr<emulated::EmulatedBattle> battle;
    return battle;
}

emulated::EmulatedBattle* Running() {
    emulated::EmulatedBattle* battle = Current().get();
    return battle && battle->Running() ? battle : nullptr;
}

// The template of the tank the last fight request asked for.
int32_t& FightTemplate() {
    static int32_t templ = 0;
    return templ;
}

// The player's tank as the tank cache describes the template; none when the cache does not
// know the template (the battle then falls back to its fixed tank).
std::optional<emulated::OwnTankRecord> OwnTank(int32_t templ) {
    auto it = Lobby::tanksInfo.find(templ);
    if (it == Lobby::tanksInfo.end() || !it->second) return std::nullopt;
    const ObjectInfo& info = *it->second;
    using P = ObjectProperty;
    const int32_t model = ServerEmulator::ModelOf(templ);
    if (info.GetIntProperty(P::ModelId) <= 0 || info.GetIntProperty(P::MaxHealth) <= 0) return std::nullopt;
    emulated::OwnTankRecord r;
    r.templateId = templ;
    r.modelId = model > 0 ? model : info.GetIntProperty(P::ModelId);
    r.maxHealth = info.GetIntProperty(P::MaxHealth);
    r.minDamage = info.GetIntProperty(P::MinDamage);
    r.maxDamage = info.GetIntProperty(P::MaxDamage);
    r.turnShots = info.GetIntProperty(P::TurnShots);
    r.speed = info.GetIntProperty(P::Speed);
    r.sight = info.GetIntProperty(P::SightRange);
    r.shootRange = info.GetIntProperty(P::ShootRange);
    r.abilityType = info.GetIntProperty(P::PassiveAbilityType);
    r.abilityParam = info.GetIntProperty(P::PassiveAbilityParam);
    // The consumables the player fitted in the lobby's kit.
    r.consumes = {info.GetIntProperty(P::Consume1_id), info.GetIntProperty(P::Consume2_id),
                  info.GetIntProperty(P::Consume3_id)};
    return r;
}

}  // namespace

bool ServerEmulator::DeliverBattle(const std::string& pSwitch, const std::vector<Value>& pArgs) {
    if (pSwitch == "startEmulatedBattle") {
        RtsCamera::OnStartInit();
        Current() = std::make_unique<emulated::EmulatedBattle>(SceneMap(), OwnTank(FightTemplate()), playerName);
        if (!Current()->Start()) {
            Current().reset();
            return true;
        }
        // The battle's clock: the rounds' time and the replay's end. Each battle has its own
        // number, so a battle made where an ended one was is never ticked twice.
        static uint64_t battles = 0;
        EachFrame([number = ++battles](float seconds) {
            emulated::EmulatedBattle* battle = Running();
            if (number != battles || !battle) return false;
            battle->Tick(seconds);
            return true;
        });
        return true;
    }
    if (pSwitch != "sendSetMoveMarker") return false;
    const int32_t* x = pArgs.size() == 2 ? pArgs[0].AsInt32() : nullptr;
    const int32_t* y = pArgs.size() == 2 ? pArgs[1].AsInt32() : nullptr;
    if (x && y) PR::OnSetMoveMarkerResult(0, Point{*x, *y}, 0);
    return true;
}

bool ServerEmulator::SetBattleHealth(int64_t guid, int32_t health) {
    emulated::EmulatedBattle* battle = Running();
    return battle && battle->SetHealth(guid, health);
}

void ServerEmulator::SendFightRequest(int32_t mode, int32_t scene, int32_t tankTemplate) {
    if (scene <= 0) scene = 2;
    if (mode > 0) FightTemplate() = tankTemplate;
    if (partyFightRequest(mode, scene, tankTemplate)) return;
    // Every fight mode starts a battle against the computer's tanks; the emulator has no other
    // players to search for. A mode of 0 or below is the cancel and is answered with -1.
    if (mode > 0) PR::OnCombatLoad(scene);
    PR::OnFightRequestResult(0, mode > 0 ? mode : -1, scene, tankTemplate);
}

void ServerEmulator::SendCombatLoadComplete() {
    // Answered a frame later, as a server would: the battlefield asks from its start, before the
    // scene's other starts have built the grid and the map that the emulated battle reads.
    WaitAndDeliver(0.f, "startEmulatedBattle", {});
}

void ServerEmulator::SendLeaveCombat() {
    if (emulated::EmulatedBattle* battle = Current().get()) {
        battle->Leave();
        if (!battle->Running()) Current().reset();
        return;
    }
    PR::OnLeaveBattlefieldResult(0);
}

void ServerEmulator::SendEndTurn(int32_t mode, int32_t roundNum) {
    if (emulated::EmulatedBattle* battle = Running()) battle->EndTurn(mode, roundNum);
    else PR::OnEndTurnResult(0, mode, roundNum);
}

void ServerEmulator::SendSetMoveMarker(Point pt, int32_t) {
    if (emulated::EmulatedBattle* battle = Running()) battle->SetMoveMarker(pt);
    WaitAndDeliver(3.f, "sendSetMoveMarker", {Value::Int32(pt.X), Value::Int32(pt.Y)});
}

void ServerEmulator::SendSetShootMarker(Point pt, int32_t num, int32_t ammoId, int32_t) {
    if (emulated::EmulatedBattle* battle = Running()) battle->SetShootMarker(pt, num, ammoId);
    else PR::OnSetShootMarkerResult(0, pt, num, ammoId, 0);
}

void ServerEmulator::SendBuyOperation(int32_t id, int32_t count) {
    // The price the battle shows for the item, from the price table the battle was sent.
    const int32_t price = emulated::EmulatedBattle::PriceOf(id);
    if (ObjectInfoRef info = MainPlayer::MainPlayerInfo()) {
        using P = ObjectProperty;
        auto add = [&](P prop, int32_t delta) { info->SetProperty(prop, Value::Int32(info->GetIntProperty(prop) + delta)); };
        if (id == 101) add(P::SpeedMod, 1);
        if (id == 103) add(P::SightRangeMod, 1);
        if (id == 108) {
            const int32_t raised = static_cast<int32_t>(static_cast<double>(info->GetIntProperty(P::MaxHealth)) * 1.2);
            info->SetProperty(P::MaxHealth, Value::Int32(raised));
            if (emulated::EmulatedBattle* battle = Running()) battle->SetMaxHealth(raised);
        }
        // The money the battle shows is what the player pays from.
        int32_t money = info->GetIntProperty(P::Money) - price;
        if (emulated::EmulatedBattle* battle = Running()) money = battle->Spend(info->GetIntProperty(P::Money), price);
        info->SetProperty(P::Money, Value::Int32(money));
    }
    PR::OnBuyOperationResult(0, id, count);
}

void ServerEmulator::SendUseConsume(int32_t consumeTemplate, int32_t) {
    if (SceneManager::gameMode == GameMode::Battlefield) {
        PR::OnNotification(6, Value::MakeRow({Value::Int32(consumeTemplate),
                                              Value::Int64(emulated::EmulatedBattle::kOwnGuid), Value::Int32(0),
                                              Value::Int32(0)}));
    }
    PR::OnUseConsumeResult(0, consumeTemplate, 0);
}
