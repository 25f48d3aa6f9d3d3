#pragma once
// ParticleSystem: a burst of small flat-shaded particles, emitted when the object is enabled
// (so a pooled effect bursts again on every reuse). Each flies from the object's origin in a
// cone around its forward axis (+z), slows with drag, falls with gravity, grows or shrinks and
// fades from its start colour to its end colour over its life. All particles are one mesh in
// the object's space, drawn by the object's MeshRenderer. Runs on the scaled game clock.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine::scene3d {

class Mesh;

class ParticleSystem : public Component {
public:
    ENGINE_TYPE_NAME(ParticleSystem)

    int count = 16;               // particles per burst (at most kMaxParticles)
    float lifetime = 0.6f;        // seconds
    float speed = 4.f;            // units per second at emission
    float speedJitter = 0.5f;     // each particle's speed is scaled by 1 ± this
    float spread = 180.f;         // cone angle around +z in degrees; 180 is a whole sphere
    float drag = 2.f;             // speed lost per second, as a fraction
    float gravity = 0.f;          // units per second² downwards (world y)
    float startSize = 0.3f;
    float endSize = 0.1f;
    glm::vec4 startColor{1.f, 0.8f, 0.3f, 1.f};
    glm::vec4 endColor{0.3f, 0.3f, 0.3f, 0.f};
    static constexpr int kMaxParticles = 256;

    void Deserialize(content::Fields& fields) override;
    // Emits a new burst (what enabling does).
    void Emit();
    int AliveCount() const;

protected:
    void OnEnable() override;
    void Update() override;

private:
    struct Particle {
        glm::vec3 position{0.f};
        glm::vec3 velocity{0.f};
        float age = 0.f;
        float life = 1.f;
    };
    void rebuild();
    std::vector<Particle> particles_;
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine::scene3d
