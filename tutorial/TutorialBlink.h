#pragma once
// TutorialBlink: makes a child's sprite of the object it sits on alternate between a normal and a
// blink look (sprite name and colour, from the tutorial's atlas) every period. When it goes the
// sprite gets back exactly the look it had before (atlas, name and colour).
#include <string>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine::ui {
class Sprite;
}

// A blink: the child whose sprite blinks, its two looks.
struct BlinkSet {
    std::string child;
    std::string normal;
    std::string blink;
    glm::vec4 normalColor{1.f};
    glm::vec4 blinkColor{1.f};
};

class TutorialBlink : public engine::Component {
public:
    ENGINE_TYPE_NAME(TutorialBlink)
    static constexpr const char* kAtlas = "Tutorial";
    static constexpr float kPeriod = 0.5f;

    // Starts on the sprite of the child named in the set (the object's own sprite when the set
    // names none); false, with nothing changed, when there is no such sprite.
    bool Init(const BlinkSet& set, float period = kPeriod);
    // Whether the blink look shows now.
    bool BlinkShown() const { return blinkShown; }
    engine::ui::Sprite* Target() const { return target.Get(); }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void apply(bool blink);
    void restore();

    BlinkSet set;
    float period = kPeriod;
    float elapsed = 0.f;
    bool blinkShown = false;
    engine::Ptr<engine::ui::Sprite> target;
    std::string origAtlas, origName;
    glm::vec4 origColor{1.f};
    bool origEnabled = true;
};
