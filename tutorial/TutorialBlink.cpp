/*
 * Swaps one sprite between two looks on a timer. Init saves the look it finds and shows the normal
 * one, and Update then flips the two. OnDestroy puts the saved look back.
 */
#include "tutorial/TutorialBlink.h"

#include "core/Helper.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/scene/Time.h"
#include "engine/ui/Sprite.h"

ENGINE_COMPONENT(TutorialBlink)

bool TutorialBlink::Init(const BlinkSet& pSet, float pPeriod) {
    engine::GameObject* go = GetGameObject();
    engine::GameObject* child = pSet.child.empty() ? go : Helper::FindChild(go, pSet.child);
    engine::ui::Sprite* sprite = child ? child->GetComponent<engine::ui::Sprite>() : nullptr;
    if (!sprite) return false;
    // A second Init on the same sprite keeps the look saved first; saving again would take a
    // tutorial look for the original.
    if (target.Get() != sprite) {
        restore();
        target = sprite;
        origAtlas = sprite->Atlas();
        origName = sprite->SpriteName();
        origColor = sprite->Color();
        origEnabled = sprite->Enabled();
    }
    set = pSet;
    period = pPeriod;
    elapsed = 0.f;
    apply(false);
    return true;
}

void TutorialBlink::apply(bool blink) {
    blinkShown = blink;
    engine::ui::Sprite* sprite = target.Get();
    if (!sprite) return;
    const std::string& name = blink ? set.blink : set.normal;
    sprite->SetAtlas(kAtlas);
    sprite->SetSpriteName(name);
    sprite->SetColor(blink ? set.blinkColor : set.normalColor);
    // An empty look hides the sprite.
    sprite->SetEnabled(!name.empty());
}

void TutorialBlink::Update() {
    if (!target) return;
    // Unscaled time keeps the blink going when the game's time scale is zero.
    elapsed += engine::Time::UnscaledDeltaTime();
    if (elapsed < period) return;
    // The overshoot is dropped: with a period of 0.5 and frames of 0.2, a flip comes every 0.6.
    elapsed = 0.f;
    apply(!blinkShown);
}

void TutorialBlink::restore() {
    engine::ui::Sprite* sprite = target.Get();
    if (!sprite) return;
    sprite->SetAtlas(origAtlas);
    sprite->SetSpriteName(origName);
    sprite->SetColor(origColor);
    sprite->SetEnabled(origEnabled);
}

void TutorialBlink::OnDestroy() { restore(); }
