/*
 * Keeps a process-wide list of the enabled listeners, whose last entry is the one in effect.
 * Enabling moves a listener to the end, while disabling or destroying takes it out, so the role
 * falls back to the one enabled before it.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"

namespace engine::audio {

ENGINE_COMPONENT(AudioListener)

namespace {
// Enabled listeners, the one in effect last.
std::vector<AudioListener*>& EnabledListeners() {
    static std::vector<AudioListener*> listeners;
    return listeners;
}
}  // namespace

AudioListener::~AudioListener() { std::erase(EnabledListeners(), this); }

AudioListener* AudioListener::Current() { return EnabledListeners().empty() ? nullptr : EnabledListeners().back(); }

glm::vec3 AudioListener::Position() const { return GetTransform().Position(); }

void AudioListener::OnEnable() {
    auto& listeners = EnabledListeners();
    // Taking itself out first keeps the entry unique and stops a listener from warning about
    // replacing itself.
    std::erase(listeners, this);
    if (!listeners.empty()) {
        log::Warning("AudioListener: '" + GetGameObject()->Name() + "' takes over from '" +
                     listeners.back()->GetGameObject()->Name() + "'; only one listener is heard at a time");
    }
    listeners.push_back(this);
}

void AudioListener::OnDisable() { std::erase(EnabledListeners(), this); }

}  // namespace engine::audio
