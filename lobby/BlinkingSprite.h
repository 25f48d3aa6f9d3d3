#pragma once
// BlinkingSprite: makes a control blink to draw the player's attention (a reward is ready, a
// tank has skill points) by switching a sprite between its normal and blink looks every period.
// It keeps a piece of data while it blinks, which is handed back when the blinking stops.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine::ui {
class Sprite;
}

class BlinkingSprite : public engine::Component {
public:
    ENGINE_TYPE_NAME(BlinkingSprite)

    // On: starts blinking and keeps pData (returns ""). Off: restores the normal look and returns
    // the kept data, forgetting it.
    std::string Enable(bool pEnable, std::string pData = {});
    bool IsBlinking() const { return blinking; }

    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void apply(bool blink);
    std::string sprite;  // path of the sprite below this object; "" is this object's own sprite
    std::string normalSprite;
    std::string blinkSprite;
    float period = 0.5f;
    engine::Ptr<engine::ui::Sprite> target;
    bool blinking = false;
    bool blinkLook = false;
    float elapsed = 0.f;
    std::string data;
};
