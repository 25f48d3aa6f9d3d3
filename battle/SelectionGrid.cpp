/*
 * Keeps a record of the marks on each hex cell and turns it into the tiles drawn on two meshes, a
 * main grid and a fog grid. Setting or removing a mark edits the cell's entries, then the group
 * sets, then redraws that cell through ComposeMainTiles or ComposeFogTiles. The group sets list
 * the cells that hold marks of one group, so that a whole group can be cleared without scanning
 * the map. Some marks are counted, because several sources can cover one cell, and those must be
 * removed as often as they were set. Awake has to run first, since it creates the grids and the
 * group sets that the other methods look up.
 */
#include "battle/SelectionGrid.h"

#include <algorithm>

#include "core/Spawner.h"
#include "battle/hexmap/BattlefieldSettings.h"
#include "battle/HexGridAtlas.h"
#include "battle/hexmap/HexMapManager.h"
#include "core/Log.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/scene3d/MeshRenderer.h"

ENGINE_COMPONENT(SelectionGrid)

engine::Ptr<SelectionGrid> SelectionGrid::Instance;

using T = HexGridType;

namespace {
int32_t N(T t) { return static_cast<int32_t>(t); }
// SelfSelection is left out on purpose: ComposeMainTiles draws a move marker above an attack tile,
// but not a plain self selection.
bool IsMoveMarker(T t) { return t == T::FriendMoveMarker || t == T::EnemyMoveMarker || t == T::SelfMoveMarker; }
bool IsBlocking(T t) { return t == T::BlockBaseCapturing || t == T::BlockBaseCapturingRed; }
}  // namespace

// ---- CellSelection ----

const CellSelection::Entry* CellSelection::find(HexGridType t) const {
    // A linear search is enough because Set never adds a second entry for a type, so the first
    // match is the only one.
    for (const Entry& e : entries_) {
        if (e.type == t) return &e;
    }
    return nullptr;
}

// An empty result has two meanings: the type is absent, or it is present without a parameter.
// Callers that need to tell them apart use Has.
std::optional<int32_t> CellSelection::Param(HexGridType t) const {
    const Entry* e = find(t);
    return e ? e->param : std::nullopt;
}

// An existing entry is changed in place and a new one goes to the end, so entries stay in the
// order in which their types were first set. ComposeMainTiles depends on that order where two
// marks compete for one slot.
void CellSelection::Set(HexGridType t, std::optional<int32_t> param) {
    if (auto* e = const_cast<Entry*>(find(t))) {
        e->param = param;
        return;
    }
    entries_.push_back({t, param});
}

void CellSelection::Remove(HexGridType t) {
    std::erase_if(entries_, [t](const Entry& e) { return e.type == t; });
}

// ---- composition ----

HexGridType combineAttackSelection(HexGridType pType, uint8_t& pAttackFlags) {
    // Indexed by flags minus 1, with A as bit 1, L as bit 2 and H as bit 4. Reordering the list
    // breaks the mapping.
    static constexpr T table[7] = {T::A_AttackMarker,  T::L_AttackMarker,  T::AL_AttackMarker, T::H_AttackMarker,
                                   T::AH_AttackMarker, T::LH_AttackMarker, T::ALH_AttackMarker};
    if (pType != T::A_AttackMarker && pType != T::L_AttackMarker && pType != T::H_AttackMarker) {
        Log::warning("SelectionGrid.combineAttackSelection - unknown behaviour for pType={0} pAttackFlags={1}", N(pType),
                     static_cast<int>(pAttackFlags));
        return T::Normal;
    }
    // Ties the code to the enum's numbers: A, L and H must be 8, 9 and 10 to yield the bits 1, 2
    // and 4 that the table expects.
    const int attackFlag = 1 << (N(pType) - 8);
    pAttackFlags = static_cast<uint8_t>(pAttackFlags | attackFlag);
    if (pAttackFlags < 1 || pAttackFlags > 7) {
        Log::warning("SelectionGrid.combineAttackSelection(pType={0}, pAttackFlags={1}) attackFlag={2} - unknown "
                     "behaviour",
                     N(pType), static_cast<int>(pAttackFlags), attackFlag);
        return T::Normal;
    }
    return table[pAttackFlags - 1];
}

