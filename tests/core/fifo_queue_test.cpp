/*
 * Exercises a ring-buffer queue through its public calls, mostly from a table. Each row runs its
 * operations on a fresh queue, then compares the values read, the remaining contents and the
 * capacity, and finishes with a shared check of the ring's invariants. Many rows first move the
 * start index, because the wrap around the array end is where index arithmetic differs from a
 * plain list. Separate tests cover the debug text and the release of elements that leave the
 * queue.
 */
#include "core/FifoQueue.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Queue = FifoQueue<int>;
using Ints = std::vector<int>;

void PushAll(Queue& q, const Ints& values) {
    for (int v : values) q.Push(v);
}

// Moves the front of an empty queue to `slot`, so that later pushes wrap around the array end.
void ShiftStartTo(Queue& q, int slot) {
    // Each push and pop pair moves both indices on by one and leaves the queue empty. The slot
    // must be below the capacity, or the start wraps past it.
    for (int i = 0; i < slot; ++i) {
        q.Push(-1);
        q.Pop();
    }
}

// Checks the ring's invariants and that Get, ToArray and Size agree on the contents.
void ExpectConsistent(const Queue& q) {
    // A failed ASSERT leaves just this helper, and the calling test goes on.
    ASSERT_GT(q.Capacity(), 0);
    EXPECT_GE(q.StartIndex(), 0);
    EXPECT_LT(q.StartIndex(), q.Capacity());
    EXPECT_GE(q.EndIndex(), 0);
    EXPECT_LT(q.EndIndex(), q.Capacity());
    // One slot stays free, so a capacity of 4 holds 3 elements. Without that gap a full queue
    // would have equal start and end indices, just like an empty one.
    EXPECT_LT(q.Size(), q.Capacity());
    EXPECT_EQ(q.IsEmpty(), q.Size() == 0);
    // A count of 0 selects everything from the position to the back.
    const Ints all = q.ToArray(0, 0);
    // The sizes must match before the loop, which indexes the copy by the queue's size.
    ASSERT_EQ(static_cast<int>(all.size()), q.Size());
    for (int i = 0; i < q.Size(); ++i) EXPECT_EQ(q.Get(i), all[static_cast<size_t>(i)]) << "position " << i;
    if (!all.empty()) {
        EXPECT_EQ(q.Front(), all.front());
        EXPECT_EQ(q.Back(), all.back());
    }
}

struct Case {
    const char* name;
    int capacity;
    // Copied to autoresize: when false, a full queue drops an element from the opposite end; when
    // true, it doubles its array instead.
    bool grow;
    // Runs the operations and returns what they read (pops, gets, selections), in order.
    std::function<Ints(Queue&)> run;
    Ints reads;
    // What is left afterwards, from front to back, wherever the elements lie in the array.
    Ints contents;
    int finalCapacity;
};

