#pragma once
// SelectionGrid: the battle map's cell highlights. Every cell keeps its set of highlight kinds,
// each with one parameter (a count, a radius, a side mask, the rounds left, or none), in the order
// they were set; the cells of each family of kinds are kept so that a family can be cleared at
// once. After every change the cell's look is composed from its kinds and painted on the main grid
// (markers and zones, two layers) and on the fog grid above it (fog and the uncovering markers).
//
// Misuse is a logged warning that changes nothing.
#include <array>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "battle/HexGrid.h"
#include "battle/HexGridType.h"
#include "core/Point.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

// The kinds of one cell, in the order they were set.
class CellSelection {
public:
    struct Entry {
        HexGridType type;
        std::optional<int32_t> param;
    };
    bool Has(HexGridType t) const { return find(t) != nullptr; }
    std::optional<int32_t> Param(HexGridType t) const;
    // Sets the kind (keeping its place when it is there already).
    void Set(HexGridType t, std::optional<int32_t> param);
    void Remove(HexGridType t);
    const std::vector<Entry>& Entries() const { return entries_; }
    bool Empty() const { return entries_.empty(); }

private:
    const Entry* find(HexGridType t) const;
    std::vector<Entry> entries_;
};

// What the main grid shows on a cell: a whole tile on layer 1, and on layer 2 a whole tile or,
// for a border, its tile on the corners of a mask only.
struct MainTiles {
    HexGridType layer1 = HexGridType::Normal;
    HexGridType layer2 = HexGridType::Empty;
    std::optional<int32_t> layer2Mask = std::nullopt;  // set for a border
    bool operator==(const MainTiles&) const = default;
};
// The composition rules; null means a cell without an entry.
MainTiles ComposeMainTiles(const CellSelection* cell);
// Layer 1 and layer 2 of the fog grid.
std::pair<HexGridType, HexGridType> ComposeFogTiles(const CellSelection* cell);
// The marker kind for the combination of armour-piercing (bit 1), light (2) and high-explosive (4)
// shots, after adding kind to the running flags; Normal (with a warning) for anything else.
HexGridType combineAttackSelection(HexGridType pType, uint8_t& pAttackFlags);

class SelectionGrid : public engine::Component {
public:
    ENGINE_TYPE_NAME(SelectionGrid)
    static engine::Ptr<SelectionGrid> Instance;

    void SetSelection(HexGridType pType, Point pPt, int32_t pParam);
    void SetBorderSelection(HexGridType pType, Point pPt, int32_t pRadius, int32_t pParam);
    void RemoveSelection(HexGridType pType, Point pPt, int32_t pRadius);
    void ClearSelection(HexGridType pType);
    void ClearSelection(HexGridType pType, Point pPt);
    void ClearGroupSelection(HexGridGroupType pGroupType);
    bool CheckPointInAttackSelection(Point pt) const;
    bool CheckPointInSelection(HexGridType pType, Point pt) const;
    glm::vec3 GetTerrainHexPosition(Point pt) const;

    void SetVisible(bool value) { SetVisible(SelectionGridType::Main, value); }
    void SetVisible(int gridIndex, bool value);
    bool IsVisible(int gridIndex) const;

    const CellSelection* CellAt(Point pt) const;
    const std::unordered_set<Point>* GroupCells(HexGridGroupType group) const;
    HexGrid* Grid(int index) const { return index == 0 || index == 1 ? hexGrids[static_cast<size_t>(index)].Get() : nullptr; }

    std::array<engine::Ptr<HexGrid>, 2> hexGrids;
    glm::vec3 gridOffset{0.f};

protected:
    void Awake() override;
    void Start() override;

private:
    CellSelection& entry(Point pt);
    void count(HexGridType t, Point pt);
    void updateSelectionGroupInfo(HexGridType kind, Point cell, bool setState);
    void updateMainGridTileUV(Point pt);
    void updateFogGridTileUV(Point pt);

    std::unordered_map<Point, CellSelection> selectionInfo_;
    std::unordered_map<HexGridGroupType, std::unordered_set<Point>> selectionGroupInfo_;
};
