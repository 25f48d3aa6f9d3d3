/*
 * Switches a sprite between two names on a timer: Awake finds the sprite, Enable starts or stops
 * the switching, and Update flips the look whenever a period has passed.
 */
#include "lobby/BlinkingSprite.h"

#include "core/Helper.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/Time.h"
#include "engine/ui/Sprite.h"

ENGINE_COMPONENT(BlinkingSprite)

void BlinkingSprite::Deserialize(engine::content::Fields& fields) {
    fields.Get("sprite", sprite);
    fields.Get("normalSprite", normalSprite);
    fields.Get("blinkSprite", blinkSprite);
    fields.Get("period", period);
}

void BlinkingSprite::Awake() {
    engine::GameObject* go = sprite.empty() ? GetGameObject() : Helper::FindChild(GetGameObject(), sprite);
    target = go ? go->GetComponent<engine::ui::Sprite>() : nullptr;
    // Without a configured normal look, the name the sprite carries now becomes the one
    // apply(false) returns to.
    if (engine::ui::Sprite* s = target.Get(); s && normalSprite.empty()) normalSprite = s->SpriteName();
}

void BlinkingSprite::apply(bool blink) {
    blinkLook = blink;
    if (engine::ui::Sprite* s = target.Get()) s->SetSpriteName(blink ? blinkSprite : normalSprite);
}

std::string BlinkingSprite::Enable(bool pEnable, std::string pData) {
    if (pEnable) {
        blinking = true;
        elapsed = 0.f;
        data = std::move(pData);
        apply(true);
        return {};
    }
    blinking = false;
    apply(false);
    // The exchange empties data, so a second Enable(false) returns an empty string.
    return std::exchange(data, {});
}

void BlinkingSprite::Update() {
    if (!blinking) return;
    elapsed += engine::Time::UnscaledDeltaTime();
    if (elapsed < period) return;
    // The overshoot is dropped: a slow frame causes one flip, not several.
    elapsed = 0.f;
    apply(!blinkLook);
}

void BlinkingSprite::OnDestroy() { apply(false); }
