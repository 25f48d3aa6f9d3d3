// The tank cache: the static part of Lobby that keeps one record per tank template and the list
// of the player's own tanks.
#include <algorithm>

#include "core/ClientEvents.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "battle/Unit.h"
#include "engine/scene/World.h"
#include "friends/FriendsPartyPanel.h"
#include "lobby/GameModeWindow.h"
#include "lobby/HangarItem.h"
#include "lobby/Lobby.h"
#include "lobby/ConsumesWindow.h"
#include "lobby/ShopWindow.h"
#include "lobby/SpecialOfferWindow.h"
#include "net/ClientManager.h"
#include "platform/SocialController.h"

using engine::peer::Value;
using Orvan::PlatformServices::Achievements;
using Orvan::PlatformServices::SocialController;

namespace {

// The order is the wire order of a template row: entry i is read from element i + 1, as element 0
// is the id. ModelId comes from element 1 and BonusSilver from element 14, so moving an entry
// would assign values to the wrong property.
constexpr ObjectProperty kTemplateFields[] = {
    ObjectProperty::ModelId,    ObjectProperty::Class,      ObjectProperty::MinDamage, ObjectProperty::MaxDamage,
    ObjectProperty::MaxHealth,  ObjectProperty::Speed,      ObjectProperty::SightRange, ObjectProperty::TurnShots,
    ObjectProperty::ShootRange, ObjectProperty::SellPrice,  ObjectProperty::Series,    ObjectProperty::Level,
    ObjectProperty::BonusExp,   ObjectProperty::BonusSilver};

// Wire order of a hangar row, again shifted by one for the id: State is element 1 and LevelupPrice
// element 19.
constexpr ObjectProperty kHangarFields[] = {
    ObjectProperty::State,          ObjectProperty::Flags,           ObjectProperty::Consume1_id,
    ObjectProperty::Consume2_id,    ObjectProperty::Consume3_id,     ObjectProperty::Level,
    ObjectProperty::Experience,     ObjectProperty::LevelExperience, ObjectProperty::SkillPoints,
    ObjectProperty::SkillUpgrades,  ObjectProperty::BonusDamage,     ObjectProperty::BonusDamagePct,
    ObjectProperty::BonusHealth,    ObjectProperty::BonusHealthPct,  ObjectProperty::BonusSpeed,
    ObjectProperty::BonusTurnShots, ObjectProperty::BonusShootRange, ObjectProperty::BonusSightRange,
    ObjectProperty::LevelupPrice};

// The template id of a row: element 0 as an int; 0 when it is not one.
int32_t RowId(const engine::peer::Row& row) {
    // The 0 for a bad id needs no extra test by callers that pass it to GetTankInfo, which refuses
    // ids below 1 and returns null.
    const int32_t* id = row.empty() ? nullptr : row[0].AsInt32();
    return id ? *id : 0;
}

// What an incoming hangar-tank property is stored as: the stat changes of skills become the
// tank's bonuses, a level-up price arrives as Gold.
ObjectProperty StoredAs(ObjectProperty p) {
    // Template values such as Speed and TurnShots live in the same record, so storing a skill's
    // change under its incoming name would overwrite the tank's base value.
    switch (p) {
        case ObjectProperty::Health: return ObjectProperty::BonusHealth;
        case ObjectProperty::HealthPct: return ObjectProperty::BonusHealthPct;
        case ObjectProperty::Speed:
        case ObjectProperty::SpeedMod: return ObjectProperty::BonusSpeed;
        case ObjectProperty::SightRange:
        case ObjectProperty::SightRangeMod: return ObjectProperty::BonusSightRange;
        case ObjectProperty::ShootRange:
        case ObjectProperty::ShootRangeMod: return ObjectProperty::BonusShootRange;
        case ObjectProperty::Damage: return ObjectProperty::BonusDamage;
        case ObjectProperty::DamagePct: return ObjectProperty::BonusDamagePct;
        case ObjectProperty::TurnShots: return ObjectProperty::BonusTurnShots;
        case ObjectProperty::Gold: return ObjectProperty::LevelupPrice;
        default: return p;
    }
}

bool InLobby() { return SceneManager::gameMode == GameMode::Lobby; }

}  // namespace

