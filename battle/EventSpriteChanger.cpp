/*
 * Swaps the picture of one sprite as pointer and selection events arrive. Awake finds the sprite
 * and records its resting position and scale, and Start shows the normal picture and opens the
 * gate for events. Each event passes that gate, then its callback, and ends in SetSprite; hover
 * and press may also go on to place. No state is remembered between events, so the latest one
 * decides what is shown.
 */
#include "battle/EventSpriteChanger.h"

#include "core/Helper.h"
#include "core/Log.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Sprite.h"

ENGINE_COMPONENT(EventSpriteChanger)

void EventSpriteChanger::Deserialize(engine::content::Fields& fields) {
    fields.Get("sprite", spriteObject);
    fields.Get("normalSprite", normalSprite);
    fields.Get("hoverSprite", hoverSprite);
    fields.Get("pressedSprite", pressedSprite);
    fields.Get("selectSprite", selectSprite);
    fields.Get("makePixelPerfect", makePixelPerfect);
    fields.Get("hoverSpritePos", hoverSpritePos);
    fields.Get("hoverSpriteScale", hoverSpriteScale);
    fields.Get("pressedSpritePos", pressedSpritePos);
    fields.Get("pressedSpriteScale", pressedSpriteScale);
}

void EventSpriteChanger::Awake() {
    // A sprite that is already assigned is kept; the search by name is only the fallback.
    if (!mSprite) {
        engine::GameObject* go = spriteObject.empty() ? GetGameObject() : Helper::FindChild(GetGameObject(), spriteObject);
        if (go) mSprite = go->GetComponent<engine::ui::Sprite>();
    }
    if (!mSprite) {
        Log::error("EventSpriteChanger.Awake() - target sprite not set!");
        return;
    }
    const engine::Transform& t = mSprite->GetGameObject()->GetTransform();
    // The resting values must be taken before any event moves the sprite, as they are what a hover
    // or press returns to.
    normalSpritePos = t.LocalPosition();
    normalSpriteScale = t.LocalScale();
}

void EventSpriteChanger::Start() {
    if (!mSprite) return;
    // Without a sprite this stays false, so later events are dropped.
    started_ = true;
    SetSprite(normalSprite);
}

void EventSpriteChanger::SetSprite(const std::string& name) {
    if (!mSprite) return;
    if (name.empty()) {
        mSprite->SetEnabled(false);
        return;
    }
    // Enables the sprite again in case an earlier empty name hid it.
    mSprite->SetEnabled(true);
    if (mSprite->SpriteName() != name) mSprite->SetSpriteName(name);
}

void EventSpriteChanger::place(const glm::vec3& pos, const glm::vec3& scale) {
    // The resize comes first, so the position and scale set after it are the ones that remain.
    mSprite->MakePixelPerfect();
    engine::Transform& t = mSprite->GetGameObject()->GetTransform();
    t.SetLocalPosition(pos);
    t.SetLocalScale(scale);
}

void EventSpriteChanger::OnHoverCallback(engine::GameObject*, bool pIsOver) {
    if (!mSprite) return;
    SetSprite(pIsOver ? hoverSprite : normalSprite);
    if (makePixelPerfect) place(pIsOver ? hoverSpritePos : normalSpritePos, pIsOver ? hoverSpriteScale : normalSpriteScale);
}

void EventSpriteChanger::OnPressCallback(engine::GameObject*, bool pIsOver) {
    if (!mSprite) return;
    // Releasing shows the normal sprite even while the pointer is still over the widget.
    SetSprite(pIsOver ? pressedSprite : normalSprite);
    if (makePixelPerfect) {
        place(pIsOver ? pressedSpritePos : normalSpritePos, pIsOver ? pressedSpriteScale : normalSpriteScale);
    }
}

// Selection changes only the picture; position and scale stay as the last hover or press left
// them.
void EventSpriteChanger::OnSelectCallback(engine::GameObject*, bool pIsSelect) {
    if (!mSprite) return;
    SetSprite(pIsSelect ? selectSprite : normalSprite);
}

// The events reach only the states that have a sprite name.
void EventSpriteChanger::OnHover(bool over) {
    if (started_ && Enabled() && !hoverSprite.empty()) OnHoverCallback(GetGameObject(), over);
}
void EventSpriteChanger::OnPress(bool down) {
    if (started_ && Enabled() && !pressedSprite.empty()) OnPressCallback(GetGameObject(), down);
}
void EventSpriteChanger::OnSelect(bool selected) {
    if (started_ && Enabled() && !selectSprite.empty()) OnSelectCallback(GetGameObject(), selected);
}
