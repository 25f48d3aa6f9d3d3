/*
 * Stateless vector helpers built on cross products and arc cosines. Zero-length and parallel
 * inputs are handled apart, since normalising a zero vector would give NaN.
 */
#include "engine/scene3d/Rotation.h"

#include <algorithm>
#include <cmath>

namespace engine::scene3d {

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return glm::quat(1.f, 0.f, 0.f, 0.f);
    const glm::vec3 z = forward / len;
    glm::vec3 x = glm::cross(up, z);
    // Forward (0, 1, 0) with the default up has no cross product, and world y is no help either,
    // so world x stands in as up.
    if (glm::length(x) < 1e-6f) x = glm::cross(std::abs(z.y) < 0.99f ? glm::vec3(0.f, 1.f, 0.f) : glm::vec3(1.f, 0.f, 0.f), z);
    x = glm::normalize(x);
    // Already unit length, and square to z even when the given up was not.
    const glm::vec3 y = glm::cross(z, x);
    return glm::quat_cast(glm::mat3(x, y, z));
}

float AngleDegrees(const glm::vec3& a, const glm::vec3& b) {
    const float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-12f || lb < 1e-12f) return 0.f;
    // Rounding can push the cosine just past 1, where acos gives NaN.
    const float c = std::clamp(glm::dot(a, b) / (la * lb), -1.f, 1.f);
    return glm::degrees(std::acos(c));
}

glm::vec3 RotateTowards(const glm::vec3& current, const glm::vec3& target, float maxRadiansDelta,
                        float maxMagnitudeDelta) {
    const float lc = glm::length(current), lt = glm::length(target);
    // From length 2 towards 5 with a step of 1 this gives 3. The step must not be negative, or the
    // clamp's bounds cross.
    const float length = lc + std::clamp(lt - lc, -maxMagnitudeDelta, maxMagnitudeDelta);
    if (lc < 1e-12f || lt < 1e-12f) {
        // No direction to turn from or to: only the length moves.
        const glm::vec3 dir = lt > 1e-12f ? target / lt : (lc > 1e-12f ? current / lc : glm::vec3(0.f));
        return dir * length;
    }
    const glm::vec3 a = current / lc, b = target / lt;
    const float angle = std::acos(std::clamp(glm::dot(a, b), -1.f, 1.f));
    // Uses the target's own direction, so the turn ends without overshoot.
    if (angle <= maxRadiansDelta || angle < 1e-7f) return b * length;
    glm::vec3 axis = glm::cross(a, b);
    if (glm::length(axis) < 1e-6f) {
        // Opposite directions: turn about any axis at right angles to them.
        axis = glm::cross(a, std::abs(a.y) < 0.99f ? glm::vec3(0.f, 1.f, 0.f) : glm::vec3(1.f, 0.f, 0.f));
    }
    axis = glm::normalize(axis);
    const glm::vec3 turned = glm::angleAxis(maxRadiansDelta, axis) * a;
    return glm::normalize(turned) * length;
}

}  // namespace engine::scene3d