// An empty optional means that no hangar list has arrived yet, which differs from an empty list.
// The records in tanksInfo are kept.
void Lobby::OnStartInit() { hangarTanksInfo.reset(); }

void Lobby::ConnectEvents() {
    // A second connection would run the handler twice for each event, so later calls do nothing.
    static bool connected = false;
    if (connected) return;
    connected = true;
    ClientEvents::battleConsumeUsed.Connect([](int32_t tankTemplate, int32_t slot, int32_t consumeTemplate) {
        if (ObjectInfoRef tank = GetTankInfo(tankTemplate)) {
            // The slot counts from 0 and is added to Consume1_id. The negated id marks the slot as
            // used up but remembers what was in it: template 40 becomes -40.
            tank->SetProperty(static_cast<ObjectProperty>(static_cast<int32_t>(ObjectProperty::Consume1_id) + slot),
                              engine::peer::Value::Int32(-consumeTemplate));
        }
    });
    // What the party asks of the lobby: its battle preparation, its selected tank, its play button.
    FriendsPartyPanel::Neighbours& n = FriendsPartyPanel::neighbours();
    n.changeBattleReadyState = [](PrepareForBattleState state, bool onlyInit) {
        // Without a lobby only Abort has an effect, clearing the stored preparation state.
        if (Lobby* l = Instance.Get()) l->ChangeBattleReadyState(state, onlyInit);
        else if (state == PrepareForBattleState::Abort) PrepareBattleInfo.Reset();
    };
    n.selectedTank = []() -> std::optional<std::pair<int32_t, int32_t>> {
        Lobby* l = Instance.Get();
        // No value means there is no lobby to ask, while the pair {0, 0} below means a lobby
        // without a tank that can be used now.
        if (!l) return std::nullopt;
        HangarItem* tank = l->SelectedTank();
        if (!tank || tank->InCombat() || tank->TemplateId() == 0) return std::pair<int32_t, int32_t>{0, 0};
        return std::pair<int32_t, int32_t>{tank->TemplateId(), tank->Level()};
    };
    n.partyChanged = [] {
        if (GameModeWindow* w = GameModeWindow::Instance.Get(); w && w->IsShown()) w->Close(false);
        if (Lobby* l = Instance.Get()) l->UpdatePlayBtnState();
    };
    n.tankShortName = [](int32_t id) { return Unit::GetUnitShortName(id); };
    n.tankName = [](int32_t id) { return Unit::GetUnitName(id, false); };
}

bool Lobby::CheckFlag(LobbyFlags flag) {
    const auto bits = static_cast<int32_t>(flag);
    // All bits of the flag must be set: with 2 stored, asking for 6 yields 2 and so false.
    return (static_cast<int32_t>(lobbyFlags) & bits) == bits;
}

void Lobby::SetPremiumEndTime(float value) {
    // The time is stored in any game mode; the display is refreshed only when a lobby is there to
    // show it.
    premiumEndTime = value;
    if (InLobby())
        if (Lobby* lobby = Instance.Get()) lobby->updatePremiumState();
}

// Returns the one shared record of a template and creates it on first request. Other code compares
// these pointers to recognise a tank, so a second record for the same id would break ownership
// checks and callbacks.
ObjectInfoRef Lobby::GetTankInfo(int32_t pTemplId) {
    // Before the first hangar list arrives even a valid id is refused, so callers must handle
    // null.
    if (pTemplId <= 0 || !hangarTanksInfo) {
        Log::warning("Lobby.GetTankInfo - WTF? pTemplId={0} (hangarTanksInfo == null) = {1}", pTemplId,
                     !hangarTanksInfo ? "True" : "False");
        return nullptr;
    }
    auto it = tanksInfo.find(pTemplId);
    if (it != tanksInfo.end()) return it->second;
    ObjectInfoRef info = ObjectInfo::Create();
    info->SetProperty(ObjectProperty::TemplateId, Value::Int32(pTemplId));
    // -1 marks a template not requested yet, -2 one that is requested, and 0 or more one that has
    // arrived.
    info->SetProperty(ObjectProperty::ModelId, Value::Int32(-1));
    info->SetProperty(ObjectProperty::Name, Value::String(Helper::Localize(TankNameKey(pTemplId))));
    tanksInfo.emplace(pTemplId, info);
    return info;
}