TEST(FifoQueue, OperationsFromTheTable) {
    // With capacity 4 and no growth, the fourth push drops 1 and the fifth drops 2, leaving 3, 4,
    // 5. A growing queue doubles as soon as a push uses up its last usable place: the third push
    // into capacity 4 makes it 8, and the first push into capacity 2 makes it 4. In the wrapped
    // Remove row the five values lie in slots 6, 7, 0, 1, 2, so the cut takes slots 7 and 0, one
    // on each side of the array end.
    const std::vector<Case> cases = {
        {"overflow keeps the newest capacity-1", 4, false,
         [](Queue& q) { PushAll(q, {1, 2, 3, 4, 5}); return Ints{q.Front()}; }, {3}, {3, 4, 5}, 4},
        {"growth doubles and keeps everything", 4, true,
         [](Queue& q) { PushAll(q, {1, 2, 3, 4, 5}); return Ints{}; }, {}, {1, 2, 3, 4, 5}, 8},
        {"capacity 2 grows at the first push", 2, true,
         [](Queue& q) { q.Push(1); Ints r{q.Capacity()}; q.Push(2); return r; }, {4}, {1, 2}, 4},
        {"overflow across the array end", 4, false,
         [](Queue& q) { ShiftStartTo(q, 3); PushAll(q, {1, 2, 3, 4, 5, 6}); return Ints{}; }, {}, {4, 5, 6}, 4},
        {"growth across the array end keeps the order", 4, true,
         [](Queue& q) { ShiftStartTo(q, 3); PushAll(q, {1, 2, 3}); return Ints{q.StartIndex()}; }, {0}, {1, 2, 3}, 8},
        {"PushFront on a full queue drops the back", 4, false,
         [](Queue& q) { PushAll(q, {1, 2, 3}); q.PushFront(0); return Ints{}; }, {}, {0, 1, 2}, 4},
        {"PushFront from slot 0 wraps to the last slot", 4, false,
         [](Queue& q) { PushAll(q, {1, 2}); q.PushFront(0); return Ints{q.StartIndex()}; }, {3}, {0, 1, 2}, 4},
        {"PushFront that fills a growing queue doubles it", 4, true,
         [](Queue& q) { PushAll(q, {1, 2}); q.PushFront(0); return Ints{}; }, {}, {0, 1, 2}, 8},
        {"Pop and PopBack take both ends", 8, false,
         [](Queue& q) { PushAll(q, {1, 2, 3, 4}); return Ints{q.Pop(), q.PopBack(), q.Pop()}; }, {1, 4, 2}, {3}, 8},
        {"PopBack and Back when endIndex is 0", 4, false,
         [](Queue& q) { ShiftStartTo(q, 2); PushAll(q, {1, 2}); return Ints{q.EndIndex(), q.Back(), q.PopBack()}; },
         {0, 2, 2}, {1}, 4},
        {"reads of an empty queue give the default and move nothing", 4, false,
         [](Queue& q) {
             // Starting from slot 2 tells indices that stayed put from indices that were reset to
             // 0.
             ShiftStartTo(q, 2);
             // A braced list is evaluated from left to right, so both pops have run before the
             // later reads and before the indices are recorded.
             Ints r{q.Pop(), q.PopBack(), q.Front(), q.Back(), q.Get(0)};
             r.push_back(q.StartIndex());
             r.push_back(q.EndIndex());
             return r;
         },
         {0, 0, 0, 0, 0, 2, 2}, {}, 4},
        {"Get past the back or before the front gives the default", 8, false,
         [](Queue& q) { PushAll(q, {1, 2}); return Ints{q.Get(1), q.Get(2), q.Get(-1)}; }, {2, 0, 0}, {1, 2}, 8},
        {"Remove from the middle", 8, false,
         [](Queue& q) { PushAll(q, {1, 2, 3, 4, 5}); q.Remove(1, 2); return Ints{}; }, {}, {1, 4, 5}, 8},
        {"Remove from the middle across the array end", 8, false,
         [](Queue& q) { ShiftStartTo(q, 6); PushAll(q, {1, 2, 3, 4, 5}); q.Remove(1, 2); return Ints{}; }, {},
         {1, 4, 5}, 8},
        {"Remove with count 0 cuts everything from the position", 8, false,
         [](Queue& q) { PushAll(q, {1, 2, 3, 4, 5}); q.Remove(1, 0); return Ints{}; }, {}, {1}, 8},
        {"Remove reaching the back cuts the tail", 8, false,
         [](Queue& q) { PushAll(q, {1, 2, 3, 4, 5}); q.Remove(3, 10); return Ints{}; }, {}, {1, 2, 3}, 8},
        {"Remove past the back changes nothing", 8, false,
         [](Queue& q) { PushAll(q, {1, 2}); q.Remove(5, 1); return Ints{}; }, {}, {1, 2}, 8},
        {"ToList backwards", 8, false,
         [](Queue& q) { PushAll(q, {1, 2, 3}); return q.ToList(false, 0, 0); }, {3, 2, 1}, {1, 2, 3}, 8},
        {"ToList backwards of a selection", 8, false,
         [](Queue& q) { PushAll(q, {1, 2, 3, 4}); return q.ToList(false, 1, 2); }, {3, 2}, {1, 2, 3, 4}, 8},
        {"ToArray with a count", 8, false,
         [](Queue& q) { PushAll(q, {1, 2, 3}); return q.ToArray(1, 1); }, {2}, {1, 2, 3}, 8},
        {"ToArray from past the back is empty", 8, false,
         [](Queue& q) { PushAll(q, {1, 2, 3}); return q.ToArray(4, 0); }, {}, {1, 2, 3}, 8},
        {"Capacity not above Size changes nothing", 4, false,
         [](Queue& q) {
             ShiftStartTo(q, 2);
             PushAll(q, {1, 2, 3});
             // 3 equals the size and would leave no free slot, so it is refused like 0 and -5. The
             // start index staying at 2 shows that the elements were not laid out again either.
             q.SetCapacity(3);
             q.SetCapacity(0);
             q.SetCapacity(-5);
             return Ints{q.StartIndex()};
         },
         {2}, {1, 2, 3}, 4},
        {"Capacity write re-lays out from slot 0", 4, false,
         [](Queue& q) {
             // The values occupy slots 2, 3 and 0 before the write. Afterwards they occupy 0 to 2,
             // so the end index is 3.
             ShiftStartTo(q, 2);
             PushAll(q, {1, 2, 3});
             q.SetCapacity(10);
             return Ints{q.StartIndex(), q.EndIndex()};
         },
         {0, 3}, {1, 2, 3}, 10},
        {"Clear empties from slot 0", 8, false,
         [](Queue& q) { PushAll(q, {1, 2, 3}); q.Clear(); q.Push(9); return Ints{q.StartIndex(), q.EndIndex()}; },
         {0, 1}, {9}, 8},
        {"a capacity of 0 means the default", 0, false, [](Queue&) { return Ints{}; }, {}, {}, 16},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Queue q(c.capacity);
        // Must be set before the operations run, since it decides what a full queue does.
        q.autoresize = c.grow;
        // This call does the work; the checks below look at the state it leaves.
        EXPECT_EQ(c.run(q), c.reads);
        EXPECT_EQ(q.ToArray(0, 0), c.contents);
        EXPECT_EQ(q.Capacity(), c.finalCapacity);
        ExpectConsistent(q);
    }
}

