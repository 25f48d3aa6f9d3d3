/*
 * Builds one mesh for the whole map and afterwards changes only its texture coordinates, so
 * highlighting a cell never touches the geometry. Awake obtains the mesh shared with the renderer,
 * and Start fills it through GenerateMesh, which also records the grid's size. Painting depends on
 * that size: until the mesh is built it is 0 x 0 and paintable refuses every cell. Both paint
 * methods turn a kind into coordinates with TexCoord and write them at the cell's vertex offset.
 */
#include "battle/HexGrid.h"

#include "battle/Battlefield.h"
#include "battle/SelectionGrid.h"
#include "battle/hexmap/HexMapManager.h"
#include "core/Log.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/content/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/scene3d/MeshRenderer.h"

ENGINE_COMPONENT(HexGrid)

namespace {
// The tile's top-left corner with rows counted downwards: (4, 3) gives (0.8, 0.6).
constexpr glm::vec2 AtlasTile(int column, int row) { return {column * HexGrid::uvSize, row * HexGrid::uvSize}; }

// Positions of the centre and the corners inside one tile (y down), before scaling by uvSize.
constexpr std::array<glm::vec2, 7> kHexUVs = {
    glm::vec2{0.5f, 0.5f},
    {0.5f, 0.f},
    {0.5f + 0.5f * HexGrid::cos30, 0.5f - 0.5f * HexGrid::sin30},
    {0.5f + 0.5f * HexGrid::cos30, 0.5f + 0.5f * HexGrid::sin30},
    {0.5f, 1.f},
    {0.5f - 0.5f * HexGrid::cos30, 0.5f + 0.5f * HexGrid::sin30},
    {0.5f - 0.5f * HexGrid::cos30, 0.5f - 0.5f * HexGrid::sin30},
};
}  // namespace

// Indexed by the numeric value of HexGridType, so the order here must follow the enum. Fog and
// ThermalImager share tile (4, 3). NoFog and LightingZone point at Normal's tile (0, 0); Empty
// does too, but TexCoord answers for it before reading the table.
const std::array<glm::vec2, kHexGridTypeCount> HexGrid::uvHexGridTexOffset = {
    AtlasTile(0, 0), AtlasTile(1, 0), AtlasTile(4, 0), AtlasTile(0, 1), AtlasTile(3, 0), AtlasTile(1, 1), AtlasTile(2, 0),
    AtlasTile(4, 3), AtlasTile(2, 1), AtlasTile(3, 1), AtlasTile(0, 2), AtlasTile(1, 2), AtlasTile(2, 2), AtlasTile(0, 3),
    AtlasTile(3, 2), AtlasTile(4, 1), AtlasTile(1, 3), AtlasTile(2, 3), AtlasTile(3, 3), AtlasTile(0, 0), AtlasTile(0, 0),
    AtlasTile(4, 2), AtlasTile(4, 3), AtlasTile(1, 4), AtlasTile(2, 4), AtlasTile(0, 0), AtlasTile(3, 4), AtlasTile(4, 4),
};

void HexGrid::Deserialize(engine::content::Fields& fields) {
    fields.Get("offsetY", offsetY);
    fields.Get("startHexType", startHexType);
    fields.Get("checkObstacle", checkObstacle);
}

HexGrid* HexGrid::Create(const std::string& pName) {
    engine::GameObject* go = engine::Instantiate("HexGrid");
    if (!go) return nullptr;
    go->SetName(pName);
    return go->GetComponent<HexGrid>();
}

glm::vec2 HexGrid::TexCoord(HexGridType t, int k) {
    auto index = static_cast<int32_t>(t);
    if (t == HexGridType::Empty || index < 0 || index >= kHexGridTypeCount || k < 0 || k > 6) return glm::vec2(0.f);
    glm::vec2 o = uvHexGridTexOffset[static_cast<size_t>(index)];
    glm::vec2 p = kHexUVs[static_cast<size_t>(k)] * uvSize;
    // The table counts rows from the top while v runs from the bottom, hence the flip. The centre
    // of Fog has o = (0.8, 0.6) and p = (0.1, 0.1), which gives (0.9, 0.3).
    return {o.x + p.x, 1.f - p.y - o.y};
}