void Lobby::RenameTanks() {
    // Name holds finished text rather than a key, so the cached records must be rewritten to
    // follow a change of language.
    for (auto& [id, info] : tanksInfo)
        if (info) info->SetProperty(ObjectProperty::Name, Value::String(Helper::Localize(TankNameKey(id))));
}

// Marks the records that lack a template and asks for them in one message. Null records and those
// already filled are passed over.
void Lobby::RequestTemplates(const std::vector<ObjectInfoRef>& records) {
    std::vector<int32_t> ids;
    for (const ObjectInfoRef& info : records) {
        // Records at -2 pass this test too, so a request without an answer is sent again.
        if (!info || info->GetIntProperty(ObjectProperty::ModelId) >= 0) continue;
        const int32_t id = info->TemplateId();
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
        // The mark lets SpecialOfferWindow::Init see that a request is under way and not send its
        // own.
        info->SetProperty(ObjectProperty::ModelId, Value::Int32(-2));
        ids.push_back(id);
    }
    if (!ids.empty()) ClientManager::SendTankTemplateInfo(ids);
}

void Lobby::OnTanksTemplateInfo(const Rows* pInfo) {
    if (!pInfo || pInfo->empty()) {
        Log::warning("Lobby.OnTanksTemplateInfo - WTF? pInfo == null || pInfo.Length == 0");
        return;
    }
    for (const Row& row : *pInfo) {
        // Checked before reading, because the loop below indexes the row by the field table
        // without testing its length. One short row does not stop the others.
        if (row.size() < TemplateRowLength) {
            Log::warning("Lobby.OnTanksTemplateInfo - a template row of {0} elements is skipped (id {1})", row.size(),
                         RowId(row));
            continue;
        }
        ObjectInfoRef info = GetTankInfo(RowId(row));
        if (!info) continue;
        for (size_t i = 0; i < std::size(kTemplateFields); ++i) info->SetProperty(kTemplateFields[i], row[i + 1]);
        // A passive ability comes as a pair; a row with half of it carries none.
        if (row.size() >= TemplateRowWithAbilityLength) {
            info->SetProperty(ObjectProperty::PassiveAbilityType, row[15]);
            info->SetProperty(ObjectProperty::PassiveAbilityParam, row[16]);
        }
        // Called after the record is complete, since the window draws the tank from it at once. It
        // ignores records other than the offered tank's.
        if (SpecialOfferWindow* offer = SpecialOfferWindow::Instance.Get()) offer->OnTankTemplateInfoCallback(info);
    }
    if (InLobby()) {
        // Marked once after the whole batch, so the hangar is not rebuilt per row.
        if (Lobby* lobby = Instance.Get()) lobby->needUpdateHangar = true;
        ShopWindow::OnTanksTemplateInfoCallback();
    }
}

