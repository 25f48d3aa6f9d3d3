// The worker-to-main hand-over: order and completeness under contention, the bounded try while
// the main thread holds the lock, and the bound on pending records.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "core/HandOver.h"

namespace {

using namespace std::chrono_literals;

TEST(HandOver, EveryRecordArrivesOnceAndInOrderWhileBothSidesRace) {
    HandOver<int> handOver(4, 4);
    std::mutex workerLock;  // the owner's lock around the pending side
    constexpr int count = 20000;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 1; i <= count; ++i) {
            std::lock_guard lock(workerLock);
            // The result of the move may be ignored: a record whose move times out stays pending
            // and goes along with a later one.
            handOver.Put(i);
            handOver.TryMove(100ms);
        }
        // Moves may have timed out in the loop above, so this retries until nothing is pending.
        // Only then may done be set, or the main side could stop early.
        for (;;) {
            std::lock_guard lock(workerLock);
            if (handOver.TryMove(100ms) == HandOver<int>::MoveResult::NothingPending) break;
        }
        done = true;
    });

    std::vector<int> seen;
    bool viaQueue = true;
    // done must be read before the count. Once it is true nothing more arrives, so a count of 0 is
    // final; in the opposite order a last batch could slip in between the two reads.
    while (!done.load() || handOver.MainCount() > 0) {
        // Both ways of draining: in place under the lock, and taken out of it.
        if (viaQueue) {
            handOver.WithMainQueue([&](FifoQueue<int>& queue) {
                while (!queue.IsEmpty()) seen.push_back(queue.Pop());
            });
        } else {
            for (int v : handOver.TakeAll()) seen.push_back(v);
        }
        viaQueue = !viaQueue;
    }
    worker.join();

    // Size and values together rule out loss, duplicates and reordering; the size also keeps the
    // loop in range.
    ASSERT_EQ(seen.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) ASSERT_EQ(seen[static_cast<size_t>(i)], i + 1) << "at " << i;
}

TEST(HandOver, WorkerGivesUpWhileMainHoldsTheLockAndKeepsItsRecords) {
    HandOver<int> handOver;
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::thread mainSide([&] {
        handOver.WithMainQueue([&](FifoQueue<int>&) {
            // Set inside the callback, so the lock is already held when the wait below ends.
            holding = true;
            while (!release.load()) std::this_thread::sleep_for(1ms);
        });
    });
    while (!holding.load()) std::this_thread::sleep_for(1ms);

    handOver.Put(7);
    handOver.Put(8);
    // An early return here would destroy a thread that is still joinable and end the process, so
    // these checks must let the test go on.
    EXPECT_EQ(handOver.TryMove(20ms), HandOver<int>::MoveResult::TimedOut);
    EXPECT_EQ(handOver.PendingCount(), 2u);

    release = true;
    // After the join the lock is certainly free, and the retry moves both records in order.
    mainSide.join();
    EXPECT_EQ(handOver.TryMove(20ms), HandOver<int>::MoveResult::Moved);
    EXPECT_EQ(handOver.PendingCount(), 0u);
    EXPECT_EQ(handOver.TakeAll(), (std::vector<int>{7, 8}));
    EXPECT_EQ(handOver.TryMove(20ms), HandOver<int>::MoveResult::NothingPending);
}

TEST(HandOver, BoundedPendingQueueDropsTheOldestAndCountsThem) {
    // The third argument bounds the pending side: five puts drop 1 and 2 and keep 3, 4, 5.
    HandOver<int> handOver(4, 4, 3);
    for (int i = 1; i <= 5; ++i) handOver.Put(i);
    EXPECT_EQ(handOver.PendingCount(), 3u);
    EXPECT_EQ(handOver.DroppedCount(), 2u);
    handOver.TryMove(10ms);
    EXPECT_EQ(handOver.TakeAll(), (std::vector<int>{3, 4, 5}));

    handOver.Put(9);
    handOver.ClearPending();
    EXPECT_EQ(handOver.TryMove(10ms), HandOver<int>::MoveResult::NothingPending);
}

}  // namespace