void HexGrid::Awake() {
    auto* renderer = GetGameObject()->GetComponent<engine::scene3d::MeshRenderer>();
    if (!renderer) renderer = GetGameObject()->AddComponent<engine::scene3d::MeshRenderer>();
    if (!renderer->mesh) renderer->mesh = std::make_shared<engine::scene3d::Mesh>();
    // The same mesh object the renderer holds, so painting through this pointer changes what is
    // drawn.
    mesh = renderer->mesh;
    engine::World& world = GetGameObject()->GetWorld();
    engine::GameObject* parent = world.Find("Main/BorderFogMesh");
    if (!parent) parent = world.Find("Main");
    if (parent) {
        GetTransform().SetParent(&parent->GetTransform());
        GetTransform().SetLocalPosition(glm::vec3(0.f));
        GetTransform().SetLocalScale(glm::vec3(1.f));
    }
}

void HexGrid::Start() { GenerateMesh(); }

void HexGrid::GenerateMesh() {
    if (!terrain && Battlefield::Instance) terrain = Battlefield::Instance->Terrain;
    HexMapManager* map = HexMapManager::Instance.Get();
    if (!map || !mesh) return;
    sizeX_ = map->Xsize;
    sizeY_ = map->Ysize;
    const float a = map->cellSize;
    // cellSize is the distance from centre to corner: with cellSize 1, corner 2 lies at (0.866, 0,
    // 0.5).
    hexVertices_ = {glm::vec3{0.f, 0.f, 0.f},
                    {0.f, 0.f, a},
                    {a * cos30, 0.f, a * sin30},
                    {a * cos30, 0.f, -a * sin30},
                    {0.f, 0.f, -a},
                    {-a * cos30, 0.f, -a * sin30},
                    {-a * cos30, 0.f, a * sin30}};
    const size_t cells = static_cast<size_t>(sizeX_) * static_cast<size_t>(sizeY_);
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> uv1, uv2;
    std::vector<int> indices;
    positions.reserve(cells * 7);
    uv1.reserve(cells * 7);
    uv2.assign(cells * 7, glm::vec2(0.f));
    indices.reserve(cells * 18);
    const glm::vec3 gridPos = GetTransform().Position();
    SelectionGrid* overlay = SelectionGrid::Instance.Get();
    // x must run fastest: the paint methods find a cell at 7 * (x + sizeX_ * y) and rely on this
    // order.
    for (int y = 0; y < sizeY_; ++y) {
        for (int x = 0; x < sizeX_; ++x) {
            Point cell(x, y);
            glm::vec3 c = map->GetPositionByCellIndex(cell);
            bool blank = false;
            if (checkObstacle) {
                Tile* tile = map->GetTile(cell);
                // A cell without a tile cannot be painted; it stays blank like an obstacle.
                blank = !tile || tile->obstacleType != GlobalObstacleType::None;
                // Tells the overlay that the obstacle cell is empty on layer 0, to match the blank
                // coordinates written below.
                if (tile && blank && overlay) overlay->SetSelection(HexGridType::Empty, cell, 0);
            }
            const int base = static_cast<int>(positions.size());
            for (int k = 0; k < 7; ++k) {
                glm::vec3 v = hexVertices_[static_cast<size_t>(k)] + c;
                // The terrain is sampled at the vertex moved by the grid's position, while the
                // mesh keeps the unmoved x and z. Without a terrain all seven vertices take the
                // height of the cell's centre.
                float h = terrain ? terrain->SampleHeight(v + gridPos) : c.y;
                positions.push_back({v.x, h + offsetY, v.z});
                uv1.push_back(blank ? glm::vec2(0.f) : TexCoord(startHexType, k));
                // Corner 6 closes the fan back to corner 1: for the second cell (base 7) the last
                // triangle is (13, 8, 7).
                if (k >= 1) indices.insert(indices.end(), {base + k, base + (k == 6 ? 1 : k + 1), base});
            }
        }
    }
    // A rebuild discards earlier painting: layer 1 returns to startHexType or blank, and layer 2
    // to (0, 0) throughout.
    mesh->Clear();
    mesh->SetPositions(std::move(positions));
    mesh->SetUvs(1, std::move(uv1));
    mesh->SetUvs(2, std::move(uv2));
    mesh->SetIndices(std::move(indices));
    mesh->name = GetGameObject()->Name() + "_mesh";
}