// Works in two passes: first the cell's entries are sorted into slots (marker, fallback, attack,
// radius, crater, base, border), then one branch picks the two layers by priority. Attack markers
// come first, then radii, then borders, then crater, base and plain markers. It reads only the
// cell, so the result can be recomputed at any time.
MainTiles ComposeMainTiles(const CellSelection* cell) {
    MainTiles out;
    if (!cell) return out;  // Normal on layer 1, Empty on layer 2
    std::optional<T> marker, fallback, attack, base;
    bool radiusL = false, radiusH = false, crater = false;
    uint8_t flags = 0;
    for (const CellSelection::Entry& e : cell->Entries()) {
        switch (e.type) {
            case T::SelfSelection:
            case T::FriendMoveMarker:
            case T::EnemyMoveMarker:
            // With several markers on a cell, the one first added last wins, since each overwrites
            // the one before.
            case T::SelfMoveMarker: marker = e.type; break;
            case T::MoveZone:
            case T::Empty:
                // Here the earliest entry wins instead. A cell marked Empty before MoveZone stays
                // Empty, which keeps the zone from being drawn there.
                if (!fallback) fallback = e.type;
                break;
            case T::A_AttackMarker:
            case T::L_AttackMarker:
            // The flags persist across the loop, so the last attack entry yields the tile for all
            // kinds found, whatever their order.
            case T::H_AttackMarker: attack = combineAttackSelection(e.type, flags); break;
            case T::L_AttackRadius: radiusL = true; break;
            case T::H_AttackRadius: radiusH = true; break;
            case T::Crater: crater = true; break;
            case T::BaseRadius:
            case T::BlockBaseCapturing:
            case T::BlockBaseCapturingRed: base = e.type; break;
            default: break;
        }
    }
    // MoveZone and Empty count only when no selection or move marker is present.
    std::optional<T> m = marker ? marker : fallback;
    std::optional<T> r;
    if (radiusL && radiusH) {
        r = T::LH_AttackRadius;
    } else if (radiusL) {
        r = T::L_AttackRadius;
    } else if (radiusH) {
        r = T::H_AttackRadius;
    }
    std::optional<T> border;
    int32_t mask = 0;
    // A mask of 0 means no edge to draw and is treated as no border. With an attack mask of 0 and
    // a base mask of 6, the base border is drawn with mask 6; with both nonzero, the attack border
    // wins.
    if (auto p = cell->Param(T::AttackBorderline); p && *p != 0) {
        border = T::AttackBorderline;
        mask = *p;
    } else if (auto q = cell->Param(T::BaseBorderLine); q && *q != 0) {
        border = T::BaseBorderLine;
        mask = *q;
    }
    // M is for drawing and falls back to Normal, while m stays empty when there is no marker. The
    // later tests need that difference.
    const T M = m.value_or(T::Normal);
    const bool mIsMove = m && IsMoveMarker(*m);
    const bool mIsSelfOrMove = m && (*m == T::SelfSelection || mIsMove);
    const bool mIsZone = m == T::MoveZone;
    const bool mIsEmpty = m == T::Empty;
    const bool blocking = base && IsBlocking(*base);
    auto setBorder = [&] {
        out.layer2 = *border;
        out.layer2Mask = mask;
    };
    // An attack tile takes layer 1 and hides radius, crater and base. Layer 2 goes to a move
    // marker, else to the border.
    if (attack) {
        out.layer1 = *attack;
        if (mIsMove) {
            out.layer2 = *m;
        } else if (border) {
            setBorder();
        } else {
            out.layer2 = T::Empty;
        }
    } else if (r) {
        // A radius normally lies on layer 2, but moves down to layer 1 when a marker or a border
        // needs the upper layer.
        if (mIsSelfOrMove) {
            out.layer1 = *r;
            out.layer2 = *m;
        } else if (crater) {
            out.layer1 = T::Crater;
            out.layer2 = *r;
        } else if (border == T::AttackBorderline) {
            // The attack border is tested before the base cases, so it shows even on a cell whose
            // capture is blocked. The base border below gives way to a blocking base or a move
            // zone.
            out.layer1 = *r;
            setBorder();
        } else if (border) {
            if (mIsEmpty) {
                out.layer1 = *r;
                setBorder();
            } else if (blocking) {
                out.layer1 = *base;
                out.layer2 = *r;
            } else if (mIsZone) {
                out.layer1 = T::MoveZone;
                out.layer2 = *r;
            } else {
                out.layer1 = *r;
                setBorder();
            }
        } else {
            // Selection and move markers were handled above, so M can only be Normal, MoveZone or
            // Empty here. A blocking base replaces Normal or MoveZone, but an Empty cell stays
            // empty under the radius.
            out.layer1 = blocking && !mIsEmpty ? *base : M;
            out.layer2 = *r;
        }
    } else if (border) {
        // Sets the border first as the default for layer 2; the cases below choose layer 1, and
        // one of them takes layer 2 back.
        setBorder();
        if (mIsSelfOrMove || mIsEmpty) {
            out.layer1 = *m;
        } else if (crater) {
            out.layer1 = T::Crater;
        } else if (blocking) {
            out.layer1 = *base;
            if (mIsZone) {
                out.layer2 = T::MoveZone;
                // The mask belongs to the border just replaced. Left in place, it would make
                // updateMainGridTileUV draw only part of the move zone tile.
                out.layer2Mask.reset();
            }
        } else if (mIsZone) {
            out.layer1 = T::MoveZone;
        } else if (base == T::BaseRadius) {
            out.layer1 = T::BaseRadius;
        } else {
            out.layer1 = T::Normal;
        }
    } else if (crater && (!m || mIsZone)) {
        out.layer1 = T::Crater;
        out.layer2 = mIsZone ? T::MoveZone : (base ? T::BaseRadius : T::Normal);
    } else if (!m && base) {
        out.layer1 = T::Empty;
        out.layer2 = *base;
    } else if (mIsZone && blocking) {
        out.layer1 = *base;
        out.layer2 = T::MoveZone;
    } else {
        // Reached by a marker without attack, radius or border, by an Empty cell, by a move zone
        // without crater or blocking base, and by a cell with no relevant marks, which gives
        // Normal and Empty just like a missing cell.
        out.layer1 = M;
        out.layer2 = T::Empty;
    }
    return out;
}

