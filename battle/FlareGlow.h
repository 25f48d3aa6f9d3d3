#pragma once
// FlareGlow: the light a light shell leaves on the ground where it lands. It is a flat disc whose
// colour is strongest at the middle and fades to nothing at its rim, so the ground, the cells'
// lines and their markers show through it. It is drawn with the ground, before the hex grid, so
// that an attack marker or a tutorial mark on a lit cell stays on top of the light.
//   {"type": "FlareGlow", "fields": {"radius": 3.9, "color": "#fff6c08c", "sides": 24, "rings": 5}}
// Main thread only.
#include <glm/glm.hpp>

#include "engine/scene/Component.h"

class FlareGlow : public engine::Component {
public:
    ENGINE_TYPE_NAME(FlareGlow)
    float radius = 1.f;
    // The middle's colour; its alpha is the strongest the light gets.
    glm::vec4 color{1.f, 0.96f, 0.75f, 0.55f};
    int sides = 24;
    // Rings between the middle and the rim: the more, the smoother the fall-off.
    int rings = 5;

    // The alpha of the light at a distance from the middle (0 at the rim and beyond).
    float AlphaAt(float distance) const;

    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Awake() override;
};
