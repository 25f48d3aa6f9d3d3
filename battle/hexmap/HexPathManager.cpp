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

HexPathManager::HexPathManager(const HexagonMap& map)
    : map_(&map), iCount_(map.ICount()), jCount_(map.JCount()) {
    const size_t cells = static_cast<size_t>(iCount_) * static_cast<size_t>(jCount_);
    paddedWidth_ = iCount_ + 2;
    const size_t paddedCells = static_cast<size_t>(paddedWidth_) * static_cast<size_t>(jCount_ + 2);
    nodes_.resize(paddedCells);
    labels_.assign(paddedCells, kBlockedRegion);  // the border keeps this for good
    for (Node& node : nodes_) node.mark = kBlockedMark;  // so do the border's nodes
    floodQueue_.resize(cells + 1);
    for (int32_t parity = 0; parity < 2; ++parity)
        for (int32_t k = 0; k < 6; ++k)
            neighborDelta_[parity][k] =
                HexagonMap::NEIGHBORS_DJ[parity][k] + HexagonMap::NEIGHBORS_DI[k] * paddedWidth_;
    heap_.resize(cells + 2, HeapEntry{0, 0});
    heapPosition_.resize(paddedCells);
    parent_.resize(paddedCells);
    hCost_.resize(paddedCells);
    cellI_.resize(paddedCells);
    cellJ_.resize(paddedCells);
    for (int32_t j = -1; j <= jCount_; ++j)
        for (int32_t i = -1; i <= iCount_; ++i) {
            cellI_[static_cast<size_t>(nodeIndex(i, j))] = i;
            cellJ_[static_cast<size_t>(nodeIndex(i, j))] = j;
        }
    steps_.reserve(static_cast<size_t>(iCount_) + static_cast<size_t>(jCount_) + 2);
    sweep_ = &SweepStatic;
    Reset();
}

void HexPathManager::SweepStatic(const void*, const HexPathManager& self, int32_t* labels) {
    const HexagonMap& map = *self.map_;
    for (int32_t j = 0; j < self.jCount_; ++j) {
        int32_t* row = labels + self.nodeIndex(0, j);
        for (int32_t i = 0; i < self.iCount_; ++i) row[i] = map.HasStaticObstacle(i, j) ? kBlockedRegion : kUnlabelled;
    }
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
    updateLabels();
    const int32_t startNode = nodeIndex(start_.X, start_.Y);
    const int32_t targetNode = nodeIndex(target_.X, target_.Y);
    if (!reachable(startNode, targetNode)) return;
    search(startNode, targetNode);
}

void HexPathManager::updateLabels() {
    if (labelled_ && labelGeneration_ == generation_ && labelMoveType_ == moveType_ && labelMoverType_ == moverType_)
        return;
    int32_t* const labels = labels_.data();
    sweep_(test_.get(), *this, labels);

    // A breadth-first flood from every open cell not labelled yet; the border blocks, so neighbours
    // need no range check.
    // A queue entry is a node index times two plus its row's parity; the steps Left and Right keep
    // the parity, the four others change it.
    static constexpr int32_t kParityChange[6] = {0, 1, 1, 0, 1, 1};
    int32_t* const queue = floodQueue_.data();
    int32_t region = 0;
    for (int32_t j = 0; j < jCount_; ++j)
        for (int32_t i = 0; i < iCount_; ++i) {
            const int32_t seed = nodeIndex(i, j);
            if (labels[seed] != kUnlabelled) continue;
            ++region;
            labels[seed] = region;
            int32_t head = 0;
            int32_t tail = 0;
            queue[tail++] = seed * 2 + (j & 1);
            while (head < tail) {
                const int32_t entry = queue[head++];
                const int32_t n = entry >> 1;
                const int32_t parity = entry & 1;
                const int32_t* const deltas = neighborDelta_[parity];
                for (int32_t k = 0; k < 6; ++k) {
                    const int32_t m = n + deltas[k];
                    if (labels[m] != kUnlabelled) continue;
                    labels[m] = region;
                    queue[tail++] = m * 2 + (parity ^ kParityChange[k]);
                }
            }
        }
    // The search reads blocks from the node marks, on the cache line it reads anyway.
    Node* const nodes = nodes_.data();
    for (int32_t j = 0; j < jCount_; ++j) {
        const int32_t first = nodeIndex(0, j);
        for (int32_t n = first; n < first + iCount_; ++n) {
            if (labels[n] == kBlockedRegion) {
                nodes[n].mark = kBlockedMark;
            } else if (nodes[n].mark == kBlockedMark) {
                nodes[n].mark = 0;
            }
        }
    }
    labelled_ = true;
    labelGeneration_ = generation_;
    labelMoveType_ = moveType_;
    labelMoverType_ = moverType_;
}

bool HexPathManager::reachable(int32_t startNode, int32_t targetNode) const {
    const int32_t region = labels_[static_cast<size_t>(targetNode)];
    if (region == kBlockedRegion) return false;
    // The start itself is never entered, so only its open neighbours lead anywhere (when it is open
    // they all share its region anyway).
    const int32_t* const deltas = neighborDelta_[start_.Y & 1];
    for (int32_t k = 0; k < 6; ++k)
        if (labels_[static_cast<size_t>(startNode + deltas[k])] == region) return true;
    return false;
}

