#pragma once
// HexGrid: a mesh of hexagons over the battle terrain, one per cell of the map, each a centre and
// six corners that follow the terrain's height. Every vertex has two texture coordinates; each
// layer of a cell shows one tile of the overlay's 5 x 5 atlas, chosen by a highlight kind. The
// selection overlay owns two of these (the main grid and the fog grid), paints them cell by cell
// and reads cell centres back as terrain positions.
//
// Cell (x, y) owns the vertices 7 (x + sizeX y) + k, k = 0 the centre and 1..6 the corners
// clockwise from the top (seen from above); its six triangles are (k, k + 1, centre). Painting a
// cell rewrites the seven coordinates of one layer and records only that range as changed.
#include <array>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "battle/HexGridType.h"
#include "core/Point.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/Terrain.h"

class HexGrid : public engine::Component {
public:
    ENGINE_TYPE_NAME(HexGrid)

    static constexpr float sin30 = 0.5f;
    static constexpr float cos30 = 0.8660254f;
    static constexpr float uvSize = 0.2f;
    // Atlas tile (column, row) of each kind, times uvSize.
    static const std::array<glm::vec2, kHexGridTypeCount> uvHexGridTexOffset;

    float offsetY = 0.01f;
    HexGridType startHexType = HexGridType::Normal;
    bool checkObstacle = true;
    engine::Ptr<engine::scene3d::Terrain> terrain;
    std::shared_ptr<engine::scene3d::Mesh> mesh;

    // A new grid from the resource "HexGrid", named pName.
    static HexGrid* Create(const std::string& pName);

    // Layer 1 for uvLayer 1, layer 2 for any other value.
    void SetHexUVs(Point pt, HexGridType hexGridType, int uvLayer);
    // Only the parts of the hexagon next to the corners in vertexMask (bit k - 1 for corner k)
    // show the tile.
    void SetHexPartUVs(Point pt, HexGridType hexGridType, int uvLayer, int vertexMask);
    glm::vec3 GetVertexPos(Point pt, int vertexIndex) const;
    glm::vec3 GetVertexPos(int x, int y, int vertexIndex) const;

    bool Visible() const;
    void SetVisible(bool value);

    // Builds the mesh from the map service (done at Start; again after the map changed size).
    void GenerateMesh();
    int SizeX() const { return sizeX_; }
    int SizeY() const { return sizeY_; }

    // The texture coordinate of hexagon vertex k showing kind t.
    static glm::vec2 TexCoord(HexGridType t, int k);

    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Awake() override;
    void Start() override;

private:
    // Whether pt may be painted; warns when it lies off the map or has no tile.
    bool paintable(Point pt, const char* operation) const;

    std::array<glm::vec3, 7> hexVertices_{};
    int sizeX_ = 0, sizeY_ = 0;
};
