#pragma once
// HandOver<T>: the two queues and the lock through which a worker thread (the game-server
// service thread, the chat link's thread) passes records to the main thread.
//
// The worker pushes into its own pending queue under a lock of its own (the owner's, which
// HandOver does not know), then moves everything pending into the main queue whenever it gets
// the hand-over lock within a bounded wait. The main thread holds the hand-over lock while it
// reads the main queue; when the worker cannot get the lock in time, its records stay pending
// and it simply tries again on its next pass. The bound breaks the cycle of a main thread that
// waits for the worker's lock (to send) while the worker waits for the hand-over lock.
//
// Threads: Put, ClearPending, PendingCount and TryMove are the worker's and need the worker's
// own lock around them when anything else touches the pending queue. Everything else may be
// called from any thread.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "core/FifoQueue.h"

template <typename T>
class HandOver {
public:
    enum class MoveResult { NothingPending, Moved, TimedOut };

    // maxPending bounds the pending queue: past it, the oldest pending record is dropped and
    // counted (0 means unbounded). The main queue grows as needed.
    explicit HandOver(int pendingCapacity = 128, int mainCapacity = 32, size_t maxPending = 0)
        : pending(pendingCapacity), ready(mainCapacity), maxPending(maxPending) {
        pending.autoresize = true;
        ready.autoresize = true;
    }

    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;

    // ---- worker side ----

    void Put(T record) {
        if (maxPending > 0 && static_cast<size_t>(pending.Size()) >= maxPending) {
            pending.Pop();
            ++dropped;
        }
        pending.Push(std::move(record));
    }

    void ClearPending() { pending.Clear(); }
    size_t PendingCount() const { return static_cast<size_t>(pending.Size()); }
    // Records dropped because the pending queue was full.
    size_t DroppedCount() const { return dropped; }

    // Moves every pending record into the main queue if the hand-over lock is obtained within
    // the limit.
    MoveResult TryMove(std::chrono::milliseconds limit) {
        if (pending.IsEmpty()) return MoveResult::NothingPending;
        std::unique_lock handOver(lock, std::defer_lock);
        // Against the system clock on purpose: this form waits in pthread_mutex_timedlock,
        // which ThreadSanitizer understands; the steady-clock form does not.
        if (!handOver.try_lock_until(std::chrono::system_clock::now() + limit)) return MoveResult::TimedOut;
        while (!pending.IsEmpty()) ready.Push(pending.Pop());
        return MoveResult::Moved;
    }

    // ---- main side ----

    // Runs f(FifoQueue<T>&) on the main queue while holding the hand-over lock: for a drain that
    // may stop part way and leave the rest queued for the next frame.
    template <typename F>
    decltype(auto) WithMainQueue(F&& f) {
        std::lock_guard guard(lock);
        return f(ready);
    }

    // Takes every record of the main queue, so that they can be handled outside the lock.
    std::vector<T> TakeAll() {
        std::vector<T> out;
        std::lock_guard guard(lock);
        out.reserve(static_cast<size_t>(ready.Size()));
        while (!ready.IsEmpty()) out.push_back(ready.Pop());
        return out;
    }

    size_t MainCount() {
        std::lock_guard guard(lock);
        return static_cast<size_t>(ready.Size());
    }

    void ClearMain() {
        std::lock_guard guard(lock);
        ready.Clear();
    }

private:
    FifoQueue<T> pending;
    FifoQueue<T> ready;
    size_t maxPending;
    size_t dropped = 0;
    std::timed_mutex lock;
};
