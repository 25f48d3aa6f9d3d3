#pragma once
// A mixer: a tree of groups, each with a volume in decibels, and named parameters
// ("MusicVolume") exposed for code to set. A source routed to a group is heard at
//     source volume × gain(group) × gain(parent) × ... × gain(root)
// with gain(dB) = 10^(dB / 20). Levels run from -80 dB, which is silence (gain 0),
// to +20 dB (gain 10); values outside are clamped.
//
// Mixers are content: sounds/mixers/NAME.json holds
//   {"groups": [{"name": "Master", "volume": 0, "expose": "MasterVolume"},
//               {"name": "Music", "parent": "Master", "expose": "MusicVolume"}, ...]}
// The first group is the root; every other one names an earlier group as its parent
// (the root when "parent" is left out). "volume" is the level in dB (default 0);
// "expose" names the parameter that sets it. A group is found by "MIXER/GROUP".
// Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine::audio {

inline constexpr float kMinDecibels = -80.f;
inline constexpr float kMaxDecibels = 20.f;

// 10^(dB/20); 0 at -80 dB and below; clamped to 10 above +20 dB.
float DecibelsToGain(float decibels);
// 20·log10(gain); -80 for gains of 10^-4 and below (and for 0); +20 at most.
float GainToDecibels(float gain);

class AudioMixer;

class AudioMixerGroup {
public:
    const std::string& Name() const { return name_; }
    AudioMixerGroup* Parent() const { return parent_; }
    AudioMixer& Mixer() const { return *mixer_; }
    // "MIXER/GROUP".
    std::string Path() const;

    float VolumeDecibels() const { return volumeDb_; }
    void SetVolumeDecibels(float decibels);
    // The linear gain of this group and all its parents together.
    float Gain() const;

private:
    friend class AudioMixer;
    AudioMixerGroup(AudioMixer& mixer, std::string name, AudioMixerGroup* parent, float volumeDb)
        : mixer_(&mixer), name_(std::move(name)), parent_(parent), volumeDb_(volumeDb), defaultDb_(volumeDb) {}

    AudioMixer* mixer_;
    std::string name_;
    AudioMixerGroup* parent_;
    float volumeDb_;
    float defaultDb_;
};

class AudioMixer {
public:
    explicit AudioMixer(std::string name) : name_(std::move(name)) {}
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Builds a mixer from its content; problems are logged against file. Null when
    // the description has no usable root group.
    static std::unique_ptr<AudioMixer> FromJson(std::string name, const nlohmann::json& json, std::string_view file);

    const std::string& Name() const { return name_; }
    // The root group; null for an empty mixer.
    AudioMixerGroup* Root() const { return groups_.empty() ? nullptr : groups_.front().get(); }
    // parent null: the root (only for the first group). Null and logged when the
    // name is taken, empty or contains '/', or the parent belongs to another mixer.
    AudioMixerGroup* AddGroup(std::string name, AudioMixerGroup* parent, float volumeDecibels = 0.f);
    AudioMixerGroup* FindGroup(std::string_view name) const;
    const std::vector<std::unique_ptr<AudioMixerGroup>>& Groups() const { return groups_; }

    // Exposes the group's volume under a parameter name; false (logged) when the name is taken.
    bool Expose(std::string parameter, AudioMixerGroup& group);
    // Sets an exposed volume in dB (clamped to -80..+20). False, with a warning, for
    // a name the mixer does not expose.
    bool SetFloat(std::string_view parameter, float decibels);
    // The exposed volume in dB; false (out untouched) for an unknown name.
    bool GetFloat(std::string_view parameter, float& decibels) const;
    // Puts the parameter back to the level the content gave it.
    bool ClearFloat(std::string_view parameter);
    std::vector<std::string> ExposedParameters() const;

private:
    AudioMixerGroup* Parameter(std::string_view parameter) const;

    std::string name_;
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::vector<std::pair<std::string, AudioMixerGroup*>> parameters_;
};

}  // namespace engine::audio
