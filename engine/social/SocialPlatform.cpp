/*
 * Holds the one process-wide pointer to the active platform, null until set, without owning or
 * locking it.
 */
#include "engine/social/SocialPlatform.h"

namespace engine::social {

namespace {
SocialPlatform*& ActiveSlot() {
    static SocialPlatform* active = nullptr;
    return active;
}
}  // namespace

SocialPlatform* Active() { return ActiveSlot(); }
void SetActive(SocialPlatform* platform) { ActiveSlot() = platform; }

}  // namespace engine::social
