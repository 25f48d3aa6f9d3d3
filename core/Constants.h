#pragma once
// Process-wide values shared by the client's screens and scene objects.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

struct Constants {
    // The up direction of units on the battle terrain.
    static inline const glm::vec3 sUpDirection{0.0f, 0.0f, 1.0f};
    // Colours as red, green, blue, alpha fractions.
    static inline const glm::vec4 zeroColor{0.0f, 0.0f, 0.0f, 0.0f};
    static inline const glm::vec4 disableColor{0.5f, 0.5f, 0.5f, 1.0f};
    // Colours with 8-bit channels.
    static inline const glm::u8vec4 disableColor2{80, 80, 80, 255};
    static inline const glm::u8vec4 greenLampColor{0, 255, 76, 255};
    static inline const glm::u8vec4 transparentWhiteColor{255, 255, 255, 90};
    // The tint of a kit slot whose consumable is still to buy.
    static inline const glm::u8vec4 noConsumeColor{180, 80, 80, 255};
    // No rotation (x, y, z = 0, w = 1).
    static inline const glm::quat identityQuaternion{1.0f, 0.0f, 0.0f, 0.0f};
};