// Any one of the four marks lifts the fog from layer 1. Layer 2 shows the thermal imager in
// preference to radar; NoFog and LightingZone uncover the cell but add no tile of their own.
std::pair<HexGridType, HexGridType> ComposeFogTiles(const CellSelection* cell) {
    if (!cell) return {T::Fog, T::Empty};
    bool uncovered = cell->Has(T::RadarMarker) || cell->Has(T::NoFog) || cell->Has(T::ThermalImager) ||
                     cell->Has(T::LightingZone);
    T layer2 = cell->Has(T::ThermalImager) ? T::ThermalImager : cell->Has(T::RadarMarker) ? T::RadarMarker : T::Empty;
    return {uncovered ? T::Empty : T::Fog, layer2};
}

// ---- the component ----

void SelectionGrid::Awake() {
    Instance = this;
    selectionInfo_.reserve(1500);
    for (HexGridGroupType g : {HexGridGroupType::Attacks, HexGridGroupType::AttackBorderline, HexGridGroupType::MoveZone,
                               HexGridGroupType::MoveMarkers, HexGridGroupType::RoundMarkers}) {
        // Creates each set empty, so that ClearGroupSelection on a group that was never used finds
        // it and does not log an unknown type.
        selectionGroupInfo_[g];
    }
    if (HexGrid* main = HexGrid::Create("MainHexGrid")) {
        main->GetGameObject()->SetLayer(engine::Layers::NameToLayer("Grid"));
        hexGrids[SelectionGridType::Main] = main;
    }
    if (HexGrid* fog = HexGrid::Create("FogHexGrid")) {
        fog->GetGameObject()->SetLayer(engine::Layers::NameToLayer("Fog"));
        fog->startHexType = T::Fog;
        fog->checkObstacle = false;
        // Moves the fog one step later in the render queue than the value its renderer was created
        // with.
        if (auto* r = fog->GetGameObject()->GetComponent<engine::scene3d::MeshRenderer>()) ++r->renderQueue;
        hexGrids[SelectionGridType::Fog] = fog;
    }
    engine::World& world = GetGameObject()->GetWorld();
    engine::GameObject* borderFog = world.Find("Main/BorderFogMesh");
    if (!borderFog) borderFog = world.Find("BorderFogMesh");
    // Converts the border fog's local z into a height with the sign reversed: a z of -0.5 gives an
    // offset of 0.5 on y. Without that object, gridOffset keeps its initial value.
    if (borderFog) gridOffset = {0.f, -borderFog->GetTransform().LocalPosition().z, 0.f};
}