// Merges a list into the owned tanks. Tanks the list does not name stay owned, as entries leave
// through RemoveHangarTank or the reset in OnStartInit.
void Lobby::OnHangarTanksList(const Rows* hangar) {
    const Rows empty;
    // A null list is handled as an empty one, so even a player without tanks gets a
    // hangarTanksInfo and GetTankInfo starts to work.
    const Rows& rows = hangar ? *hangar : empty;
    // Read before emplace below, which would otherwise make each call look like a later one.
    const bool first = !hangarTanksInfo;
    // True from ten rows on. It counts the rows of this message, not the merged list.
    if (rows.size() > 9) SocialController::SendAchievementData(Achievements::Own10Tanks);
    if (first) {
        // Must come before the loop, because GetTankInfo returns null while the list is missing.
        hangarTanksInfo.emplace();
        // Keeps at least four places and otherwise one spare: 2 rows reserve 4, 10 rows reserve
        // 11.
        hangarTanksInfo->reserve(std::max<size_t>(4, rows.size() + 1));
    }
    std::vector<ObjectInfoRef> listed;
    for (const Row& row : rows) {
        if (row.size() < HangarRowLength) {
            Log::warning("Lobby.OnHangarTanksList - a hangar row of {0} elements is skipped (id {1})", row.size(),
                         RowId(row));
            continue;
        }
        ObjectInfoRef info = GetTankInfo(RowId(row));
        if (!info) continue;
        for (size_t i = 0; i < std::size(kHangarFields); ++i) info->SetProperty(kHangarFields[i], row[i + 1]);
        // One entry per tank: a later list that names an owned tank again updates it in place.
        if (std::find(hangarTanksInfo->begin(), hangarTanksInfo->end(), info) == hangarTanksInfo->end())
            hangarTanksInfo->push_back(info);
        listed.push_back(info);
    }
    if (first && InLobby())
        if (Lobby* lobby = Instance.Get()) lobby->destroyCards();
    // Tells whether a listed tank still lacks its template. RequestTemplates does not change the
    // answer, since it only moves -1 to -2.
    const bool asked = std::any_of(listed.begin(), listed.end(), [](const ObjectInfoRef& i) {
        return i->GetIntProperty(ObjectProperty::ModelId) < 0;
    });
    // Unanswered requests of earlier needs count as needed again.
    std::vector<ObjectInfoRef> needed = listed;
    // Adds the owned tanks this list did not name; RequestTemplates then drops those whose
    // template is already here.
    for (const ObjectInfoRef& owned : *hangarTanksInfo)
        if (std::find(needed.begin(), needed.end(), owned) == needed.end()) needed.push_back(owned);
    RequestTemplates(needed);
    // When a listed tank waits for its template, the refresh comes with OnTanksTemplateInfo. With
    // none waiting, that reply may never come, so the hangar is marked here.
    if (!asked && first && InLobby())
        if (Lobby* lobby = Instance.Get()) lobby->needUpdateHangar = true;
}

// Writes the changed properties into the cached record in any game mode, then refreshes the parts
// of the lobby that show this tank.
void Lobby::OnHangarTankPropertyUpdate(int32_t pTankTemplateId, const Rows& props) {
    ObjectInfoRef info = GetTankInfo(pTankTemplateId);
    if (!info) return;
    bool cardChanged = false;
    for (const Row& row : props) {
        // A row too short for a value gives null here, so row[1] below is within bounds.
        const int32_t* id = row.size() >= 2 ? row[0].AsInt32() : nullptr;
        if (!id) {
            Log::warning("Lobby.OnHangarTankPropertyUpdate - a property row without its property is skipped");
            continue;
        }
        const auto prop = static_cast<ObjectProperty>(*id);
        // The incoming property decides what happens, and the mapped one decides where the value
        // is stored.
        const ObjectProperty stored = StoredAs(prop);
        if (prop == ObjectProperty::Level) {
            lobbyFlags = static_cast<LobbyFlags>(static_cast<int32_t>(lobbyFlags) | static_cast<int32_t>(LobbyFlags::LevelUpMsg));
            // The flag is added to those already set on the tank, so other client flags survive.
            info->SetProperty(ObjectProperty::ClientFlags,
                              Value::Int32(info->GetIntProperty(ObjectProperty::ClientFlags) |
                                           static_cast<int32_t>(TankClientFlags::LevelUp)));
            // The tank name has its own colour inside the green text; the inner [-] ends that
            // colour and the outer one the green.
            const std::string text =
                "[00ff00]" +
                Log::FormatArgs(Helper::Localize("TankLevelUp"), "[D3832CFF]'" + info->GetStringProperty(ObjectProperty::Name) + "'[-]") +
                "[-]";
            SceneManager::ShowNotificationText(text, 3.f, TextColorTheme::Custom, SceneTypeFlags::Lobby,
                                               WindowInfoFlags::None);
            // Sent only when the level is an int, although the message above is shown regardless.
            if (const int32_t* level = row[1].AsInt32())
                SocialController::SendAchievementData(Achievements::MaxTankLevel, *level);
        }
        if (prop == ObjectProperty::Level || prop == ObjectProperty::State) cardChanged = true;
        info->SetProperty(stored, row[1]);
    }
    if (!InLobby()) return;
    Lobby* lobby = Instance.Get();
    if (!lobby) return;
    // The card is refreshed once after all rows, so it shows the final values even when level and
    // state change together.
    if (cardChanged) {
        auto it = lobby->hangarTanksItems.find(pTankTemplateId);
        if (it != lobby->hangarTanksItems.end())
            if (HangarItem* card = it->second.Get()) card->UpdateTankState();
    }
    if (HangarItem* selected = lobby->SelectedTank(); selected && selected->TemplateId() == pTankTemplateId)
        lobby->needUpdateTankInfo = true;
}

