/*
 * Simulates a burst of particles on the CPU and writes them all into one mesh. Emit replaces the
 * particle list, Update ages and moves it and drops the dead, and both end in rebuild, which makes
 * the vertices anew and gives the mesh to the object's renderer. Positions are in the object's
 * space, so live particles move along with it.
 */
#include "engine/scene3d/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/render/Color.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/system/Random.h"

namespace engine::scene3d {

ENGINE_COMPONENT(ParticleSystem)

namespace {
// A particle is a small octahedron: six corners, eight faces.
constexpr int kCorners = 6;
const glm::vec3 kOcta[kCorners] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
// Each three entries index kOcta: the first four faces meet at the top corner (2), the last four
// at the bottom one (3).
const int kFaces[24] = {0, 2, 4, 4, 2, 1, 1, 2, 5, 5, 2, 0, 4, 3, 0, 1, 3, 4, 5, 3, 1, 0, 3, 5};
}  // namespace

void ParticleSystem::Deserialize(content::Fields& fields) {
    fields.Get("count", count);
    fields.Get("lifetime", lifetime);
    fields.Get("speed", speed);
    fields.Get("speedJitter", speedJitter);
    fields.Get("spread", spread);
    fields.Get("drag", drag);
    fields.Get("gravity", gravity);
    fields.Get("startSize", startSize);
    fields.Get("endSize", endSize);
    render::ReadColor(fields, "startColor", startColor);
    render::ReadColor(fields, "endColor", endColor);
    count = std::clamp(count, 0, kMaxParticles);
}

void ParticleSystem::OnEnable() { Emit(); }

void ParticleSystem::Emit() {
    particles_.clear();
    const float cone = glm::radians(std::clamp(spread, 0.f, 180.f));
    for (int i = 0; i < std::clamp(count, 0, kMaxParticles); ++i) {
        // A direction in the cone around +z, evenly over its cap.
        const float cosMax = std::cos(cone);
        // Equal steps in z cover equal areas of a sphere, so a uniform z crowds no pole. With
        // spread 180 cosMax is -1, and a random value of 0.5 gives z = 1 - 0.5 * 2 = 0, straight
        // sideways.
        const float z = 1.f - Random::Value() * (1.f - cosMax);
        // Rounding may take z * z just past 1; the max keeps the root from becoming NaN.
        const float r = std::sqrt(std::max(0.f, 1.f - z * z));
        const float phi = Random::Value() * 6.2831853f;
        const glm::vec3 dir{r * std::cos(phi), r * std::sin(phi), z};
        Particle p;
        p.velocity = dir * speed * (1.f + Random::Range(-speedJitter, speedJitter));
        // A lifetime of 0.6 gives lives from 0.45 to 0.75 seconds. The floor keeps life above
        // zero, as rebuild divides by it.
        p.life = std::max(0.05f, lifetime * (0.75f + 0.5f * Random::Value()));
        particles_.push_back(p);
    }
    rebuild();
}

int ParticleSystem::AliveCount() const {
    return static_cast<int>(std::count_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age < p.life; }));
}

void ParticleSystem::Update() {
    // The frame that removed the last particle has already rebuilt an empty mesh, so nothing is
    // left to do.
    if (particles_.empty()) return;
    const float dt = Time::DeltaTime();
    // Gravity pulls along the world's down, expressed in the object's space.
    const glm::vec3 down = glm::inverse(GetTransform().Rotation()) * glm::vec3(0.f, -1.f, 0.f);
    for (Particle& p : particles_) {
        p.age += dt;
        // Drag 2 with a step of 0.1 s keeps 0.8 of the velocity. Past 0.5 s the factor would turn
        // negative and throw particles backwards; the max stops them instead.
        p.velocity *= std::max(0.f, 1.f - drag * dt);
        p.velocity += down * gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    rebuild();
}

void ParticleSystem::rebuild() {
    if (!mesh_) {
        mesh_ = std::make_shared<Mesh>();
        mesh_->name = "Particles";
    }
    auto* renderer = GetGameObject()->GetComponent<MeshRenderer>();
    if (!renderer) renderer = GetGameObject()->AddComponent<MeshRenderer>();
    // Set on every rebuild, so a renderer added or given another mesh since then gets this one
    // back.
    renderer->mesh = mesh_;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec4> colors;
    std::vector<int> indices;
    positions.reserve(particles_.size() * kCorners);
    colors.reserve(particles_.size() * kCorners);
    indices.reserve(particles_.size() * 24);
    for (const Particle& p : particles_) {
        const float t = std::clamp(p.age / p.life, 0.f, 1.f);
        const float size = startSize + (endSize - startSize) * t;
        const glm::vec4 colour = startColor + (endColor - startColor) * t;
        // Corners of the second particle start at 6, so its face index 2 becomes 8.
        const int base = static_cast<int>(positions.size());
        for (int c = 0; c < kCorners; ++c) {
            positions.push_back(p.position + kOcta[c] * (size * 0.5f));
            // The upper corners lit, the lower ones darker: the particles read as solid.
            const float shade = c == 2 ? 1.f : c == 3 ? 0.6f : 0.8f;
            colors.push_back({colour.r * shade, colour.g * shade, colour.b * shade, colour.a});
        }
        for (int f : kFaces) indices.push_back(base + f);
    }
    mesh_->SetPositions(std::move(positions));
    mesh_->SetColors(std::move(colors));
    mesh_->SetIndices(std::move(indices));
}

}  // namespace engine::scene3d