// Without settings the ordinary material is used. If the material fails to load, both grids keep
// what they have.
void SelectionGrid::Start() {
    BattlefieldSettings* settings = BattlefieldSettings::Instance.Get();
    bool desert = settings && settings->battlefieldType == BattlefieldType::Desert;
    auto material = HexGridAtlas::LoadMaterial(desert ? "Materials/hexGrid_desert" : "Materials/hexGrid");
    if (!material) return;
    for (const auto& grid : hexGrids) {
        if (!grid) continue;
        if (auto* r = grid->GetGameObject()->GetComponent<engine::scene3d::MeshRenderer>()) r->texture = material;
    }
}

// Creates the cell if it is missing. Use CellAt for queries, which returns null instead and leaves
// the map unchanged.
CellSelection& SelectionGrid::entry(Point pt) { return selectionInfo_[pt]; }

const CellSelection* SelectionGrid::CellAt(Point pt) const {
    auto it = selectionInfo_.find(pt);
    return it == selectionInfo_.end() ? nullptr : &it->second;
}

const std::unordered_set<Point>* SelectionGrid::GroupCells(HexGridGroupType group) const {
    auto it = selectionGroupInfo_.find(group);
    return it == selectionGroupInfo_.end() ? nullptr : &it->second;
}

// Uses the entry's parameter as a counter of how many sources cover the cell. The first call
// stores 1, a second stores 2, and RemoveSelection takes them off one by one.
void SelectionGrid::count(HexGridType t, Point pt) {
    CellSelection& cell = entry(pt);
    cell.Set(t, cell.Param(t).value_or(0) + 1);
    updateSelectionGroupInfo(t, pt, true);
}

