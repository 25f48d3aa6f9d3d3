/*
 * Turns window types, flag sets and whole requests into readable log text. The request's ToString
 * calls the other name functions, and a value without a name is printed as its number, so no input
 * makes them fail.
 */
#include "core/WindowTypes.h"

#include "core/Log.h"

namespace {

// The names of the members a flag value holds, joined by ", "; "None" for 0.
template <typename E>
std::string FlagNames(E value, std::initializer_list<std::pair<int, const char*>> members) {
    const int bits = FlagBits(value);
    if (bits == 0) return "None";
    std::string out;
    int named = 0;
    for (const auto& [bit, name] : members) {
        // A member counts only when all its bits are set, and the bits it covers are collected in
        // named.
        if ((bits & bit) == bit) {
            if (!out.empty()) out += ", ";
            out += name;
            named |= bit;
        }
    }
    // One unnamed bit turns the whole result into a number: 5 gives "DontCloseOther, DontUseFade",
    // but 33 (1 + 32) gives "33".
    if (named != bits) return std::to_string(bits);
    return out;
}

}  // namespace

std::string WindowTypeName(WindowType type) {
    // Indexed by the enum value, so the order must follow WindowType from 0 to 20; a new kind
    // needs its name at the matching place.
    static constexpr const char* names[] = {
        "None",   "Confirm",     "CombatResult",  "ButtleMode",    "Consumes",   "Settings", "Shop",
        "Skills", "Profile",     "CombatMissions", "Reward",       "Post",       "ContextMenu",
        "ChatSettings", "BindAccount", "PlayerProfile", "ChangeName", "TankInfo", "VideoReward",
        "SpecialOffer", "TankOffer"};
    const int v = static_cast<int>(type);
    if (v >= 0 && v < static_cast<int>(std::size(names))) return names[v];
    return std::to_string(v);
}

std::string WindowShowFlagsName(WindowShowFlags flags) {
    return FlagNames(flags, {{1, "DontCloseOther"}, {2, "DontUseQueue"}, {4, "DontUseFade"}, {8, "ContextMenu"},
                             {16, "ShowAloneOnly"}});
}

std::string WindowInfoFlagsName(WindowInfoFlags flags) {
    return FlagNames(flags, {{1, "RemoveAfterChangeScene"}, {2, "WaitTutorialEnd"}});
}

std::string WindowInfoParams::ToString() const {
    return Log::FormatArgs(
        "WindowInfoParams wndType={0} sceneFlags={1} showFlags={2} priorityLvl={3} flags={4} useShowAnimation={5} "
        "useHideAnimation={6} showDelay={7}",
        WindowTypeName(wndType), SceneTypeFlagsName(sceneFlags), WindowShowFlagsName(showFlags), priorityLvl,
        WindowInfoFlagsName(flags), useShowAnimation, useHideAnimation, showDelay);
}
