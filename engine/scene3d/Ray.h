#pragma once
// A half-line in world space and what a ray query hit.
#include <glm/glm.hpp>

namespace engine {
class GameObject;
}

namespace engine::scene3d {

class Collider;

struct Ray {
    glm::vec3 origin{0.f};
    glm::vec3 direction{0.f, 0.f, 1.f};  // unit length
    glm::vec3 At(float distance) const { return origin + direction * distance; }
};

struct RaycastHit {
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f, 1.f, 0.f};
    float distance = 0.f;
    Collider* collider = nullptr;  // for the duration of the call that answered it
    GameObject* gameObject = nullptr;
};

// Ray against triangle (both sides); the distance along the ray, or a negative number.
float RayTriangle(const Ray& ray, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);

}  // namespace engine::scene3d