// pParam matters for two kinds of mark only: it is the radius for the L and H attack markers, and
// the remaining count for LightingZone. The other types ignore it.
void SelectionGrid::SetSelection(HexGridType pType, Point pPt, int32_t pParam) {
    CellSelection& cell = entry(pPt);
    switch (pType) {
        case T::RadarMarker:
        case T::ThermalImager:
            cell.Set(pType, std::nullopt);
            updateSelectionGroupInfo(pType, pPt, true);
            updateFogGridTileUV(pPt);
            break;
        case T::A_AttackMarker:
        case T::L_AttackRadius:
        case T::H_AttackRadius:
            count(pType, pPt);
            updateMainGridTileUV(pPt);
            break;
        case T::L_AttackMarker:
        case T::H_AttackMarker: {
            T radius = pType == T::L_AttackMarker ? T::L_AttackRadius : T::H_AttackRadius;
            if (HexMapManager* map = HexMapManager::Instance.Get()) {
                // Each cell in the area gets its own radius count through a recursive call. Where
                // two L areas overlap the count is 2, so removing one marker leaves the other's
                // radius visible. RemoveSelection must be given the same radius, or the counts no
                // longer match.
                for (const Point& p : map->GetAreaPoints(pPt, pParam, true)) SetSelection(radius, p, 0);
            }
            // Looks the cell up again by its point, because the loop above may have added cells to
            // the map.
            count(pType, pPt);
            updateMainGridTileUV(pPt);
            break;
        }
        // Only recorded, without a redraw. It takes effect the next time this cell's main tile is
        // composed.
        case T::Empty: cell.Set(pType, std::nullopt); break;
        case T::NoFog:
            count(pType, pPt);
            updateFogGridTileUV(pPt);
            break;
        case T::LightingZone:
            // A longer light is never shortened: with 3 stored, a request for 2 is ignored and a
            // request for 5 replaces it. The break leaves the switch, so nothing is redrawn.
            if (auto left = cell.Param(pType); cell.Has(pType) && left.value_or(0) >= pParam) break;
            cell.Set(pType, pParam);
            updateSelectionGroupInfo(pType, pPt, true);
            updateFogGridTileUV(pPt);
            break;
        case T::SelfSelection:
        case T::MoveZone:
        case T::FriendMoveMarker:
        case T::EnemyMoveMarker:
        case T::SelfMoveMarker:
        case T::Crater:
        case T::BaseRadius:
        case T::BlockBaseCapturing:
        case T::BlockBaseCapturingRed:
            // These marks are not counted. Setting one twice leaves a single entry, and a single
            // removal clears it.
            cell.Set(pType, std::nullopt);
            updateSelectionGroupInfo(pType, pPt, true);
            updateMainGridTileUV(pPt);
            break;
        case T::AttackBorderline:
        case T::BaseBorderLine:
            Log::warning("SelectionGrid.SetSelection pType={0} pPt={1} - use SetBorderSelection method instead", N(pType),
                         pPt);
            break;
        default: Log::warning("SelectionGrid.SetSelection pType={0} pPt={1} - unknown behaviour", N(pType), pPt); break;
    }
}

// Marks the outline of an area, storing for each edge cell the mask that says which part of the
// hex to draw. For a base, pParam picks the fill: 0 for BaseRadius, 1 for BlockBaseCapturing, any
// other value for the red variant. For an attack border pParam is unused.
void SelectionGrid::SetBorderSelection(HexGridType pType, Point pPt, int32_t pRadius, int32_t pParam) {
    HexMapManager* map = HexMapManager::Instance.Get();
    if (pType == T::BaseBorderLine) {
        T inside = pParam == 0 ? T::BaseRadius : pParam == 1 ? T::BlockBaseCapturing : T::BlockBaseCapturingRed;
        if (!map) return;
        for (const Point& p : map->GetAreaPoints(pPt, pRadius, true)) SetSelection(inside, p, 0);
        for (const auto& pair : map->GetBorderlineVertexes(pPt, pRadius)) {
            entry(pair->First).Set(T::BaseBorderLine, pair->Second);
            updateMainGridTileUV(pair->First);
        }
    } else if (pType == T::AttackBorderline) {
        // Only one attack outline exists at a time. The old one is cleared before the map check,
        // so it goes even when no map is present.
        ClearGroupSelection(HexGridGroupType::AttackBorderline);
        if (!map) return;
        for (const auto& pair : map->GetBorderlineVertexes(pPt, pRadius)) {
            entry(pair->First).Set(T::AttackBorderline, pair->Second);
            updateSelectionGroupInfo(T::AttackBorderline, pair->First, true);
            updateMainGridTileUV(pair->First);
        }
    } else {
        Log::warning("SelectionGrid.SetBorderSelection pType={0} pt={1} radius={2} - unknown behaviour", N(pType), pPt,
                     pRadius);
    }
}

