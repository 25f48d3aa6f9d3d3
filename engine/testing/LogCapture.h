#pragma once
// Collects what the engine log receives while it lives, for assertions in tests.
#include <mutex>
#include <string>
#include <vector>

#include "engine/system/Log.h"

namespace engine::testing {

class LogCapture {
public:
    struct Entry {
        log::Level level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> Entries() const;
    // True when some message of the level contains the fragment.
    bool Contains(std::string_view fragment) const;
    bool Contains(log::Level level, std::string_view fragment) const;
    size_t Count(log::Level level) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    int sink_ = 0;
};

}  // namespace engine::testing
