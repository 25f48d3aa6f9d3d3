/*
 * Keeps a list of the enabled lights and sums their contributions into one tint factor for a world
 * position. Contributions add up over overlapping lights, and the sum has no upper limit.
 */
#include "engine/scene3d/Light.h"

#include <algorithm>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/render/Color.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine::scene3d {

ENGINE_COMPONENT(Light)

namespace {
std::vector<Ptr<Light>>& Registry() {
    static std::vector<Ptr<Light>> lights;
    return lights;
}
}  // namespace

void Light::OnEnable() { Registry().emplace_back(this); }

void Light::OnDisable() {
    std::erase_if(Registry(), [this](const Ptr<Light>& p) { return !p || p.Get() == this; });
}

glm::vec4 Light::TintAt(const glm::vec3& position) {
    glm::vec3 gain(0.f);
    for (const Ptr<Light>& p : Registry()) {
        const Light* light = p.Get();
        // Skipping a range of 0 or less also keeps the fall-off below from dividing by zero.
        if (!light || light->IsDestroyPending() || light->intensity_ <= 0.f || light->range <= 0.f) continue;
        const float d = glm::distance(light->GetTransform().Position(), position);
        if (d >= light->range) continue;
        // A smooth fall-off: full at the centre, none at the range.
        const float falloff = 1.f - d / light->range;
        // For intensity 5, range 10 and distance 5: 0.5 * 0.8 * 0.5 * 0.5 = 0.1, so a white light
        // gives a factor of 1.1.
        const float strength = std::min(light->intensity_ / kFullIntensity, 1.f) * kFullGain * falloff * falloff;
        gain += glm::vec3(light->color) * strength;
    }
    return {1.f + gain.x, 1.f + gain.y, 1.f + gain.z, 1.f};
}

void Light::Deserialize(content::Fields& fields) {
    render::ReadColor(fields, "color", color);
    fields.Get("range", range);
    float value = intensity_;
    // Goes through the setter so that a negative value from content becomes 0.
    if (fields.Get("intensity", value)) SetIntensity(value);
}

}  // namespace engine::scene3d
