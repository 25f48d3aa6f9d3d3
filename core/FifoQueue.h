#pragma once
// FifoQueue<T>: the ring buffer behind the network hand-over, the battle replay queues and the
// chat histories.
//
// Storage is one array whose length is the capacity. startIndex is the front (the oldest element),
// endIndex the slot the next push goes into. One slot always stays free, so startIndex == endIndex
// means empty and a queue of capacity N holds at most N - 1 elements. When a push fills the ring,
// the queue either doubles its array (autoresize) or drops its oldest element (PushFront drops the
// back one instead).
//
// Reads of a missing element (empty queue, position past the back, negative position) return T{}.
// Slots that leave the queue (popped, cleared, removed, dropped on overflow) are reset to T{} at
// once, so a queue never keeps a message record alive after handing it out.
//
// Not thread-safe: a queue shared between threads needs the owner's lock around every call.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/TextOf.h"


template <typename T>
class FifoQueue {
public:
    // Capacity of a queue constructed without one.
    static inline int defaultCapacity = 16;

    // Whether a push that fills the ring doubles the capacity instead of dropping an element.
    bool autoresize = false;

    FifoQueue() { SetCapacity(defaultCapacity); }
    // A capacity of 0 or less gives defaultCapacity.
    explicit FifoQueue(int capacity) { SetCapacity(capacity); }

    void Push(T val) {
        queue_[static_cast<size_t>(endIndex_)] = std::move(val);
        ++endIndex_;
        const int cap = Capacity();
        if (autoresize && cap == Size() + 1) {
            SetCapacity(cap * 2);
            return;
        }
        if (endIndex_ == cap) endIndex_ = 0;
        if (endIndex_ == startIndex_) {
            // Overflow: the oldest element gives up its slot, which is now the free one.
            release(startIndex_);
            startIndex_ = next(startIndex_);
        }
    }

    void PushFront(T val) {
        startIndex_ = prev(startIndex_);
        queue_[static_cast<size_t>(startIndex_)] = std::move(val);
        if (autoresize && Capacity() == Size() + 1) {
            SetCapacity(Capacity() * 2);
            return;
        }
        if (startIndex_ == endIndex_) {
            // Overflow: the back element is lost.
            endIndex_ = prev(endIndex_);
            release(endIndex_);
        }
    }

    T Pop() {
        if (IsEmpty()) return T{};
        T out = take(startIndex_);
        startIndex_ = next(startIndex_);
        return out;
    }

    T PopBack() {
        if (IsEmpty()) return T{};
        endIndex_ = prev(endIndex_);
        return take(endIndex_);
    }

    T Front() const { return IsEmpty() ? T{} : queue_[static_cast<size_t>(startIndex_)]; }
    T Back() const { return IsEmpty() ? T{} : queue_[static_cast<size_t>(prev(endIndex_))]; }

    // The element at a position counted from the front (0 = front).
    T Get(int index) const {
        if (index < 0 || index >= Size()) return T{};
        return queue_[static_cast<size_t>(slotOf(index))];
    }

