#pragma once
// EventSpriteChanger: beside a widget that receives hover, press and select events, it shows
// one sprite name per state on its target sprite (the normal one otherwise). A state whose name
// is empty is not handled; an empty normal name hides the sprite. With makePixelPerfect a hover
// or press change also resizes the sprite to its picture and applies that state's position and
// scale. Main thread only.
#include <string>

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {
class Sprite;
}

class EventSpriteChanger : public engine::Component, public engine::ui::EventHandler {
public:
    ENGINE_TYPE_NAME(EventSpriteChanger)
    engine::Ptr<engine::ui::Sprite> mSprite;
    std::string spriteObject;  // content: the child holding the sprite; the object itself when empty
    std::string normalSprite, hoverSprite, pressedSprite, selectSprite;
    bool makePixelPerfect = false;
    glm::vec3 hoverSpritePos{0.f}, hoverSpriteScale{1.f};
    glm::vec3 pressedSpritePos{0.f}, pressedSpriteScale{1.f};
    glm::vec3 normalSpritePos{0.f}, normalSpriteScale{1.f};

    void OnHoverCallback(engine::GameObject* pGO, bool pIsOver);
    void OnPressCallback(engine::GameObject* pGO, bool pIsOver);
    void OnSelectCallback(engine::GameObject* pGO, bool pIsSelect);
    void Deserialize(engine::content::Fields& fields) override;

    void OnHover(bool over) override;
    void OnPress(bool down) override;
    void OnSelect(bool selected) override;

protected:
    void Awake() override;
    void Start() override;

private:
    void SetSprite(const std::string& name);
    void place(const glm::vec3& pos, const glm::vec3& scale);
    bool started_ = false;
};
