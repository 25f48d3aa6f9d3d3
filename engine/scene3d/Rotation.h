#pragma once
// Rotation helpers of the left-handed world (x right, y up, z forward): the rotation that looks
// along a direction, and turning one vector towards another by a bounded step.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::scene3d {

// The rotation whose forward axis (+z) is forward and whose up axis lies towards up. A zero
// forward gives the identity; an up parallel to forward picks another up.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0.f, 1.f, 0.f});

// current turned towards target by at most maxRadiansDelta, its length moved towards target's
// by at most maxMagnitudeDelta. Reaches target exactly once both are within their step.
glm::vec3 RotateTowards(const glm::vec3& current, const glm::vec3& target, float maxRadiansDelta,
                        float maxMagnitudeDelta);

// The angle between two directions in degrees (0 when either is zero).
float AngleDegrees(const glm::vec3& a, const glm::vec3& b);

// Vectors equal as the world compares them: the square of their distance below 1e-10.
inline bool NearlyEqual(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

}  // namespace engine::scene3d
