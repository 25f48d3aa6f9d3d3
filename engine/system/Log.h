#pragma once
// The engine's log: every message of the process goes through here. Thread-safe:
// the network and chat threads log too. Sinks let tests and the debug console
// observe what was written.
#include <functional>
#include <string>
#include <string_view>

namespace engine::log {

enum class Level { Info, Warning, Error };

using Sink = std::function<void(Level, std::string_view)>;

void Write(Level level, std::string_view text);
inline void Info(std::string_view text) { Write(Level::Info, text); }
inline void Warning(std::string_view text) { Write(Level::Warning, text); }
inline void Error(std::string_view text) { Write(Level::Error, text); }

// Adds a sink that sees every later message; returns its id for RemoveSink.
// Sinks run on the thread that logs, under the log's lock: keep them short and
// never log from inside one.
int AddSink(Sink sink);
void RemoveSink(int id);

// Whether messages also go to standard error (on by default; tests may turn it off).
void SetEchoToStderr(bool on);

const char* LevelName(Level level);

}  // namespace engine::log
