/*
 * Numbers the highlight kinds and sorts them into families through a lookup table. The numbers are
 * also used as array indices, so a change to them must be carried into each table.
 */
#pragma once
// The kinds of cell highlight of the battle overlay, their families, and the grids they show on.
#include <cstdint>

// Values run without gaps from 0, because HexGrid uses them to index its tile offsets.
enum class HexGridType : int32_t {
    Normal = 0,
    SelfSelection = 1,
    RadarMarker = 2,
    MoveZone = 3,
    FriendMoveMarker = 4,
    EnemyMoveMarker = 5,
    SelfMoveMarker = 6,
    Fog = 7,
    A_AttackMarker = 8,
    L_AttackMarker = 9,
    H_AttackMarker = 10,
    AL_AttackMarker = 11,
    AH_AttackMarker = 12,
    LH_AttackMarker = 13,
    ALH_AttackMarker = 14,
    AttackBorderline = 15,
    L_AttackRadius = 16,
    H_AttackRadius = 17,
    LH_AttackRadius = 18,
    Empty = 19,
    NoFog = 20,
    Crater = 21,
    ThermalImager = 22,
    BaseBorderLine = 23,
    BaseRadius = 24,
    LightingZone = 25,
    BlockBaseCapturing = 26,
    BlockBaseCapturingRed = 27,
};
// Must stay one above the highest value; it sizes that table and bounds the check in TexCoord.
constexpr int32_t kHexGridTypeCount = 28;

enum class HexGridGroupType : int32_t {
    None = 0,
    Attacks = 1,
    AttackBorderline = 2,
    MoveZone = 3,
    MoveMarkers = 4,
    RoundMarkers = 5,
};

// The family of a kind; None for kinds outside 1..25.
constexpr HexGridGroupType getHexGridGroupType(HexGridType type) {
    // Entry v - 1 belongs to kind v: H_AttackMarker (10) reads table[9] = 1, Attacks, while the
    // combined markers 11 to 14 give None.
    constexpr int32_t table[25] = {3, 5, 3, 4, 4, 4, 0, 1, 1, 1, 0, 0, 0, 0, 2, 1, 1, 1, 0, 0, 5, 5, 0, 0, 5};
    const auto v = static_cast<int32_t>(type);
    return v >= 1 && v <= 25 ? static_cast<HexGridGroupType>(table[v - 1]) : HexGridGroupType::None;
}

struct SelectionGridType {
    static constexpr int Main = 0;
    static constexpr int Fog = 1;
};
