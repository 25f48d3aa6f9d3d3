#pragma once
// SoundManager: the five volume channels of the client and the object that hears the
// sound. One per process, on the persistent object "SoundsManager" built from the
// template "SoundManager"; it survives scene loads.
//
// Volumes. Each channel keeps a linear volume 0..1. Setting it applies at once to the
// exposed parameter of the channel's mixer, in decibels (ConvertVolume); only
// StoreAudioVolumes writes the five values to the stored settings. The settings key
// of a channel and the name of its mixer parameter are the same ("MusicVolume").
// On Start the stored volumes (or the defaults) are read and applied.
//
// Listening object. OnGameModeChanged prepares it: in a battle a new object
// "Listener" with an AudioListener and a ListenerController; in any other mode the
// scene's object "Main". The object gets an AudioSource when it has none, routed to
// the Effects channel's group when it has no output.
//
// Seams (wired by the scene framework):
//   - OnGameModeChanged(prev, cur): call it from the scene's game-mode change event.
//   - SetGameModeProvider(fn): the current game mode, read once on Start, which is
//     handled as a change from None. Without one the mode is None.
//
// Content fields: "groups", five mixer group paths in channel order (default the
// groups of the mixer "Main").
// Main thread only.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/GameMode.h"
#include "engine/scene/Component.h"

namespace engine::audio {
class AudioMixerGroup;
}

enum class AudioVolumeType : int {
    Master = 0,
    Music = 1,
    Effects = 2,
    Ambient = 3,
    Speech = 4,
    Max = 5,
};

class SoundManager : public engine::Component {
public:
    ENGINE_TYPE_NAME(SoundManager)
    ~SoundManager() override;

    static constexpr int kChannels = static_cast<int>(AudioVolumeType::Max);
    static constexpr std::array<float, kChannels> DEFAULT_VOLUME{1.0f, 0.3f, 0.9f, 1.0f, 1.0f};
    static constexpr std::array<std::string_view, kChannels> audioVolumePropName{
        "MasterVolume", "MusicVolume", "SoundEffectsVolume", "AmbientSoundsVolume", "SpeechVolume"};

    // The manager of the process, or null.
    static SoundManager* Instance() { return instance_.Get(); }

    // The channel's linear volume; 0 for Max or an out-of-range value.
    float GetAudioVolume(AudioVolumeType pType) const;
    // Keeps the volume (clamped to 0..1) and sets the channel's mixer parameter to
    // ConvertVolume of it. Stores nothing.
    void SetAudioVolume(AudioVolumeType pType, float pValue);
    // Writes the five volumes to the stored settings.
    void StoreAudioVolumes();
    // Linear slider value to mixer level: -80 dB below 0.01, else 20·v − 20 (linear in v).
    static float ConvertVolume(float inValue);

    // The mixer group of a channel (null when the content has none).
    engine::audio::AudioMixerGroup* Group(AudioVolumeType pType) const;

    // Prepares the listening object for the new mode.
    void OnGameModeChanged(GameMode prevMode, GameMode newMode);
    static void SetGameModeProvider(std::function<GameMode()> provider);

    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static engine::Ptr<SoundManager> instance_;
    std::array<float, kChannels> audioVolume_ = DEFAULT_VOLUME;
    std::array<engine::audio::AudioMixerGroup*, kChannels> audioMixerGroup_{};
    std::vector<std::string> groupPaths_{"Main/Master", "Main/Music", "Main/Effects", "Main/Ambient", "Main/Speech"};
};
