/*
 * Stores the mesh's arrays and keeps a version counter and a bounded log of changed vertex ranges
 * in step with them. The setters report through touchAll or touch. A reader passes the version it
 * last saw to ChangesSince and gets either the ranges to refresh or false, meaning a full rebuild.
 */
#include "engine/scene3d/Mesh.h"

#include <algorithm>

namespace engine::scene3d {

void Mesh::touch(uint32_t attributes, uint32_t first, uint32_t count) {
    ++version_;
    if (log_.size() < kDirtyLog) {
        log_.push_back({version_, attributes, first, count});
        return;
    }
    // The entry overwritten is the oldest: changes up to its version are no longer known.
    oldestKnown_ = log_[logNext_].version;
    // With versions 2 to 257 filling the log, change 258 replaces entry 2: a reader at version 1
    // must rebuild, while one at version 2 can still catch up.
    log_[logNext_] = {version_, attributes, first, count};
    logNext_ = (logNext_ + 1) % kDirtyLog;
}

void Mesh::touchAll(uint32_t attributes, bool structure) {
    // A structural change makes older ranges useless, so the log restarts empty and readers behind
    // this version are sent to rebuild.
    if (structure) {
        ++version_;
        structureVersion_ = version_;
        oldestKnown_ = version_;
        log_.clear();
        logNext_ = 0;
        return;
    }
    touch(attributes, 0, static_cast<uint32_t>(positions_.size()));
}

void Mesh::SetPositions(std::vector<glm::vec3> positions) {
    // Compared before the move, which replaces the old array.
    bool structure = positions.size() != positions_.size();
    positions_ = std::move(positions);
    touchAll(kPositions, structure);
}

void Mesh::SetColors(std::vector<glm::vec4> colors) {
    colors_ = std::move(colors);
    touchAll(kColors, false);
}

void Mesh::SetUvs(int layer, std::vector<glm::vec2> uvs) {
    (layer == 1 ? uv1_ : uv2_) = std::move(uvs);
    touchAll(layer == 1 ? kUv1 : kUv2, false);
}

void Mesh::SetIndices(std::vector<int> indices) {
    indices_ = std::move(indices);
    drawFirst_ = 0;
    drawCount_ = SIZE_MAX;
    touchAll(kIndices, true);
}

void Mesh::SetDrawRange(size_t first, size_t count) {
    // Both values round down to whole triangles: first 7 and count 8 become 6 and 6.
    drawFirst_ = first - first % 3;
    drawCount_ = count - count % 3;
    touchAll(kIndices, true);
}

void Mesh::Clear() {
    positions_.clear();
    colors_.clear();
    uv1_.clear();
    uv2_.clear();
    indices_.clear();
    drawFirst_ = 0;
    drawCount_ = SIZE_MAX;
    touchAll(kAll, true);
}

bool Mesh::SetUvRange(int layer, uint32_t first, std::span<const glm::vec2> uvs) {
    std::vector<glm::vec2>& target = layer == 1 ? uv1_ : uv2_;
    // Summed in 64 bits so that a large first cannot wrap round and pass the check.
    uint64_t end = uint64_t{first} + uvs.size();
    if (end > positions_.size()) return false;
    // A short layer is padded to the vertex count first, so the copy has room.
    if (target.size() < positions_.size()) target.resize(positions_.size(), glm::vec2(0.f));
    std::copy(uvs.begin(), uvs.end(), target.begin() + first);
    touch(layer == 1 ? kUv1 : kUv2, first, static_cast<uint32_t>(uvs.size()));
    return true;
}

bool Mesh::ChangesSince(uint64_t since, std::vector<DirtyRange>& out) const {
    out.clear();
    if (since < oldestKnown_ || since < structureVersion_) return false;
    size_t n = log_.size();
    // Until the ring is full the oldest entry is at 0; afterwards it is the next one to be
    // overwritten.
    size_t start = n < kDirtyLog ? 0 : logNext_;
    for (size_t k = 0; k < n; ++k) {
        const DirtyRange& r = log_[(start + k) % n];
        if (r.version > since) out.push_back(r);
    }
    return true;
}

glm::vec3 Mesh::BoundsMin() const {
    if (positions_.empty()) return glm::vec3(0.f);
    glm::vec3 m = positions_.front();
    for (const glm::vec3& p : positions_) m = glm::min(m, p);
    return m;
}

glm::vec3 Mesh::BoundsMax() const {
    if (positions_.empty()) return glm::vec3(0.f);
    glm::vec3 m = positions_.front();
    for (const glm::vec3& p : positions_) m = glm::max(m, p);
    return m;
}

}  // namespace engine::scene3d
