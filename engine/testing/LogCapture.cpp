/*
 * Registers a sink with the engine log on construction and removes it on destruction, storing each
 * message that arrives in between. The sink and the queries lock the same mutex, so a message
 * logged on another thread cannot change the list in the middle of a read.
 */
#include "engine/testing/LogCapture.h"

#include <algorithm>

namespace engine::testing {

LogCapture::LogCapture() {
    sink_ = log::AddSink([this](log::Level level, std::string_view text) {
        std::lock_guard lock(mutex_);
        // The view is copied into a string because the entry outlives this call.
        entries_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() { log::RemoveSink(sink_); }

std::vector<LogCapture::Entry> LogCapture::Entries() const {
    std::lock_guard lock(mutex_);
    // Returned by copy, so the caller can walk it after the lock is released.
    return entries_;
}

bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.text.find(fragment) != std::string::npos; });
}

bool LogCapture::Contains(log::Level level, std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.level == level && e.text.find(fragment) != std::string::npos;
    });
}

size_t LogCapture::Count(log::Level level) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.level == level; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

}  // namespace engine::testing
