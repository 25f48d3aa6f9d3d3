/*
 * Sends each message to stderr, if echo is on, and then to the registered sinks in the order they
 * were added, all under one mutex.
 */
#include "engine/system/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine::log {
namespace {

struct SinkEntry {
    int id;
    Sink sink;
};

std::mutex& Mutex() {
    static std::mutex m;
    return m;
}
std::vector<SinkEntry>& Sinks() {
    static std::vector<SinkEntry> sinks;
    return sinks;
}
std::atomic<bool> gEcho{true};
// Guarded by Mutex(). Ids are not reused after removal.
int gNextId = 1;

}  // namespace

const char* LevelName(Level level) {
    switch (level) {
        case Level::Info: return "info";
        case Level::Warning: return "warning";
        case Level::Error: return "error";
    }
    return "?";
}

void Write(Level level, std::string_view text) {
    std::lock_guard lock(Mutex());
    if (gEcho.load(std::memory_order_relaxed)) {
        // The length is passed explicitly because a string_view need not end in a null character.
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
    }
    // Sinks run with the mutex held, so a sink must not log or add or remove sinks.
    for (auto& entry : Sinks()) entry.sink(level, text);
}

int AddSink(Sink sink) {
    std::lock_guard lock(Mutex());
    int id = gNextId++;
    Sinks().push_back({id, std::move(sink)});
    return id;
}

void RemoveSink(int id) {
    std::lock_guard lock(Mutex());
    std::erase_if(Sinks(), [id](const SinkEntry& e) { return e.id == id; });
}

void SetEchoToStderr(bool on) { gEcho.store(on, std::memory_order_relaxed); }

}  // namespace engine::log
