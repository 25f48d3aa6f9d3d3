#pragma once
// Light: a point light's settings on its object: colour, range and intensity. The intensity is
// never below 0 (a formula that swings negative reads as dark). Content:
//   {"type": "Light", "fields": {"color": "#ffb060", "range": 3, "intensity": 2}}
#include <glm/vec4.hpp>

#include "engine/scene/Component.h"

namespace engine::scene3d {

class Light : public Component {
public:
    ENGINE_TYPE_NAME(Light)
    glm::vec4 color{1.f};
    float range = 10.f;

    float Intensity() const { return intensity_; }
    void SetIntensity(float value) { intensity_ = value > 0.f ? value : 0.f; }

    void Deserialize(content::Fields& fields) override;

private:
    float intensity_ = 1.f;
};

}  // namespace engine::scene3d
