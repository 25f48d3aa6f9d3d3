#pragma once
// Light: a point light's settings on its object: colour, range and intensity. The intensity is
// never below 0 (a formula that swings negative reads as dark). Content:
//   {"type": "Light", "fields": {"color": "#ffb060", "range": 3, "intensity": 2}}
//
// The projection has no shading, so a light brightens whole objects: every mesh whose origin
// lies within a light's range is tinted towards the light's colour, most at the light's centre
// and not at all at its range (an explosion's flash lights the tanks around it). An intensity of
// kFullIntensity or more gives the full tint, which at the centre adds kFullGain times the
// light's colour to the mesh's tint.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/Component.h"

namespace engine::scene3d {

class Light : public Component {
public:
    ENGINE_TYPE_NAME(Light)
    static constexpr float kFullIntensity = 10.f;
    static constexpr float kFullGain = 0.8f;

    glm::vec4 color{1.f};
    float range = 10.f;

    float Intensity() const { return intensity_; }
    void SetIntensity(float value) { intensity_ = value > 0.f ? value : 0.f; }

    // The factor the enabled lights multiply into the tint of a mesh at a world position
    // (1 where no light reaches; alpha is left alone).
    static glm::vec4 TintAt(const glm::vec3& position);

    void Deserialize(content::Fields& fields) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float intensity_ = 1.f;
};

}  // namespace engine::scene3d