void SelectionGrid::RemoveSelection(HexGridType pType, Point pPt, int32_t pRadius) {
    auto it = selectionInfo_.find(pPt);
    // Removing a mark that is not there does nothing, which also keeps the counters from going
    // below zero.
    if (it == selectionInfo_.end() || !it->second.Has(pType)) return;
    CellSelection& cell = it->second;
    switch (pType) {
        case T::SelfSelection:
        case T::MoveZone:
        case T::FriendMoveMarker:
        case T::EnemyMoveMarker:
        case T::SelfMoveMarker:
        case T::AttackBorderline:
            cell.Remove(pType);
            // Must come after cell.Remove, because the group update looks at what the cell still
            // holds to decide whether it stays in the set.
            updateSelectionGroupInfo(pType, pPt, false);
            updateMainGridTileUV(pPt);
            break;
        case T::L_AttackMarker:
        case T::H_AttackMarker: {
            T radius = pType == T::L_AttackMarker ? T::L_AttackRadius : T::H_AttackRadius;
            if (HexMapManager* map = HexMapManager::Instance.Get()) {
                // Undoes the radius counts added by SetSelection, then falls through to lower the
                // count of the marker itself.
                for (const Point& p : map->GetAreaPoints(pPt, pRadius, true)) RemoveSelection(radius, p, 0);
            }
            [[fallthrough]];
        }
        case T::A_AttackMarker:
        case T::L_AttackRadius:
        case T::H_AttackRadius: {
            CellSelection& c = selectionInfo_[pPt];  // the radius loop may have rehashed the map
            int32_t left = c.Param(pType).value_or(0) - 1;
            // Other sources still cover the cell, so only the number changes; the tile depends on
            // the mark's presence, not on its count, and needs no redraw.
            if (left > 0) {
                c.Set(pType, left);
                break;
            }
            c.Remove(pType);
            updateSelectionGroupInfo(pType, pPt, false);
            updateMainGridTileUV(pPt);
            break;
        }
        case T::Empty:
            Log::warning("SelectionGrid.RemoveSelection(pType={0} pPt={1}) - WTF?", N(pType), pPt);
            break;
        case T::NoFog: {
            int32_t left = cell.Param(pType).value_or(0) - 1;
            if (left > 0) {
                cell.Set(pType, left);
                break;
            }
            cell.Remove(pType);
            updateSelectionGroupInfo(pType, pPt, false);
            updateFogGridTileUV(pPt);
            break;
        }
        default:
            updateSelectionGroupInfo(pType, pPt, false);
            updateMainGridTileUV(pPt);
            break;
    }
}

void SelectionGrid::ClearSelection(HexGridType pType, Point pPt) {
    auto it = selectionInfo_.find(pPt);
    if (it == selectionInfo_.end() || !it->second.Has(pType)) return;
    // Drops the entry whole, whatever its count, where RemoveSelection would take off just one.
    it->second.Remove(pType);
    updateSelectionGroupInfo(pType, pPt, false);
    updateMainGridTileUV(pPt);
}

void SelectionGrid::ClearSelection(HexGridType pType) {
    if (selectionInfo_.empty()) return;
    // Works on a copy, because clearing a cell can erase it from the very set being walked.
    std::vector<Point> cells;
    if (const auto* set = GroupCells(getHexGridGroupType(pType))) {
        cells.assign(set->begin(), set->end());
    } else {
        // A type whose group has no set, such as one in group None, is found by going through
        // every known cell. Cells without the type are skipped by the call below.
        for (const auto& [pt, cell] : selectionInfo_) cells.push_back(pt);
    }
    for (const Point& p : cells) ClearSelection(pType, p);
}

