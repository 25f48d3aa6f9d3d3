/*
 * Fills and empties the registry's 256 code slots; a stored entry is const, so changing one takes
 * Unregister() and a new registration.
 */
#include "engine/peer/CustomTypes.h"

namespace engine::peer {

bool CustomTypeRegistry::Add(uint8_t code, Entry entry) {
    if (entries_[code]) return false;
    entries_[code] = std::make_shared<const Entry>(std::move(entry));
    return true;
}

bool CustomTypeRegistry::Unregister(uint8_t code) {
    bool had = entries_[code] != nullptr;
    entries_[code].reset();
    return had;
}

}  // namespace engine::peer