void HexPathManager::search(int32_t startNode, int32_t targetNode) {
    if (++stamp_ >= (uint32_t{1} << 30)) {
        // Once in a billion searches the marks would wrap; forget every old one but the blocks.
        for (Node& node : nodes_)
            if (node.mark != kBlockedMark) node.mark = 0;
        stamp_ = 1;
    }
    ++searches_;
    const uint32_t base = stamp_ * 4;
    Node* const nodes = nodes_.data();
    // A blocked start is left like any other start (it is never entered) and blocks again after.
    const bool startBlocked = nodes[startNode].mark == kBlockedMark;
    const int32_t targetI = target_.X;
    const int32_t targetJ = target_.Y;

    int32_t* const parents = parent_.data();
    int32_t* const hCosts = hCost_.data();
    const int32_t* const cellI = cellI_.data();
    const int32_t* const cellJ = cellJ_.data();
    const int32_t* const positions = heapPosition_.data();
    nodes[startNode] = Node{base, 0};
    parents[startNode] = -1;
    hCosts[startNode] = 0;
    lastItem_ = 1;
    place(1, HeapEntry{0, startNode});
    int32_t count = 1;  // count_ lives in a register during the search

    for (;;) {
        // Take the top; the last entry moves up and sinks.
        const int32_t parentNode = heap_[1].node;
        const int32_t pi = cellI[parentNode];
        const int32_t pj = cellJ[parentNode];
        nodes[parentNode].mark = base + kClosed;
        --count;
        if (count > 0) sink(1, heap_[static_cast<size_t>(count + 1)], count);

        const int32_t parity = pj & 1;
        const int32_t* const columnOffsets = HexagonMap::NEIGHBORS_DJ[parity];
        const int32_t* const deltas = neighborDelta_[parity];
        const int32_t g = nodes[parentNode].g + kStepCost;
        for (int32_t k = 0; k < 6; ++k) {
            const int32_t n = parentNode + deltas[k];
            Node& node = nodes[n];
            const uint32_t state = node.mark - base;
            if (state == kClosed || node.mark == kBlockedMark) continue;
            if (state == kOpen) {
                // A cheaper way to a cell already on the open list re-opens it.
                if (g < node.g) {
                    parents[n] = parentNode;
                    node.g = g;
                    rise(positions[n], HeapEntry{hCosts[n] + g, n}, false);
                }
                continue;
            }
            const int32_t ni = pi + columnOffsets[k];
            const int32_t nj = pj + HexagonMap::NEIGHBORS_DI[k];
            ++lastItem_;
            node = Node{base + kOpen, g};
            parents[n] = parentNode;
            const int32_t h = kStepCost * StepDistance(ni, nj, targetI, targetJ);
            hCosts[n] = h;
            rise(count + 1, HeapEntry{g + h, n}, true);
            ++count;
        }

        // The search ends as soon as the target is on the open list.
        if (nodes[targetNode].mark == base + kOpen) break;
        if (count == 0) {
            count_ = 0;
            if (startBlocked) nodes[startNode].mark = kBlockedMark;
            return;
        }
    }
    count_ = count;

    for (int32_t n = targetNode;; n = parents[n]) {
        steps_.emplace_back(cellI[n], cellJ[n]);
        if (n == startNode) break;
    }
    if (startBlocked) nodes[startNode].mark = kBlockedMark;
    calculated_ = true;
    calculatedGeneration_ = generation_;
}

// The entry at a position sinks below a child whose F is lower or equal; of two children the second
// is taken when its F is lower than or equal to that of the one chosen so far. So on equal costs an
// entry sinks, and between equal children the second one rises.
void HexPathManager::sink(int32_t u, const HeapEntry moving, const int32_t count) {
    HeapEntry* const heap = heap_.data();
    const int32_t f = moving.f;
    // Both children present: the choice is written as selects, since on equal costs it is a coin
    // toss for the branch predictor.
    for (int32_t child = 2 * u; child + 1 <= count; child = 2 * u) {
        const int32_t firstF = heap[child].f;
        const int32_t secondF = heap[child + 1].f;
        const bool first = f >= firstF;
        const int32_t chosenF = first ? firstF : f;
        const int32_t v = chosenF >= secondF ? child + 1 : (first ? child : u);
        if (v == u) {
            place(u, moving);
            return;
        }
        place(u, heap[v]);
        u = v;
    }
    if (2 * u <= count && f >= heap[2 * u].f) {
        place(u, heap[2 * u]);
        u = 2 * u;
    }
    place(u, moving);
}

// A new entry rises past every parent whose F is higher than or equal to its own (onEqual); an
// entry whose cost fell rises only past strictly higher ones.
void HexPathManager::rise(int32_t m, const HeapEntry moving, bool onEqual) {
    HeapEntry* const heap = heap_.data();
    int32_t* const positions = heapPosition_.data();
    // No cost on the heap is below the top's, so an entry that may rise past the top rises past
    // every parent on the way: the usual case on open ground, where a step towards the target keeps
    // the cost of the cell it was taken from. Its parents then simply move down one level each.
    if (m != 1 && (onEqual ? moving.f <= heap[1].f : moving.f < heap[1].f)) {
        for (; m != 1; m /= 2) {
            const HeapEntry parent = heap[m / 2];
            heap[m] = parent;
            positions[parent.node] = m;
        }
        heap[1] = moving;
        positions[moving.node] = 1;
        return;
    }
    while (m != 1) {
        const HeapEntry parent = heap[m / 2];
        if (onEqual ? moving.f > parent.f : moving.f >= parent.f) break;
        heap[m] = parent;
        positions[parent.node] = m;
        m /= 2;
    }
    heap[m] = moving;
    positions[moving.node] = m;
}
