// The unit bar's estimate and icon row: on enemies, the health left after the round's planned
// shots; the passive abilities the tank has and receives from its allies; the consumables used
// and boxes picked up this round.
#include <cstdlib>

#include "battle/Battlefield.h"
#include "battle/Unit.h"
#include "core/ConsumeInfo.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Sprite.h"

// Tints the health bar itself while the expected-damage bar shows what would remain; this colour
// is for a tank that would survive the planned shots, the next one for a tank they would destroy.
const glm::vec4 Unit::estimateDmgHitColor{163.f / 255.f, 123.f / 255.f, 123.f / 255.f, 1.f};
const glm::vec4 Unit::estimateDmgKillColor{0.f, 0.f, 0.f, 1.f};

namespace {

// The interface's atlases of the icons: 1 the items, 2 the passive abilities.
constexpr const char* kItemsAtlas = "Default";
constexpr const char* kAbilitiesAtlas = "Default";
// The pictures of consumables and of the boxes' bonuses, the kit's as the lobby shows them.
constexpr const char* kConsumesAtlas = "Kit";

// Returns null when the child cannot be created; both callers then stop without adding an entry to
// abilsList, so the lists hold created items only.
engine::GameObject* NewBuffItem(engine::GameObject* grid, bool own) {
    engine::GameObject* item = Helper::CreateChild(grid, "GUI/Battlefield/UnitBarBuffItem", false, "UnitBarBuffItem");
    if (!item) return nullptr;
    if (auto* bg = item->GetComponent<engine::ui::Sprite>()) bg->SetSpriteName(own ? "button_bg_big_hover" : "button_bg_big");
    return item;
}

engine::ui::Sprite* BuffIcon(engine::GameObject* item) {
    engine::GameObject* go = Helper::FindChild(item, "BuffIcon");
    return go ? go->GetComponent<engine::ui::Sprite>() : nullptr;
}

void DestroyIcons(std::vector<engine::Ptr<engine::GameObject>>& list) {
    for (auto& icon : list) {
        if (!icon) continue;
        // Detaching the icon first takes it out of the grid at once, so the layout does not depend
        // on when Destroy really frees the object.
        icon->GetTransform().SetParent(nullptr);
        engine::Destroy(icon.Get());
    }
    list.clear();
}

}  // namespace

void Unit::updateEstimatedDamage() {
    // Cleared before the checks, so a request that meets a missing bar or a dead tank is used up
    // and not retried from here.
    needUpdateEstimatedDamage = false;
    const ObjectInfoRef& info = Info();
    if (!info || !healthBarGO || !expectedDmgBarGO) return;
    const int32_t h = info->GetIntProperty(ObjectProperty::Health);
    const int32_t m = info->GetIntProperty(ObjectProperty::MaxHealth);
    if (h <= 0 || m <= 0) return;
    const int32_t e = estimatedDamage;
    if (e <= 0) {
        expectedDmgBarGO->SetFillAmount(healthBarGO->FillAmount());
    } else if (e < h) {
        healthBarGO->SetColor(estimateDmgHitColor);
        // With health 80 of 100 and an estimate of 30 the bar fills to (80 - 30) / 100 = 0.5; an
        // estimate of 80 or more takes the last branch and empties it.
        expectedDmgBarGO->SetFillAmount(static_cast<float>(h - e) / static_cast<float>(m));
    } else {
        healthBarGO->SetColor(estimateDmgKillColor);
        expectedDmgBarGO->SetFillAmount(0.f);
    }
}

// Rebuilds only list 0, so the icons of consumables in list 1 stay. The sign of the first number
// chooses the highlighted background and its absolute value is the ability: -5 and 5 give the same
// picture on different backgrounds.
void Unit::updatePassiveAbilities(const std::vector<std::pair<int32_t, int32_t>>& pAbilsList) {
    DestroyIcons(abilsList[0]);
    for (const auto& [type, param] : pAbilsList) {
        engine::GameObject* item = NewBuffItem(bufsListGrid.Get(), type < 0);
        if (!item) break;
        setPassiveAbilIcon(BuffIcon(item), static_cast<PassiveAbilityType>(std::abs(type)), param);
        abilsList[0].emplace_back(item);
    }
    updateUnitBarInfo();
}

