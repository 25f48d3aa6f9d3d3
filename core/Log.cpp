#include "core/Log.h"

#include <cctype>

#include "core/Logger.h"
#include "engine/content/Content.h"
#include "engine/content/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/system/Log.h"

int Log::sPriorityLevel = 0;

std::string Log::Format(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size() + 16 * args.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        if (c == '{') {
            size_t j = i + 1;
            size_t index = 0;
            bool digits = false;
            while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j]))) {
                index = index * 10 + static_cast<size_t>(pattern[j] - '0');
                digits = true;
                ++j;
            }
            if (digits && j < pattern.size() && pattern[j] == '}' && index < args.size()) {
                out += args[index];
                i = j;
                continue;
            }
        }
        out += c;
    }
    return out;
}

void Log::exception(const std::exception& e) { engine::log::Error(std::string("Exception: ") + e.what()); }
void Log::writeWarning(const std::string& text) { engine::log::Warning(text); }
void Log::writeError(const std::string& text) { engine::log::Error(text); }

bool Log::isLogInited() { return static_cast<bool>(Logger::Instance); }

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
    if (!object) {
        // No console template in this content: the console keeps its lines in memory.
        object = world->CreateGameObject("ConsoleWindow", parent);
        object->AddComponent<Logger>();
    }
    if (!parent) engine::DontDestroyOnLoad(object);
    Logger* logger = object->GetComponent<Logger>();
    if (!logger) {
        error("Log.InitLogger - '{0}' has no console component", kConsoleTemplate);
        return;
    }
    logger->loggerType = logger->loggerType | LoggerType::Console;
}
