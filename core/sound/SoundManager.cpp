/*
 * Keeps one linear volume per channel and pushes each change to the mixer, and sets up the object
 * that carries the listening side of the sound for the current game mode. Deserialize may replace
 * the group paths, Awake turns them into group pointers, and Start then applies the stored volumes
 * through those pointers. That order matters: a volume set before Awake is kept but reaches no
 * mixer. Start also runs the first mode change itself, so a game mode provider has to be set
 * before it.
 */
#include "core/sound/SoundManager.h"

#include <algorithm>

#include "core/GlobalSettings.h"
#include "core/Log.h"
#include "core/sound/ListenerController.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/content/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

ENGINE_COMPONENT(SoundManager)

using engine::audio::AudioMixerGroup;
using engine::audio::AudioSource;

namespace {
// The function-local static is built on first use, so a provider can be set before any manager
// exists.
std::function<GameMode()>& ModeProvider() {
    static std::function<GameMode()> provider;
    return provider;
}

// Gives -1 for Max and anything outside the channels, so callers must test the result before
// indexing the arrays.
int Index(AudioVolumeType t) {
    int i = static_cast<int>(t);
    return i >= 0 && i < SoundManager::kChannels ? i : -1;
}
}  // namespace

engine::Ptr<SoundManager> SoundManager::instance_;

SoundManager::~SoundManager() {
    // The comparison keeps a manager that has since taken over instance_ in Awake from being
    // cleared by an older one.
    if (instance_ == this) instance_.Reset();
}

void SoundManager::SetGameModeProvider(std::function<GameMode()> provider) { ModeProvider() = std::move(provider); }

void SoundManager::Deserialize(engine::content::Fields& fields) {
    std::vector<std::string> groups;
    if (!fields.Get("groups", groups)) return;
    // Awake indexes the paths up to kChannels, so a list of another length is refused and the
    // previous paths stay.
    if (groups.size() != static_cast<size_t>(kChannels)) {
        fields.Error("groups", "expected one mixer group per volume channel (5)");
        return;
    }
    groupPaths_ = std::move(groups);
}

void SoundManager::Awake() {
    instance_ = engine::Ptr<SoundManager>(this);
    engine::DontDestroyOnLoad(GetGameObject());
    auto* audio = engine::audio::AudioSystem::Current();
    for (int i = 0; i < kChannels; ++i) {
        audioMixerGroup_[i] = audio ? audio->FindGroup(groupPaths_[i]) : nullptr;
    }
}

void SoundManager::Start() {
    // Going through SetAudioVolume clamps whatever the settings hold; nothing is written back.
    for (int i = 0; i < kChannels; ++i) {
        SetAudioVolume(static_cast<AudioVolumeType>(i),
                       GlobalSettings::GetFloat(audioVolumePropName[i], DEFAULT_VOLUME[i]));
    }
    // The first call fetches the stored function and the second runs it; calling an empty
    // std::function would throw.
    GameMode current = ModeProvider() ? ModeProvider()() : GameMode::None;
    OnGameModeChanged(GameMode::None, current);
}

void SoundManager::OnDestroy() {
    if (instance_ == this) instance_.Reset();
}

// The scale jumps at the threshold: 0.01 gives -19.8 dB, 0.3 gives -14 and 1 gives 0.
float SoundManager::ConvertVolume(float inValue) { return inValue < 0.01f ? -80.f : 20.f * inValue - 20.f; }

float SoundManager::GetAudioVolume(AudioVolumeType pType) const {
    int i = Index(pType);
    return i < 0 ? 0.f : audioVolume_[i];
}

AudioMixerGroup* SoundManager::Group(AudioVolumeType pType) const {
    int i = Index(pType);
    return i < 0 ? nullptr : audioMixerGroup_[i];
}

void SoundManager::SetAudioVolume(AudioVolumeType pType, float pValue) {
    int i = Index(pType);
    if (i < 0) {
        Log::warning("SoundManager.SetAudioVolume: unknown channel {0}", static_cast<int>(pType));
        return;
    }
    // NaN becomes silence rather than reaching the mixer.
    audioVolume_[i] = pValue == pValue ? std::clamp(pValue, 0.f, 1.f) : 0.f;
    if (AudioMixerGroup* group = audioMixerGroup_[i]) {
        group->Mixer().SetFloat(audioVolumePropName[i], ConvertVolume(audioVolume_[i]));
    }
}

void SoundManager::StoreAudioVolumes() {
    for (int i = 0; i < kChannels; ++i) GlobalSettings::SetFloat(audioVolumePropName[i], audioVolume_[i]);
}

void SoundManager::OnGameModeChanged(GameMode /*prevMode*/, GameMode newMode) {
    engine::GameObject* target = nullptr;
    if (newMode == GameMode::Battlefield) {
        engine::World* world = engine::World::Current();
        if (!world) return;
        target = world->CreateGameObject("Listener");
        target->AddComponent<engine::audio::AudioListener>();
        target->AddComponent<ListenerController>();
    } else {
        target = engine::GameObject::Find("Main");
    }
    if (!target) return;
    // Reusing a source already there keeps repeated mode changes from piling up sources on the
    // same object.
    AudioSource* source = target->GetComponent<AudioSource>();
    if (!source) source = target->AddComponent<AudioSource>();
    if (!source->OutputGroup()) source->SetOutputGroup(Group(AudioVolumeType::Effects));
}
