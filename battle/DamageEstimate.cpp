// The damage estimate: per attacker, the least damage its planned and ability shots will do to
// each unit they cover; every target shows the sum over its attackers.
#include "battle/DamageEstimate.h"

#include <algorithm>
#include <cmath>

#include "battle/Battlefield.h"
#include "battle/Unit.h"
#include "battle/hexmap/HexMapManager.h"

namespace {
constexpr int32_t kHeavyClass = 3;

// Not-a-number and infinity become 0. The limit is the largest float below 2^31, so the conversion
// cannot overflow; -3.7 gives -3.
int32_t Truncate(float v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483520.f, 2147483520.f));
}
}  // namespace

int32_t DamageEstimate::ShotDamage(int32_t minDamage, float objectXCoef, float heavyCoef, bool targetIsObjectX,
                                   bool targetIsHeavy) {
    int32_t d = minDamage;
    // The cut after each product matters: 5 with both coefficients at 1.5 gives 7 and then 10,
    // while a single cut at the end would give 11.
    if (targetIsObjectX) d = Truncate(static_cast<float>(d) * objectXCoef);
    if (targetIsHeavy) d = Truncate(static_cast<float>(d) * heavyCoef);
    return d;
}

Unit* Battlefield::getUnitByMapPosition(Point pt) const {
    if (pt == Point::Unspecified) return nullptr;
    // The battle's list order is the order the tanks were created in, not the table's hash order.
    Unit* first = nullptr;
    // Several units can match one cell; the lowest instance id wins, which keeps the choice stable
    // between calls.
    for (const auto& [guid, unit] : unitsList) {
        if (unit && unit->MapPosition() == pt && (!first || unit->InstanceId() < first->InstanceId())) first = unit.Get();
    }
    return first;
}

// Adds one shot to the attacker's map without touching the target's display. There is no team
// test, so any unit standing on the cell is counted.
void Battlefield::estimateUnitDamage(Unit* pAttacker, Point pPt, std::map<int64_t, int32_t>& map) {
    Unit* target = getUnitByMapPosition(pPt);
    if (!target || !pAttacker || !pAttacker->Info() || !target->Info()) return;
    const ObjectInfo& a = *pAttacker->Info();
    const int32_t d = DamageEstimate::ShotDamage(a.GetIntProperty(ObjectProperty::MinDamageMod),
                                                 a.GetFloatProperty(ObjectProperty::Damage2ObjectXCoef),
                                                 a.GetFloatProperty(ObjectProperty::Damage2HeavyCoef),
                                                 target->CheckFlag(Unit::kObjectXFlag),
                                                 target->Info()->GetIntProperty(ObjectProperty::Class) == kHeavyClass);
    // A new entry starts at 0, and further shots at the same target add up.
    map[target->GUID()] += d;
}

void Battlefield::UpdateDamageInfo(Unit* pAttacker) {
    if (!isRoundStart || !pAttacker) return;
    const int64_t guid = pAttacker->GUID();
    auto planned = actionPointsInfo.find(guid);
    auto abilities = abillsShootInfo.find(guid);
    // With no entry in either table the old contributions stay. An attacker whose plan was emptied
    // needs its entry kept for them to be taken back.
    if (planned == actionPointsInfo.end() && abilities == abillsShootInfo.end()) return;
    std::map<int64_t, int32_t>& contributions = damageInfo[guid];
    auto apply = [&](int32_t sign) {
        for (const auto& [target, amount] : contributions) {
            if (Unit* t = unitByGuid(target)) {
                // A result below zero is ignored: the estimate keeps its value.
                t->SetEstimatedDamage(t->EstimatedDamage() + sign * amount);
                t->UpdateEstimatedDamage();
            }
        }
    };
    // The old shares must be subtracted before the map is cleared, since it is their only record.
    // If a target shows 50, 20 of it from this attacker, and the new plan does 35, it goes to 30
    // and then 65.
    apply(-1);
    contributions.clear();
    HexMapManager* m = HexMapManager::Instance.Get();
    const int32_t splash = pAttacker->Info() ? pAttacker->Info()->GetIntProperty(ObjectProperty::SplashShotRadius) : 0;
    auto shot = [&](Point cell, int32_t ammo) {
        // Ammo 2 hits each cell of the splash area and ammo 0 just its own cell; other kinds add
        // nothing to the estimate.
        if (ammo == 2) {
            if (!m) return;
            for (const Point& p : m->GetAreaPoints(cell, splash, false)) estimateUnitDamage(pAttacker, p, contributions);
        } else if (ammo == 0) {
            estimateUnitDamage(pAttacker, cell, contributions);
        }
    };
    if (planned != actionPointsInfo.end()) {
        // The element at index 0 is not counted as a shot.
        for (size_t i = 1; i < planned->second.size(); ++i) shot(planned->second[i].first, planned->second[i].second);
    }
    if (abilities != abillsShootInfo.end()) {
        for (const AbilShot& s : abilities->second) shot(s.pt, s.ammo);
    }
    apply(+1);
}