// Removes all marks of a group from its cells, ignoring counts, with one exception: in
// RoundMarkers a LightingZone only loses one per call. The entries are removed directly, without
// updating the set each time, so the set is rebuilt at the end from the cells to keep.
void SelectionGrid::ClearGroupSelection(HexGridGroupType pGroupType) {
    auto it = selectionGroupInfo_.find(pGroupType);
    if (it == selectionGroupInfo_.end()) {
        Log::warning("SelectionGrid.ClearSelection - unknown type pType={0}", static_cast<int32_t>(pGroupType));
        return;
    }
    std::vector<Point> cells(it->second.begin(), it->second.end());
    std::vector<Point> keep;
    for (const Point& p : cells) {
        CellSelection& cell = entry(p);
        switch (pGroupType) {
            case HexGridGroupType::Attacks:
                for (T t : {T::A_AttackMarker, T::L_AttackMarker, T::H_AttackMarker, T::L_AttackRadius, T::H_AttackRadius,
                            T::LH_AttackRadius}) {
                    cell.Remove(t);
                }
                updateMainGridTileUV(p);
                break;
            case HexGridGroupType::AttackBorderline:
                cell.Remove(T::AttackBorderline);
                updateMainGridTileUV(p);
                break;
            case HexGridGroupType::MoveZone:
                cell.Remove(T::SelfSelection);
                cell.Remove(T::MoveZone);
                updateMainGridTileUV(p);
                break;
            case HexGridGroupType::MoveMarkers:
                for (T t : {T::FriendMoveMarker, T::EnemyMoveMarker, T::SelfMoveMarker}) cell.Remove(t);
                updateMainGridTileUV(p);
                break;
            case HexGridGroupType::RoundMarkers: {
                bool fogChanged = false;
                if (cell.Has(T::LightingZone)) {
                    // With 2 stored, the first call leaves 1 and keeps the cell in the group; the
                    // second reaches 0 and removes the light. A mere countdown does not change the
                    // fog tile, so fogChanged stays false.
                    int32_t left = cell.Param(T::LightingZone).value_or(0) - 1;
                    if (left <= 0) {
                        cell.Remove(T::LightingZone);
                        fogChanged = true;
                    } else {
                        cell.Set(T::LightingZone, left);
                        keep.push_back(p);
                    }
                }
                if (cell.Has(T::RadarMarker)) {
                    cell.Remove(T::RadarMarker);
                    fogChanged = true;
                }
                if (cell.Has(T::ThermalImager)) {
                    HexMapManager* map = HexMapManager::Instance.Get();
                    if (Tile* tile = map ? map->GetTile(p) : nullptr) {
                        // The thermal imager also has a scene object under the tile, which has to
                        // be destroyed along with the mark. A missing map, tile or child is
                        // skipped and the mark is still removed.
                        if (engine::Transform* heat = tile->GetTransform().Find("UnitTeploviz")) {
                            Spawner::DestroyObject(heat->GetGameObject());
                        }
                    }
                    cell.Remove(T::ThermalImager);
                    fogChanged = true;
                }
                // Redraws once, after all fog marks are settled. A cell that lost radar but is
                // still lit is composed from the remaining light.
                if (fogChanged) updateFogGridTileUV(p);
                if (cell.Has(T::Crater)) {
                    cell.Remove(T::Crater);
                    updateMainGridTileUV(p);
                }
                break;
            }
            case HexGridGroupType::None: break;
        }
    }
    auto& set = selectionGroupInfo_[pGroupType];
    set.clear();
    // Cells whose light is still running must go back in, or the next call would not find them and
    // their light would never run out.
    set.insert(keep.begin(), keep.end());
}

