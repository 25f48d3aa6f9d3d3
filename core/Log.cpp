/*
 * Hands finished messages to the engine log and sets up the debug console. The header's templates
 * do the priority check and the formatting before they call the write methods here. Messages do
 * not pass through the console in this code, so InitLogger can report its own failures.
 */
#include "core/Log.h"


#include "core/DebugConsole.h"
#include "engine/content/Content.h"
#include "engine/content/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/system/Format.h"
#include "engine/system/Log.h"

int Log::sPriorityLevel = 0;

std::string Log::Format(std::string_view pattern, const std::vector<std::string>& args) {
    return engine::FormatPlaceholders(pattern, args);
}

void Log::exception(const std::exception& e) { engine::log::Error(std::string("Exception: ") + e.what()); }
void Log::writeWarning(const std::string& text) { engine::log::Warning(text); }
void Log::writeError(const std::string& text) { engine::log::Error(text); }

bool Log::isLogInited() { return static_cast<bool>(DebugConsole::Instance); }

void Log::InitLogger(engine::GameObject* parent) {
    if (isLogInited()) return;
    engine::World* world = engine::World::Current();
    if (!world) {
        error("Log.InitLogger - no world to create the console in");
        return;
    }
    constexpr const char* kConsoleTemplate = "GUI/ConsoleWindow";
    engine::GameObject* object = nullptr;
    if (world->GetContent() && world->GetContent()->HasTemplate(kConsoleTemplate)) {
        object = engine::Instantiate(kConsoleTemplate, parent ? &parent->GetTransform() : nullptr);
    }
    // Also reached when the template exists but Instantiate returned null.
    if (!object) {
        // No console template in this content: the console keeps its lines in memory.
        object = world->CreateGameObject("ConsoleWindow", parent);
        object->AddComponent<DebugConsole>();
    }
    // Under a parent the console shares the parent's lifetime; without one it must be kept across
    // scene loads itself.
    if (!parent) engine::DontDestroyOnLoad(object);
    DebugConsole* logger = object->GetComponent<DebugConsole>();
    // Only an object made from the template can fail here, as the fallback adds the component
    // itself.
    if (!logger) {
        error("Log.InitLogger - '{0}' has no console component", kConsoleTemplate);
        return;
    }
    // Adds the console flag and keeps those already set.
    logger->loggerType = logger->loggerType | LoggerType::Console;
}
