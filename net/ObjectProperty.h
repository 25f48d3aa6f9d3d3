/*
 * Gives every property of a server object a fixed number and turns such a number back into
 * readable text for logs. The enumerators are the keys under which values are stored, so code that
 * reads or writes a property names it here. The lookup uses the enum value directly as an index
 * into a table of names, which ties the two lists together: they must have the same length and the
 * same order. Numbers outside the table are accepted and printed as digits.
 */
#pragma once
// Identifiers of the properties of a server object: the keys of its property bag.
#include <array>
#include <cstdint>
#include <string>

// The values run from 0 to 66 without a gap, and ObjectPropertyName depends on that. A new
// property goes in before Max, with its name at the same position in the table and the array size
// raised by one. An entry left out at the end would be a null pointer, which std::string must not
// be built from.
enum class ObjectProperty : int32_t {
    TemplateId = 0,
    ModelId = 1,
    Name = 2,
    FullName = 3,
    Guid = 4,
    OwnerGuid = 5,
    Health = 6,
    MaxHealth = 7,
    HealthPct = 8,
    Flags = 9,
    ClientFlags = 10,
    TeamNumber = 11,
    Speed = 12,
    SpeedMod = 13,
    SightRange = 14,
    SightRangeMod = 15,
    ShootRange = 16,
    ShootRangeMod = 17,
    Damage = 18,
    DamagePct = 19,
    DamageShield = 20,
    Damage2ObjectXCoef = 21,
    Damage2HeavyCoef = 22,
    PassiveAbilityType = 23,
    PassiveAbilityParam = 24,
    MinDamage = 25,
    MinDamageMod = 26,
    MaxDamage = 27,
    MaxDamageMod = 28,
    CombatShots = 29,
    MaxCombatShots = 30,
    TurnShots = 31,
    Level = 32,
    MinLevel = 33,
    AvatarId = 34,
    Experience = 35,
    LevelExperience = 36,
    Money = 37,
    Silver = 38,
    Gold = 39,
    Class = 40,
    State = 41,
    SellPrice = 42,
    FullPrice = 43,
    LightShotLifetime = 44,
    LightShotRadius = 45,
    SplashShotRadius = 46,
    SkillPoints = 47,
    SkillUpgrades = 48,
    RepairKit = 49,
    RepairKitPct = 50,
    Series = 51,
    LevelupPrice = 52,
    BonusDamage = 53,
    BonusDamagePct = 54,
    BonusHealth = 55,
    BonusHealthPct = 56,
    BonusSpeed = 57,
    BonusTurnShots = 58,
    BonusShootRange = 59,
    BonusSightRange = 60,
    BonusSilver = 61,
    BonusExp = 62,
    Consume1_id = 63,
    Consume2_id = 64,
    Consume3_id = 65,
    // No property: never stored in a bag.
    Max = 66,
};

// The property's name ("Health"), for log lines; its number for a value outside the list.
inline std::string ObjectPropertyName(ObjectProperty prop) {
    // clang-format off
    static constexpr std::array<const char*, 67> names = {
        "TemplateId", "ModelId", "Name", "FullName", "Guid", "OwnerGuid", "Health", "MaxHealth", "HealthPct",
        "Flags", "ClientFlags", "TeamNumber", "Speed", "SpeedMod", "SightRange", "SightRangeMod", "ShootRange",
        "ShootRangeMod", "Damage", "DamagePct", "DamageShield", "Damage2ObjectXCoef", "Damage2HeavyCoef",
        "PassiveAbilityType", "PassiveAbilityParam", "MinDamage", "MinDamageMod", "MaxDamage", "MaxDamageMod",
        "CombatShots", "MaxCombatShots", "TurnShots", "Level", "MinLevel", "AvatarId", "Experience",
        "LevelExperience", "Money", "Silver", "Gold", "Class", "State", "SellPrice", "FullPrice",
        "LightShotLifetime", "LightShotRadius", "SplashShotRadius", "SkillPoints", "SkillUpgrades", "RepairKit",
        "RepairKitPct", "Series", "LevelupPrice", "BonusDamage", "BonusDamagePct", "BonusHealth", "BonusHealthPct",
        "BonusSpeed", "BonusTurnShots", "BonusShootRange", "BonusSightRange", "BonusSilver", "BonusExp",
        "Consume1_id", "Consume2_id", "Consume3_id", "Max"};
    // clang-format on
    const auto i = static_cast<int32_t>(prop);
    // The signed test comes before the cast to size_t, so a negative number never becomes an
    // index. For example 40 gives "Class", 66 gives "Max", while 67 and -1 come back as "67" and
    // "-1".
    return i >= 0 && i < static_cast<int32_t>(names.size()) ? names[static_cast<size_t>(i)] : std::to_string(i);
}
