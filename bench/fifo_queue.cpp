// Push/pop cost of the hand-over queue at its usual capacity, beside std::deque doing the same work.
#include <benchmark/benchmark.h>

#include <deque>
#include <memory>

#include "core/FifoQueue.h"

namespace {

constexpr int kCapacity = 128;

// Steady state: the queue holds about half its capacity; each iteration pushes and pops one.
void BM_FifoQueue_PushPop(benchmark::State& state) {
    FifoQueue<int> q(kCapacity);
    q.autoresize = state.range(0) != 0;
    for (int i = 0; i < kCapacity / 2; ++i) q.Push(i);
    int v = 0;
    for (auto _ : state) {
        q.Push(++v);
        benchmark::DoNotOptimize(q.Pop());
    }
}
BENCHMARK(BM_FifoQueue_PushPop)->Arg(0)->Arg(1)->ArgName("grow");

void BM_Deque_PushPop(benchmark::State& state) {
    std::deque<int> q;
    for (int i = 0; i < kCapacity / 2; ++i) q.push_back(i);
    int v = 0;
    for (auto _ : state) {
        q.push_back(++v);
        benchmark::DoNotOptimize(q.front());
        q.pop_front();
    }
}
BENCHMARK(BM_Deque_PushPop);

// Bursts: fill to capacity - 1 and drain, as the per-frame drain of the network queue does.
// Without growth the queue never allocates; with growth it doubles once, then runs at 256.
void BM_FifoQueue_FillDrain(benchmark::State& state) {
    FifoQueue<int> q(kCapacity);
    q.autoresize = state.range(0) != 0;
    for (auto _ : state) {
        for (int i = 0; i < kCapacity - 1; ++i) q.Push(i);
        while (!q.IsEmpty()) benchmark::DoNotOptimize(q.Pop());
    }
    state.SetItemsProcessed(state.iterations() * (kCapacity - 1));
}
BENCHMARK(BM_FifoQueue_FillDrain)->Arg(0)->Arg(1)->ArgName("grow");

void BM_Deque_FillDrain(benchmark::State& state) {
    std::deque<int> q;
    for (auto _ : state) {
        for (int i = 0; i < kCapacity - 1; ++i) q.push_back(i);
        while (!q.empty()) {
            benchmark::DoNotOptimize(q.front());
            q.pop_front();
        }
    }
    state.SetItemsProcessed(state.iterations() * (kCapacity - 1));
}
BENCHMARK(BM_Deque_FillDrain);

// Message records are shared pointers: the same bursts with reference counting and release.
void BM_FifoQueue_FillDrainShared(benchmark::State& state) {
    FifoQueue<std::shared_ptr<int>> q(kCapacity);
    q.autoresize = state.range(0) != 0;
    auto record = std::make_shared<int>(1);
    for (auto _ : state) {
        for (int i = 0; i < kCapacity - 1; ++i) q.Push(record);
        while (!q.IsEmpty()) benchmark::DoNotOptimize(q.Pop());
    }
    state.SetItemsProcessed(state.iterations() * (kCapacity - 1));
}
BENCHMARK(BM_FifoQueue_FillDrainShared)->Arg(0)->Arg(1)->ArgName("grow");

void BM_Deque_FillDrainShared(benchmark::State& state) {
    std::deque<std::shared_ptr<int>> q;
    auto record = std::make_shared<int>(1);
    for (auto _ : state) {
        for (int i = 0; i < kCapacity - 1; ++i) q.push_back(record);
        while (!q.empty()) {
            benchmark::DoNotOptimize(q.front());
            q.pop_front();
        }
    }
    state.SetItemsProcessed(state.iterations() * (kCapacity - 1));
}
BENCHMARK(BM_Deque_FillDrainShared);

}  // namespace
