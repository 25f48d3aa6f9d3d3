#pragma once
// The damage estimate's rule: what one planned shot of an attacker does at least to a target.
// The attacker's minimum damage is multiplied by its coefficient against special target objects
// and then by its coefficient against heavy tanks, each product in single precision and cut
// towards zero, as the server counts it.
#include <cstdint>

struct DamageEstimate {
    static int32_t ShotDamage(int32_t minDamage, float objectXCoef, float heavyCoef, bool targetIsObjectX,
                              bool targetIsHeavy);
};
