/*
 * Translates between the numeric codes of the server link and the client's own types.
 * ConvertCreatePacketData walks an object event's parameters, asks ConvertEnum for the property
 * behind each key and leaves out keys that have none, so its rows are numbered by ObjectProperty
 * instead of by wire key. SerializePoint and DeserializePoint are two halves of one eight-byte
 * format and have to change together. No function here keeps state between calls.
 */
#include "net/VoxanProtocol.h"

ObjectProperty VoxanProtocol::ConvertEnum(ParameterKey key) {
    using K = ParameterKey;
    using P = ObjectProperty;
    switch (key) {
        case K::Guid: return P::Guid;
        case K::Name: return P::Name;
        case K::ModelId: return P::ModelId;
        case K::AvatarId: return P::AvatarId;
        case K::TemplateId: return P::TemplateId;
        case K::OwnerGuid: return P::OwnerGuid;
        case K::Flags: return P::Flags;
        case K::TeamNumber: return P::TeamNumber;
        case K::Level: return P::Level;
        case K::Experience: return P::Experience;
        case K::LevelExperience: return P::LevelExperience;
        case K::Health: return P::Health;
        case K::MaxHealth: return P::MaxHealth;
        // Key and property names are shifted against each other here. BaseMinDamage (15) fills
        // MinDamage, while MinDamage (17) fills MinDamageMod; speed, sight range and shoot range
        // follow the same pattern. Pairing them by equal names would mix up the two sets.
        case K::BaseMinDamage: return P::MinDamage;
        case K::BaseMaxDamage: return P::MaxDamage;
        case K::MinDamage: return P::MinDamageMod;
        case K::MaxDamage: return P::MaxDamageMod;
        case K::BaseSpeed: return P::Speed;
        case K::Speed: return P::SpeedMod;
        case K::TurnShots: return P::TurnShots;
        case K::BaseSightRange: return P::SightRange;
        case K::SightRange: return P::SightRangeMod;
        case K::BaseShootRange: return P::ShootRange;
        case K::ShootRange: return P::ShootRangeMod;
        case K::Money: return P::Money;
        case K::Silver: return P::Silver;
        case K::Diamonds: return P::Gold;
        case K::DamageShield: return P::DamageShield;
        case K::Class: return P::Class;
        case K::LightShotRadius: return P::LightShotRadius;
        case K::SplashShotRadius: return P::SplashShotRadius;
        case K::Damage: return P::Damage;
        case K::DamagePct: return P::DamagePct;
        case K::HealthPct: return P::HealthPct;
        case K::RepairKit: return P::RepairKit;
        case K::RepairKitPct: return P::RepairKitPct;
        case K::SkillPoints: return P::SkillPoints;
        case K::State: return P::State;
        case K::LightShotLifetime: return P::LightShotLifetime;
        case K::DamageToNpcCoeff: return P::Damage2ObjectXCoef;
        case K::PassiveAbilityType: return P::PassiveAbilityType;
        case K::PassiveAbilityParam: return P::PassiveAbilityParam;
        case K::DamageToHeavyCoeff: return P::Damage2HeavyCoef;
        // Raw key bytes are cast to ParameterKey before they get here, so numbers without an
        // enumerator also end up as Max.
        default: return P::Max;  // BaseHealth, BaseTurnShots, the cell, TargetGuid, ObjectType, MAX, slots
    }
}

std::vector<engine::peer::Row> VoxanProtocol::ConvertCreatePacketData(
    const engine::peer::ParameterMap& parameters, const std::vector<engine::peer::Row>* additional) {
    std::vector<engine::peer::Row> rows;
    rows.reserve(parameters.Size() + (additional ? additional->size() : 0));
    for (const auto& [key, value] : parameters) {
        ObjectProperty property = ConvertEnum(static_cast<ParameterKey>(key));
        if (property == ObjectProperty::Max) continue;
        rows.push_back({engine::peer::Value::Int32(static_cast<int32_t>(property)), value});
    }
    // Extra rows skip the key conversion and are not merged: a property already taken from the
    // parameters then appears twice, the extra one later.
    if (additional) rows.insert(rows.end(), additional->begin(), additional->end());
    return rows;
}

void VoxanProtocol::SerializePoint(const Point& point, engine::peer::Bytes& out) {
    for (int32_t v : {point.X, point.Y}) {
        // The unsigned copy carries negative coordinates bit for bit: -2 becomes 0xFFFFFFFE and is
        // appended as FF FF FF FE.
        auto u = static_cast<uint32_t>(v);
        out.push_back(static_cast<uint8_t>(u >> 24));
        out.push_back(static_cast<uint8_t>(u >> 16));
        out.push_back(static_cast<uint8_t>(u >> 8));
        out.push_back(static_cast<uint8_t>(u));
    }
}

std::optional<Point> VoxanProtocol::DeserializePoint(std::span<const uint8_t> bytes) {
    // Requiring the exact length keeps read(4), which touches bytes 4 to 7, inside the span.
    if (bytes.size() != 8) return std::nullopt;
    auto read = [&](size_t at) {
        // Each byte is widened before the shift, since a plain uint8_t would promote to signed
        // int, where 0x80 shifted by 24 does not fit. Bytes 00 00 01 02 give 258.
        uint32_t u = (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) |
                     uint32_t{bytes[at + 3]};
        return static_cast<int32_t>(u);
    };
    return Point(read(0), read(4));
}