TEST(FifoQueue, DefaultConstructionAndDebugTrace) {
    Queue empty;
    EXPECT_EQ(empty.Capacity(), 16);
    EXPECT_EQ(empty.FullDebugTrace(), "FifoQueue Capacity=16 queue.Length=16 Size=0 startIndex=0 endIndex=0 ()");

    Queue q(4);
    // 7 goes into slot 3 and 8 into slot 0, so the trace has to follow queue order rather than
    // array order.
    ShiftStartTo(q, 3);
    PushAll(q, {7, 8});
    EXPECT_EQ(q.FullDebugTrace(), "FifoQueue Capacity=4 queue.Length=4 Size=2 startIndex=3 endIndex=1 (7;8;)");

    FifoQueue<std::shared_ptr<std::string>> refs(4);
    refs.Push(std::make_shared<std::string>("a"));
    // A null pointer prints as empty text but keeps its separator, hence "a;;".
    refs.Push(nullptr);
    EXPECT_EQ(refs.FullDebugTrace(), "FifoQueue Capacity=4 queue.Length=4 Size=2 startIndex=0 endIndex=2 (a;;)");
}

// A queue must not keep a message alive once it has left the queue, whichever way it left.
TEST(FifoQueue, ElementsThatLeaveTheQueueAreReleased) {
    using Ref = std::shared_ptr<int>;
    struct Way {
        const char* name;
        std::function<void(FifoQueue<Ref>&)> drop;
    };
    // Each way has to remove the first element pushed. Capacity 4 holds 3, so the message and two
    // nulls fill the queue and the third null forces the message out: from the front with Push,
    // from the back with PushFront.
    const std::vector<Way> ways = {
        {"Pop", [](FifoQueue<Ref>& q) { (void)q.Pop(); }},
        {"PopBack", [](FifoQueue<Ref>& q) { while (q.Size() > 0) (void)q.PopBack(); }},
        {"Clear", [](FifoQueue<Ref>& q) { q.Clear(); }},
        {"Remove", [](FifoQueue<Ref>& q) { q.Remove(0, 1); }},
        {"overflow", [](FifoQueue<Ref>& q) { q.Push(nullptr); q.Push(nullptr); q.Push(nullptr); }},
        {"PushFront overflow", [](FifoQueue<Ref>& q) { q.PushFront(nullptr); q.PushFront(nullptr); q.PushFront(nullptr); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        FifoQueue<Ref> q(4);
        Ref message = std::make_shared<int>(1);
        std::weak_ptr<int> watch = message;
        // The move leaves the queue as sole owner. With a copy, the local pointer would keep the
        // message alive and the check below would fail for every way.
        q.Push(std::move(message));
        way.drop(q);
        // Moving an index is not enough to pass: the slot has to give up its reference as well.
        EXPECT_TRUE(watch.expired());
    }

    // Popping hands the one reference over to the caller.
    FifoQueue<Ref> q(4);
    q.Push(std::make_shared<int>(5));
    Ref taken = q.Pop();
    EXPECT_EQ(taken.use_count(), 1);
}

}  // namespace