int32_t Lobby::HangarTanksMaxLevel() {
    // Stays 0 when there is no list or it is empty.
    int32_t best = 0;
    if (hangarTanksInfo)
        for (const ObjectInfoRef& info : *hangarTanksInfo) best = std::max(best, info->GetIntProperty(ObjectProperty::Level));
    return best;
}

// Looking up by id creates a cache record for a tank not seen before; callers that do not want
// this test tanksInfo first.
bool Lobby::IsTankInHangar(int32_t pTemplateId) { return IsTankInHangar(GetTankInfo(pTemplateId)); }

bool Lobby::IsTankInHangar(const ObjectInfoRef& pTankInfo) {
    // Outside the lobby, or before it exists, the answer is false even for a tank in the list.
    if (!InLobby() || !Instance || !hangarTanksInfo || !pTankInfo) return false;
    return std::find(hangarTanksInfo->begin(), hangarTanksInfo->end(), pTankInfo) != hangarTanksInfo->end();
}

// Ends ownership but keeps the record in tanksInfo, so its template need not be requested again.
// The lobby part then clears the selection, the slots and the card.
void Lobby::RemoveHangarTank(const ObjectInfoRef& info, int32_t id) {
    if (hangarTanksInfo) {
        auto it = std::find(hangarTanksInfo->begin(), hangarTanksInfo->end(), info);
        if (it != hangarTanksInfo->end()) hangarTanksInfo->erase(it);
    }
    if (!InLobby()) return;
    Lobby* lobby = Instance.Get();
    if (!lobby) return;
    // The selection is cleared before the card is destroyed below, so it does not point to a
    // removed item.
    if (HangarItem* selected = lobby->SelectedTank(); selected && selected->TemplateId() == id)
        lobby->SelectHangarItem(nullptr);
    // The kit's fitted units go back to the free stock; the slots turn into "to be bought".
    if (info) {
        for (ObjectProperty slot : {ObjectProperty::Consume1_id, ObjectProperty::Consume2_id, ObjectProperty::Consume3_id}) {
            const int32_t v = info->GetIntProperty(slot);
            // A positive id is a fitted unit: 25 returns one unit of 25 to stock and leaves -25 in
            // the slot. A slot already negative is skipped, so the same unit is not returned
            // twice.
            if (v > 0 && ConsumesWindow::ExistConsumeInfo(v)) ConsumesWindow::AddConsumeToStock(v, 1);
            if (v > 0) info->SetProperty(slot, Value::Int32(-v));
        }
    }
    auto card = lobby->hangarTanksItems.find(id);
    if (card != lobby->hangarTanksItems.end()) {
        // The card may already be gone, so the object is tested, while the map entry is erased in
        // either case.
        if (HangarItem* item = card->second.Get()) engine::Destroy(item->GetGameObject());
        lobby->hangarTanksItems.erase(card);
    }
    lobby->needUpdateHangar = true;
    // The offer's third slot depends on ownership. As the tank has left hangarTanksInfo by now,
    // Init switches back to the bundle that brings it.
    if (id == SpecialOfferWindow::tankId)
        if (SpecialOfferWindow* offer = SpecialOfferWindow::Instance.Get()) offer->Init();
}