    // The elements from position `from` on, front to back; count <= 0 means all up to the back,
    // otherwise at most count of them.
    std::vector<T> ToArray(int from = 0, int count = 0) const {
        const int n = selectionSize(from, count);
        std::vector<T> out;
        out.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) out.push_back(Get(from + i));
        return out;
    }

    // The same selection as ToArray, front to back or back to front.
    std::vector<T> ToList(bool forwardOrder = true, int from = 0, int count = 0) const {
        std::vector<T> out = ToArray(from, count);
        if (!forwardOrder) std::reverse(out.begin(), out.end());
        return out;
    }

    bool IsEmpty() const { return startIndex_ == endIndex_; }

    // The position of the first element (from the front) for which pred holds, else -1.
    template <typename Pred>
    int FindIndex(Pred&& pred) const {
        const int n = Size();
        for (int i = 0; i < n; ++i) {
            if (pred(queue_[static_cast<size_t>(slotOf(i))])) return i;
        }
        return -1;
    }

    void Clear() {
        const int size = Size();
        for (int i = 0; i < size; ++i) release(slotOf(i));
        startIndex_ = 0;
        endIndex_ = 0;
    }

    // Removes count elements starting at position from; count <= 0, or a range that reaches the
    // back, removes everything from that position on.
    void Remove(int from, int count) {
        const int size = Size();
        if (from < 0) from = 0;
        if (from >= size) return;
        if (count > 0 && count < size - from) {
            std::vector<T> tail = ToArray(from + count, 0);
            cutTo(from);
            for (T& item : tail) Push(std::move(item));
        } else {
            cutTo(from);
        }
    }

    int Capacity() const { return static_cast<int>(queue_.size()); }

    // Re-lays the queue out, front first, into a new array of length v. A v that could not keep
    // every element and the spare slot changes nothing; v <= 0 changes nothing on a queue that has
    // storage and gives defaultCapacity to one that has none.
    void SetCapacity(int v) {
        const bool hasStorage = !queue_.empty();
        if (v <= 0) {
            if (hasStorage) return;
            v = defaultCapacity > 0 ? defaultCapacity : 16;
        }
        if (!hasStorage) {
            queue_.assign(static_cast<size_t>(v), T{});
            startIndex_ = 0;
            endIndex_ = 0;
            return;
        }
        const int size = Size();
        if (v <= size) return;
        std::vector<T> fresh(static_cast<size_t>(v));
        for (int i = 0; i < size; ++i) fresh[static_cast<size_t>(i)] = std::move(queue_[static_cast<size_t>(slotOf(i))]);
        queue_ = std::move(fresh);
        startIndex_ = 0;
        endIndex_ = size;
    }

    int Size() const {
        return endIndex_ >= startIndex_ ? endIndex_ - startIndex_ : endIndex_ + Capacity() - startIndex_;
    }

    std::string FullDebugTrace() const {
        std::string out = "FifoQueue Capacity=" + std::to_string(Capacity()) +
                          " queue.Length=" + std::to_string(queue_.size()) + " Size=" + std::to_string(Size()) +
                          " startIndex=" + std::to_string(startIndex_) + " endIndex=" + std::to_string(endIndex_) +
                          " (";
        const int size = Size();
        for (int i = 0; i < size; ++i) {
            out += text_of::Of(queue_[static_cast<size_t>(slotOf(i))]);
            out += ';';
        }
        out += ')';
        return out;
    }

    // Kept for callers that trace queues in diagnostic builds; writes nothing.
    void PrintFullDebugTrace(std::string_view /*src*/) const {}

    // Index of the front slot and of the slot the next push goes into (for diagnostics and tests).
    int StartIndex() const { return startIndex_; }
    int EndIndex() const { return endIndex_; }

private:
    int next(int i) const { return i + 1 == Capacity() ? 0 : i + 1; }
    int prev(int i) const { return i == 0 ? Capacity() - 1 : i - 1; }
    int slotOf(int position) const {
        const int slot = startIndex_ + position;
        return slot >= Capacity() ? slot - Capacity() : slot;
    }
    int selectionSize(int& from, int count) const {
        if (from < 0) from = 0;
        int n = Size() - from;
        if (count > 0 && count < n) n = count;
        return n > 0 ? n : 0;
    }
    void release(int slot) { queue_[static_cast<size_t>(slot)] = T{}; }
    T take(int slot) { return std::exchange(queue_[static_cast<size_t>(slot)], T{}); }
    // Keeps the first `keep` elements and releases the slots of the rest.
    void cutTo(int keep) {
        const int newEnd = slotOf(keep);
        for (int slot = newEnd; slot != endIndex_; slot = next(slot)) release(slot);
        endIndex_ = newEnd;
    }

    std::vector<T> queue_;
    int startIndex_ = 0;
    int endIndex_ = 0;
};
