// The floating texts over a unit: damage and healing, a hit absorbed by a shield, and the
// battle's notifications over the tank that earned them. Texts of one tank follow each other
// at least their gap apart, and the next round waits until they have played.
#include <algorithm>

#include "battle/Battlefield.h"
#include "core/Effects.h"
#include "battle/Unit.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/TextThemeController.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Label.h"

namespace {
constexpr float kTextFadeIn = 0.3f;
constexpr float kTextFadeOut = 0.4f;
}  // namespace

TextEffect* Unit::ShowNotificationText(const std::string& pMsg, const glm::vec4& pMsgColor, float effectTime,
                                       const glm::vec3& startPos, const glm::vec3& endPos, float scale,
                                       float pPrevEffectWaitTime) {
    TextEffect* effect = TextEffect::Create();
    if (!effect) return nullptr;
    const double now = engine::Time::GameTime();
    effect->WaitTime = std::max(0.f, pPrevEffectWaitTime - static_cast<float>(now - lastNotificationTime));
    effect->StartTime = kTextFadeIn;
    effect->EndTime = kTextFadeOut;
    effect->EffectTime = effectTime;
    engine::GameObject* go = effect->GetGameObject();
    if (unitGUI) {
        go->GetTransform().SetParent(&unitGUI->GetTransform(), engine::Placement::KeepLocal);
        // The interface draws a text with the layer of the unit's interface; the money pop-up
        // tells a unit's text by its parent "UnitGUI".
        Helper::SetLayer(go, unitGUI->Layer());
    }
    go->GetTransform().SetLocalScale({scale, scale, 1.f});
    // The texts rise above the bar (which sits lower over our tanks than the heights they are
    // given for), so that a hit's number never covers the health it took.
    const glm::vec3 overBar(0.f, unitBar ? unitBar->GetTransform().LocalPosition().y : 0.f, 0.f);
    effect->SetLocalStartEndPosition(startPos + overBar, endPos + overBar, true);
    effect->SetText(pMsg);
    if (engine::ui::Label* label = effect->Target()) label->SetColor(pMsgColor);
    effect->Show();
    lastNotificationTime = now + effect->WaitTime;
    if (Battlefield* battle = Battlefield::Instance.Get()) {
        battle->SetRoundEffectsTime(effectTime + kTextFadeOut + kTextFadeIn);
    }
    return effect;
}

void Unit::hpEffect(int32_t pHP, const std::string& pText) {
    const std::string text = pHP > 0 ? Log::FormatArgs("+{0} {1}", pHP, pText) : Log::FormatArgs("{0} {1}", pHP, pText);
    const glm::vec4 colour =
        TextThemeController::GetColorTheme(pHP > 0 ? TextColorTheme::LightGreenText2 : TextColorTheme::RedText);
    ShowNotificationText(text, colour, 1.f, {0.f, 50.f, 0.f}, {0.f, 150.f, 0.f}, 1.3f, pHP > 0 ? 1.0f : 0.7f);
}

void Unit::UpdateHPDamage(const AttackInfoRef& info) {
    if (!info) return;
    // The hit ends the wait the shot put on this tank's own records.
    SetPacketsQueueProcessingDelayTime(0.f);
    const int32_t d = info->damage;
    const int32_t r = info->realDamage;
    if (r <= 0) {
        hpEffect(-d, Helper::Localize("ActiveShieldAbsorbedDamage"));
        return;
    }
    hpEffect(-d, "");
    const ObjectInfoRef& bag = Info();
    if (!bag) return;
    int32_t h = bag->GetIntProperty(ObjectProperty::Health);
    if (h == 0) return;
    h -= r;
    if (h <= 0) {
        Battlefield* battle = Battlefield::Instance.Get();
        if (battle && battle->SelfUnit.Get() == this) isDeadFlag = true;
        if (bag->GetIntProperty(ObjectProperty::PassiveAbilityType) ==
                static_cast<int32_t>(PassiveAbilityType::ExplosionAfterDeath) &&
            unitModel) {
            engine::GameObject* alive = Helper::FindChild(unitModel.Get(), "alive");
            if (alive && !Helper::FindChild(alive, "TankPrepareToExplosion")) {
                Helper::CreateChild(alive, "TankPrepareToExplosion", true, "TankPrepareToExplosion");
            }
        }
        h = 0;
    }
    // The tank stays alive with an empty bar until the server's own health update.
    bag->SetPropertySilent(ObjectProperty::Health, engine::peer::Value::Int32(h == 0 ? 1 : h));
    updateHPBar(h);
}