// Turns a notification into an icon name and adds an item only if a name was found. An empty
// parameter list counts as 0, and an unknown code is logged and adds nothing.
void Unit::OnNotificationImpl(int32_t code, const std::vector<int32_t>& paramsArr) {
    std::string icon;
    const int32_t p = paramsArr.empty() ? 0 : paramsArr[0];
    if (code == 2) {
        const bool royal = Battlefield::Instance && Battlefield::Instance->IsBattleRoyal();
        switch (p) {
            case 4: icon = royal ? "" : "icon_200_speed"; break;
            case 5: icon = royal ? "" : "icon_200_periscope"; break;
            case 6: icon = royal ? "" : "icon_200_shooting_range"; break;
            case 8: icon = "icon_200_armor"; break;
            default: break;
        }
    } else if (code == 6) {
        // Values 3 to 6 leave the name empty and so show no icon; 2 and 7, for example, are looked
        // up.
        if (p < 3 || p > 6) icon = ConsumeInfo::GetConsumeIconName(p);
    } else {
        Log::warning("Unit.OnNotificationImpl - unknown behaviour for code={0}", code);
        return;
    }
    if (icon.empty()) return;
    engine::GameObject* item = NewBuffItem(bufsListGrid.Get(), false);
    if (!item) return;
    if (engine::ui::Sprite* s = BuffIcon(item)) {
        s->SetAtlas(kConsumesAtlas);
        s->SetSpriteName(icon);
    }
    // Kept apart from the passive abilities so that clearUsedConsumeIcons can remove these icons
    // alone.
    abilsList[1].emplace_back(item);
    updateUnitBarInfo();
}

// Installs the handler once; later calls keep the one in place. It receives its unit as an
// argument and captures nothing, so it does not depend on the unit that installed it.
void Unit::installNotificationIcons() {
    if (showNotificationIcon) return;
    showNotificationIcon = [](Unit& unit, int32_t code, const engine::peer::Value& params) {
        std::vector<int32_t> ints;
        if (const engine::peer::Row* row = params.AsRow()) {
            for (const engine::peer::Value& v : *row) {
                // Values of other types are dropped and the rest move up, so OnNotificationImpl
                // reads the first integer, not necessarily the first value.
                if (v.IsInt32()) ints.push_back(*v.AsInt32());
            }
        }
        unit.OnNotificationImpl(code, ints);
    };
}

void Unit::clearUsedConsumeIcons() {
    if (abilsList[1].empty()) return;
    DestroyIcons(abilsList[1]);
    updateUnitBarInfo();
}

void Unit::setPassiveAbilIcon(engine::ui::Sprite* sprite, PassiveAbilityType type, int32_t param) {
    if (!sprite) return;
    if (type == PassiveAbilityType::ArtefactAutoBuying) {
        static const char* const items[] = {"icon_200_charging_mechanism", "icon_200_caterpillar", "icon_200_radar",
                                            "icon_200_periscope",          "icon_200_tool_track",  "icon_200_best_bullets",
                                            "PassiveAbility_13",           "icon_200_intuition",   "skill_16",
                                            "icon_200_shooting_range"};
        // Guards the table of ten names: 100 is entry 0 and 109 entry 9. Outside that range the
        // sprite keeps the picture it had.
        if (param < 100 || param > 109) return;
        sprite->SetAtlas(param == 106 ? kAbilitiesAtlas : kItemsAtlas);
        sprite->SetSpriteName(items[param - 100]);
        return;
    }
    if (type == PassiveAbilityType::AddDamagePctToDestroyerAgainstHeavy) {
        sprite->SetAtlas(kItemsAtlas);
        sprite->SetSpriteName("icon_200_best_bullets");
        return;
    }
    sprite->SetAtlas(kAbilitiesAtlas);
    sprite->SetSpriteName("PassiveAbility_" + std::to_string(static_cast<int32_t>(type)));
}

void Unit::setPassiveAbilText(engine::ui::Label* label, PassiveAbilityType type, int32_t param, const std::string& prefix) {
    if (!label) return;
    const std::string key = "PassiveAbility_" + std::to_string(static_cast<int32_t>(type));
    std::string text;
    if (engine::ui::Localization::Exists(key)) {
        // For this ability the parameter names a shop item, so 103 puts the text of "ShopItem_103"
        // into the sentence; for the others the number itself is inserted.
        const std::string arg = type == PassiveAbilityType::ArtefactAutoBuying
                                    ? engine::ui::Localization::Get("ShopItem_" + std::to_string(param))
                                    : std::to_string(param);
        text = Log::FormatArgs(engine::ui::Localization::Get(key), arg);
    } else {
        text = engine::ui::Localization::Get("UnknownPassiveAbility");
    }
    label->SetText(prefix + text);
}
