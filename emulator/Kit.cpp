// The emulator's answers for the combat kit and the skills.
#include <algorithm>

#include "emulator/ServerEmulator.h"

#include "core/Log.h"
#include "lobby/HangarItem.h"
#include "lobby/Lobby.h"
#include "lobby/SkillsLibrary.h"
#include "net/ObjectProperty.h"
#include "net/PacketsReceiver.h"

namespace {

using PR = PacketsReceiver;
using Value = engine::peer::Value;
using Row = engine::peer::Row;

constexpr int32_t kUpgradeSkill = 1, kResetSkills = 2;
constexpr int32_t kHangarTank = 1;

Row Prop(ObjectProperty prop, Value value) { return {Value::Int32(static_cast<int32_t>(prop)), std::move(value)}; }

// The tank property a skill changes, by the id of the skill's first level; None for skills that
// change nothing here.
ObjectProperty SkillProperty(int32_t firstLevelId) {
    switch (firstLevelId) {
        case 1: return ObjectProperty::HealthPct;
        case 2: return ObjectProperty::ShootRangeMod;
        case 3: return ObjectProperty::Damage;
        case 5: return ObjectProperty::TurnShots;
        case 103: return ObjectProperty::Health;
        case 104: return ObjectProperty::SightRangeMod;
        case 105: return ObjectProperty::SpeedMod;
        case 203: return ObjectProperty::DamagePct;
        case 302: return ObjectProperty::ShootRangeMod;
        case 303: return ObjectProperty::SightRangeMod;
        default: return ObjectProperty::Max;
    }
}

Value ParamValue(const SkillTemplate& t) {
    if (const float* f = std::get_if<float>(&t.Param)) return Value::Float(*f);
    return Value::Int32(std::get<int32_t>(t.Param));
}

}  // namespace

bool ServerEmulator::DeliverKit(const std::string&, const std::vector<Value>&) { return false; }

void ServerEmulator::SendTankCombatKit(int32_t tankTemplateId, int32_t tankSettings, const std::vector<int32_t>& consumes) {
    PR::OnTankCombatKitResult(0, tankTemplateId, tankSettings, &consumes);
}

void ServerEmulator::SendSkillsOperation(int32_t pType, int32_t, int32_t pParam) {
    Lobby* lobby = Lobby::Instance.Get();
    HangarItem* tank = lobby ? lobby->SelectedTank() : nullptr;
    if (!tank || !tank->tankInfo) {
        // The emulated world changes the lobby's selected tank (the one the skills window asks
        // about): without a selected tank there is none to change.
        Log::warning("ServerEmulator.SendSkillsOperation - no tank is selected; the operation is refused");
        PR::OnSkillsOperationResult(1, pType, 0, pParam);
        return;
    }
    const int64_t t = tank->TemplateId();
    if (pType == kResetSkills) {
        // The reset costs what the skills window showed.
        AddMoney(ObjectProperty::Gold, -kResetSkillsPrice);
        Rows rows = {Prop(ObjectProperty::SkillPoints, Value::Int32(30))};
        for (ObjectProperty p : {ObjectProperty::Damage, ObjectProperty::DamagePct, ObjectProperty::Health,
                                 ObjectProperty::HealthPct, ObjectProperty::SpeedMod, ObjectProperty::TurnShots,
                                 ObjectProperty::SightRangeMod, ObjectProperty::ShootRangeMod})
            rows.push_back(Prop(p, Value::Int32(0)));
        PR::OnPropertyUpdate(t, kHangarTank, rows);
    } else if (pType == kUpgradeSkill) {
        const SkillTemplate* next =
            pParam <= 0 ? SkillsLibrary::FindSkillTemplate(-pParam) : SkillsLibrary::GetNextUpgradeTemplate(pParam);
        const ObjectProperty prop = SkillProperty(SkillsLibrary::GetFirstUpgradeTemplateId(pParam < 0 ? -pParam : pParam));
        if (next && prop != ObjectProperty::Max) PR::OnPropertyUpdate(t, kHangarTank, {Prop(prop, ParamValue(*next))});
        // Points never go below 0, whatever the client asked.
        const int32_t points = std::max(tank->tankInfo->GetIntProperty(ObjectProperty::SkillPoints) - 1, 0);
        PR::OnPropertyUpdate(t, kHangarTank, {Prop(ObjectProperty::SkillPoints, Value::Int32(points))});
    }
    PR::OnSkillsOperationResult(0, pType, 0, pParam);
}