// Adding is unconditional, but a cell leaves the set only when none of the group's types remain on
// it. With SelfSelection and MoveZone on one cell, removing MoveZone keeps it listed, so a later
// group clear still reaches the selection.
void SelectionGrid::updateSelectionGroupInfo(HexGridType kind, Point cell, bool setState) {
    HexGridGroupType group = getHexGridGroupType(kind);
    if (group == HexGridGroupType::None) return;
    auto& set = selectionGroupInfo_[group];
    if (setState) {
        set.insert(cell);
        return;
    }
    const CellSelection* c = CellAt(cell);
    auto any = [&](std::initializer_list<T> kinds) {
        return c && std::any_of(kinds.begin(), kinds.end(), [&](T t) { return c->Has(t); });
    };
    bool stays = false;
    switch (group) {
        case HexGridGroupType::Attacks:
            stays = any({T::A_AttackMarker, T::L_AttackMarker, T::H_AttackMarker, T::L_AttackRadius, T::H_AttackRadius,
                         T::LH_AttackRadius});
            break;
        case HexGridGroupType::MoveZone: stays = any({T::SelfSelection, T::MoveZone}); break;
        case HexGridGroupType::MoveMarkers: stays = any({T::FriendMoveMarker, T::EnemyMoveMarker, T::SelfMoveMarker}); break;
        case HexGridGroupType::RoundMarkers:
            stays = any({T::RadarMarker, T::Crater, T::ThermalImager, T::LightingZone});
            break;
        // AttackBorderline lands here: its set tracks that one type, so once it is removed the
        // cell can be erased without a further check.
        default: break;
    }
    if (!stays) set.erase(cell);
}

void SelectionGrid::updateMainGridTileUV(Point pt) {
    HexGrid* grid = Grid(SelectionGridType::Main);
    // The marks are stored even when the grid could not be created or the point is unspecified;
    // only the drawing is skipped.
    if (!grid || pt == Point::Unspecified) return;
    MainTiles tiles = ComposeMainTiles(CellAt(pt));
    grid->SetHexUVs(pt, tiles.layer1, 1);
    // A mask means that only part of the hex is drawn on layer 2, as for borders; without one the
    // tile fills the whole hex.
    if (tiles.layer2Mask) {
        grid->SetHexPartUVs(pt, tiles.layer2, 2, *tiles.layer2Mask);
    } else {
        grid->SetHexUVs(pt, tiles.layer2, 2);
    }
}

void SelectionGrid::updateFogGridTileUV(Point pt) {
    HexGrid* grid = Grid(SelectionGridType::Fog);
    if (!grid || pt == Point::Unspecified) return;
    auto [layer1, layer2] = ComposeFogTiles(CellAt(pt));
    grid->SetHexUVs(pt, layer1, 1);
    grid->SetHexUVs(pt, layer2, 2);
}

// True for the marked cells themselves. Cells that are merely inside an L or H radius do not
// count.
bool SelectionGrid::CheckPointInAttackSelection(Point pt) const {
    const CellSelection* c = CellAt(pt);
    return c && (c->Has(T::A_AttackMarker) || c->Has(T::L_AttackMarker) || c->Has(T::H_AttackMarker));
}

bool SelectionGrid::CheckPointInSelection(HexGridType pType, Point pt) const {
    const CellSelection* c = CellAt(pt);
    return c && c->Has(pType);
}

// Takes vertex 0 of the cell in the main grid and adds the offset found in Awake. Without a main
// grid the result is the offset alone, the same for every cell.
glm::vec3 SelectionGrid::GetTerrainHexPosition(Point pt) const {
    HexGrid* grid = Grid(SelectionGridType::Main);
    return (grid ? grid->GetVertexPos(pt, 0) : glm::vec3(0.f)) + gridOffset;
}

void SelectionGrid::SetVisible(int gridIndex, bool value) {
    if (HexGrid* g = Grid(gridIndex)) g->SetVisible(value);
}

// A grid that does not exist is reported as not visible.
bool SelectionGrid::IsVisible(int gridIndex) const {
    HexGrid* g = Grid(gridIndex);
    return g && g->Visible();
}
