#include "battle/hexmap/HexPathManager.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Hex distance between two cells of a map; the coordinates are small, so plain ints do.
inline int32_t StepDistance(int32_t i1, int32_t j1, int32_t i2, int32_t j2) {
    const int32_t dq = (i1 - i2) + (j2 / 2 - j1 / 2);
    const int32_t dr = j1 - j2;
    return std::max({std::abs(dq), std::abs(dr), std::abs(dq + dr)});
}

}  // namespace

HexPathManager::HexPathManager(const HexagonMap& map, ObstacleTest checkObstacle)
    : map_(&map), checkObstacle_(std::move(checkObstacle)), iCount_(map.ICount()), jCount_(map.JCount()) {
    const size_t cells = static_cast<size_t>(iCount_) * static_cast<size_t>(jCount_);
    nodes_.resize(cells);
    heap_.resize(cells + 2);
    itemI_.resize(cells + 2);
    itemJ_.resize(cells + 2);
    fCost_.resize(cells + 2);
    hCost_.resize(cells + 2);
    steps_.reserve(static_cast<size_t>(iCount_) + static_cast<size_t>(jCount_) + 2);
    Reset();
}

void HexPathManager::SetStartPoint(Point value) {
    if (value != start_) {
        start_ = value;
        invalidate();
    }
}

void HexPathManager::SetTargetPoint(Point value) {
    if (value != target_) {
        target_ = value;
        invalidate();
    }
}

void HexPathManager::SetMoveType(UnitMoveType value) {
    if (value != moveType_) {
        moveType_ = value;
        invalidate();
    }
}

void HexPathManager::SetMoverCharType(ObjectType value) {
    if (value != moverType_) {
        moverType_ = value;
        invalidate();
    }
}

void HexPathManager::Reset() {
    steps_.clear();
    lastItem_ = 0;
    count_ = 0;
    calculated_ = false;
}

void HexPathManager::Calculate() {
    if (IsCalculated()) return;
    Reset();
    if (start_ == target_) {
        if (target_ == Point::Unspecified) return;
        steps_.push_back(target_);
        calculated_ = true;
        calculatedGeneration_ = generation_;
        return;
    }
    if (!map_->IsInside(start_) || !map_->IsInside(target_) || map_->HasStaticObstacle(target_.X, target_.Y))
        return;
    search(start_.Y * iCount_ + start_.X, target_.Y * iCount_ + target_.X);
}

bool HexPathManager::blocked(int32_t i, int32_t j) const {
    if (checkObstacle_) return checkObstacle_(i, j, moveType_, moverType_);
    return map_->HasStaticObstacle(i, j);
}

void HexPathManager::search(int32_t startCell, int32_t targetCell) {
    if (++stamp_ == 0) {
        // Once in four billion searches the stamps wrap; forget every old one.
        for (Node& node : nodes_) node.stamp = 0;
        stamp_ = 1;
    }
    const uint32_t stamp = stamp_;
    Node* const nodes = nodes_.data();
    const int32_t targetI = target_.X;
    const int32_t targetJ = target_.Y;

    nodes[startCell] = Node{stamp, WhichList::NotInAny, 0, -1};
    lastItem_ = 1;
    itemI_[1] = start_.X;
    itemJ_[1] = start_.Y;
    hCost_[1] = 0;
    fCost_[1] = 0;
    heap_[1] = 1;
    count_ = 1;

    for (;;) {
        const int32_t item = heap_[1];
        const int32_t pi = itemI_[item];
        const int32_t pj = itemJ_[item];
        Node& parent = nodes[pj * iCount_ + pi];
        parent.list = WhichList::CloseList;
        --count_;
        if (count_ > 0) {
            heap_[1] = heap_[count_ + 1];
            sink(1);
        }

        const int32_t* const columnOffsets = HexagonMap::NEIGHBORS_DJ[pj & 1];
        const int32_t g = parent.g + kStepCost;
        const int32_t parentCell = pj * iCount_ + pi;
        for (int32_t k = 0; k < 6; ++k) {
            const int32_t ni = pi + columnOffsets[k];
            const int32_t nj = pj + HexagonMap::NEIGHBORS_DI[k];
            if (ni < 0 || nj < 0 || ni >= iCount_ || nj >= jCount_) continue;
            Node& node = nodes[nj * iCount_ + ni];
            const bool touched = node.stamp == stamp;
            if (touched && node.list == WhichList::CloseList) continue;
            if (blocked(ni, nj)) continue;

            if (!touched || node.list == WhichList::NotInAny) {
                const int32_t n = ++lastItem_;
                itemI_[n] = ni;
                itemJ_[n] = nj;
                node = Node{stamp, WhichList::OpenList, g, parentCell};
                hCost_[n] = kStepCost * StepDistance(ni, nj, targetI, targetJ);
                fCost_[n] = g + hCost_[n];
                heap_[count_ + 1] = n;
                rise(count_ + 1, true);
                ++count_;
            } else if (g < node.g) {
                node.parent = parentCell;
                node.g = g;
                for (int32_t u = 1; u <= count_; ++u) {
                    const int32_t entry = heap_[u];
                    if (itemI_[entry] == ni && itemJ_[entry] == nj) {
                        fCost_[entry] = hCost_[entry] + g;
                        rise(u, false);
                        break;
                    }
                }
            }
        }

        const Node& target = nodes[targetCell];
        if (target.stamp == stamp && target.list == WhichList::OpenList) break;
        if (count_ == 0) return;
    }

    for (int32_t cell = targetCell;; cell = nodes[cell].parent) {
        steps_.emplace_back(cell % iCount_, cell / iCount_);
        if (cell == startCell) break;
    }
    calculated_ = true;
    calculatedGeneration_ = generation_;
}

// The entry at position sinks below a child whose F is lower or equal; between two children the
// second is taken when it is lower or equal to the one chosen so far.
void HexPathManager::sink(int32_t u) {
    int32_t* const heap = heap_.data();
    const int32_t* const f = fCost_.data();
    for (;;) {
        int32_t v = u;
        if (2 * u + 1 <= count_) {
            if (f[heap[u]] >= f[heap[2 * u]]) v = 2 * u;
            if (f[heap[v]] >= f[heap[2 * u + 1]]) v = 2 * u + 1;
        } else if (2 * u <= count_) {
            if (f[heap[u]] >= f[heap[2 * u]]) v = 2 * u;
        }
        if (v == u) return;
        std::swap(heap[u], heap[v]);
        u = v;
    }
}

// A new entry rises past every parent whose F is higher than or equal to its own (onEqual); an
// entry whose cost fell rises only past strictly higher ones.
void HexPathManager::rise(int32_t m, bool onEqual) {
    int32_t* const heap = heap_.data();
    const int32_t* const f = fCost_.data();
    while (m != 1) {
        const int32_t fm = f[heap[m]];
        const int32_t fp = f[heap[m / 2]];
        if (onEqual ? fm > fp : fm >= fp) return;
        std::swap(heap[m], heap[m / 2]);
        m /= 2;
    }
}