bool HexGrid::paintable(Point pt, const char* operation) const {
    // Both axes are checked because an x past the row's end would still give a valid offset: in a
    // grid 10 wide, (10, 0) would paint cell (0, 1).
    if (pt.X < 0 || pt.Y < 0 || pt.X >= sizeX_ || pt.Y >= sizeY_) {
        Log::warning("HexGrid.{0}: cell {1} is outside the grid ({2} x {3}); not painted", operation, pt, sizeX_, sizeY_);
        return false;
    }
    HexMapManager* map = HexMapManager::Instance.Get();
    if (!map || !map->GetTile(pt)) {
        Log::warning("HexGrid.{0}: cell {1} has no tile; not painted", operation, pt);
        return false;
    }
    return true;
}

void HexGrid::SetHexUVs(Point pt, HexGridType hexGridType, int uvLayer) {
    if (pt == Point::Unspecified || !paintable(pt, "SetHexUVs")) return;
    std::array<glm::vec2, 7> uv;
    for (int k = 0; k < 7; ++k) uv[static_cast<size_t>(k)] = TexCoord(hexGridType, k);
    // In a grid 10 wide, cell (3, 2) starts at vertex 7 * (3 + 20) = 161.
    mesh->SetUvRange(uvLayer == 1 ? 1 : 2, static_cast<uint32_t>(7 * (pt.X + sizeX_ * pt.Y)), uv);
}

void HexGrid::SetHexPartUVs(Point pt, HexGridType hexGridType, int uvLayer, int vertexMask) {
    if (pt == Point::Unspecified || !paintable(pt, "SetHexPartUVs")) return;
    std::array<glm::vec2, 7> uv;
    uv[0] = TexCoord(hexGridType, 0);
    for (int k = 1; k < 7; ++k) {
        // A corner left out takes the centre's coordinate, so its triangles collapse in the
        // texture. With mask 3 the triangle between corners 1 and 2 shows its full sixth of the
        // tile, its two neighbours show only the line from the centre to the shared corner, and
        // the other three a single point.
        uv[static_cast<size_t>(k)] = (vertexMask >> (k - 1)) & 1 ? TexCoord(hexGridType, k) : uv[0];
    }
    mesh->SetUvRange(uvLayer == 1 ? 1 : 2, static_cast<uint32_t>(7 * (pt.X + sizeX_ * pt.Y)), uv);
}

glm::vec3 HexGrid::GetVertexPos(Point pt, int vertexIndex) const {
    if (pt == Point::Unspecified) return glm::vec3(0.f);
    return GetVertexPos(pt.X, pt.Y, vertexIndex);
}

glm::vec3 HexGrid::GetVertexPos(int x, int y, int vertexIndex) const {
    // Computed in 64 bits so that large arguments cannot overflow. Only the final index is
    // checked, so x, y and vertexIndex must each be in range to name the intended vertex.
    const int64_t i = int64_t{vertexIndex} + 7 * (int64_t{x} + int64_t{y} * sizeX_);
    if (!mesh || i < 0 || i >= static_cast<int64_t>(mesh->VertexCount())) return glm::vec3(0.f);
    return mesh->Positions()[static_cast<size_t>(i)];
}

bool HexGrid::Visible() const { return GetGameObject()->ActiveSelf(); }

void HexGrid::SetVisible(bool value) { GetGameObject()->SetActive(value); }
