#pragma once
// A mesh built at run time: positions, colours, two texture-coordinate layers and triangle
// indices. Every change moves the mesh's version on; a change of a range of vertices also
// records that range, so that whoever keeps a copy derived from the mesh (the projection of
// the frame) can bring just that range up to date instead of the whole mesh. A mesh is shared
// by reference (std::shared_ptr) between its renderer and its collider. Main thread only.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine::scene3d {

class Mesh {
public:
    // What a change touched.
    enum Attribute : uint32_t {
        kPositions = 1,
        kColors = 2,
        kUv1 = 4,
        kUv2 = 8,
        kIndices = 16,
        kAll = 31,
    };
    // A run of vertices whose attributes changed at one version.
    struct DirtyRange {
        uint64_t version = 0;
        uint32_t attributes = 0;
        uint32_t first = 0;
        uint32_t count = 0;
    };
    // The ranges kept for readers that lag behind; an older reader rebuilds everything.
    static constexpr size_t kDirtyLog = 256;

    std::string name;

    const std::vector<glm::vec3>& Positions() const { return positions_; }
    const std::vector<glm::vec4>& Colors() const { return colors_; }
    // Layer 1 or 2; any other number reads layer 2, as a second layer is meant.
    const std::vector<glm::vec2>& Uvs(int layer) const { return layer == 1 ? uv1_ : uv2_; }
    const std::vector<int>& Indices() const { return indices_; }
    size_t VertexCount() const { return positions_.size(); }

    // Whole replacements. Colours and texture coordinates shorter than the positions read as
    // white and (0, 0) for the missing vertices.
    void SetPositions(std::vector<glm::vec3> positions);
    void SetColors(std::vector<glm::vec4> colors);
    void SetUvs(int layer, std::vector<glm::vec2> uvs);
    void SetIndices(std::vector<int> indices);
    void Clear();

    // Which indices are drawn: count indices from first (whole triangles; the rest of the list is
    // kept but not drawn). Growing or shrinking the range copies no index. The default draws all.
    void SetDrawRange(size_t first, size_t count);
    size_t DrawFirst() const { return std::min(drawFirst_, indices_.size()); }
    size_t DrawCount() const { return std::min(drawCount_, indices_.size() - DrawFirst()); }

    // Writes uvs into layer starting at vertex first; only that range is recorded as changed.
    // Returns false (and writes nothing) when the range does not lie inside the mesh.
    bool SetUvRange(int layer, uint32_t first, std::span<const glm::vec2> uvs);

    uint64_t Version() const { return version_; }
    // The version at which the indices or the vertex count last changed (everything derived
    // must be rebuilt then).
    uint64_t StructureVersion() const { return structureVersion_; }
    // The changes after version since, oldest first, into out. False when they are no longer
    // all known (the reader must rebuild everything).
    bool ChangesSince(uint64_t since, std::vector<DirtyRange>& out) const;

    // Lowest and highest corner of the positions; zero for an empty mesh.
    glm::vec3 BoundsMin() const;
    glm::vec3 BoundsMax() const;

private:
    void touch(uint32_t attributes, uint32_t first, uint32_t count);
    void touchAll(uint32_t attributes, bool structure);

    std::vector<glm::vec3> positions_;
    std::vector<glm::vec4> colors_;
    std::vector<glm::vec2> uv1_;
    std::vector<glm::vec2> uv2_;
    std::vector<int> indices_;
    size_t drawFirst_ = 0;
    size_t drawCount_ = SIZE_MAX;
    uint64_t version_ = 1;
    uint64_t structureVersion_ = 1;
    uint64_t oldestKnown_ = 1;  // changes after this version are all in the log
    std::vector<DirtyRange> log_;  // ring of kDirtyLog entries
    size_t logNext_ = 0;
};

}  // namespace engine::scene3d
