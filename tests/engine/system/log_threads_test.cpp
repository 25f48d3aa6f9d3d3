/*
 * Checks that log sinks receive messages from several threads without loss, and that a removed
 * sink is no longer called while others still are.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/testing/LogCapture.h"

namespace {

TEST(EngineLog, SinksSeeEveryMessageFromConcurrentThreads) {
    engine::log::SetEchoToStderr(false);
    engine::testing::LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) engine::log::Warning("thread " + std::to_string(t));
        });
    }
    // All writers must be finished before counting: 4 threads times 200 messages gives 800.
    for (auto& th : threads) th.join();
    EXPECT_EQ(capture.Count(engine::log::Level::Warning), 800u);
    EXPECT_TRUE(capture.Contains(engine::log::Level::Warning, "thread 3"));
}

TEST(EngineLog, RemovedSinkSeesNothingMore) {
    engine::log::SetEchoToStderr(false);
    auto capture = std::make_unique<engine::testing::LogCapture>();
    engine::log::Error("first");
    int seen = 0;
    int id = engine::log::AddSink([&](engine::log::Level, std::string_view) { ++seen; });
    engine::log::RemoveSink(id);
    engine::log::Error("second");
    EXPECT_EQ(seen, 0);
    // The capture got both messages, so the zero above comes from the removal and not from a
    // silent log.
    EXPECT_EQ(capture->Count(engine::log::Level::Error), 2u);
}

}  // namespace
