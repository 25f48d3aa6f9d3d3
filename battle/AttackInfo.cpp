#include "battle/AttackInfo.h"

#include "battle/Unit.h"
#include "core/Log.h"
#include "core/SceneManager.h"

Unit* AttackInfo::find(int64_t guid, engine::Ptr<Unit>& cache) {
    if (cache) return cache.Get();
    // A unit found once stays the answer; one not found is looked up again, since a create may
    // still bring it (the pointer reads null again once the unit is gone).
    if (guid == 0) return nullptr;
    SceneManager* manager = SceneManager::Instance.Get();
    BaseObject* obj = manager ? manager->FindObject(guid) : nullptr;
    Unit* unit = dynamic_cast<Unit*>(obj);
    if (unit) cache = unit;
    return unit;
}

Unit* AttackInfo::Attacker() { return find(attackerGuid, attacker_); }
Unit* AttackInfo::Target() { return find(targetGuid, target_); }

std::string AttackInfo::ToString() const {
    std::string subs = "null";
    if (subAttacks) {
        subs.clear();
        for (const AttackInfoRef& s : *subAttacks) subs += (s ? s->ToString() : std::string("null")) + " ";
    }
    return Log::FormatArgs("attackerGuid={0} pt={1} damage={2} targetGuid={3} ammoType={4} realDamage={5} subAttacks={6}",
                           attackerGuid, pt.ToString(), damage, targetGuid, static_cast<int32_t>(ammoType), realDamage,
                           subs);
}
