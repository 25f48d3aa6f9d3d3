/*
 * Turns decibel levels into linear gains and builds the group tree they are multiplied through,
 * either by calls from code or from JSON. FromJson goes through the same AddGroup and Expose as
 * code does, so both obey the same naming and parent rules. Groups belong to their mixer, while
 * parameters only point at them. Levels are clamped when stored, and a group's gain is worked out
 * anew on each request.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/system/Log.h"

namespace engine::audio {

float DecibelsToGain(float decibels) {
    if (!(decibels > kMinDecibels)) return 0.f;  // NaN is silence too
    // Every 20 dB is a factor of ten: -20 dB gives 0.1, 0 dB gives 1 and 20 dB gives 10.
    return std::pow(10.f, std::min(decibels, kMaxDecibels) / 20.f);
}

float GainToDecibels(float gain) {
    // 1e-4 is the gain at -80 dB, from 10^(-80/20). The negated test also catches NaN, and keeps
    // zero and negative gains away from the logarithm.
    if (!(gain > 1e-4f)) return kMinDecibels;
    return std::clamp(20.f * std::log10(gain), kMinDecibels, kMaxDecibels);
}

namespace {
float ClampDecibels(float decibels) {
    // std::clamp would let NaN through, since its comparisons are all false for it.
    if (std::isnan(decibels)) return kMinDecibels;
    return std::clamp(decibels, kMinDecibels, kMaxDecibels);
}
}  // namespace

std::string AudioMixerGroup::Path() const { return mixer_->Name() + "/" + name_; }

void AudioMixerGroup::SetVolumeDecibels(float decibels) { volumeDb_ = ClampDecibels(decibels); }

float AudioMixerGroup::Gain() const {
    float gain = 1.f;
    // Gains multiply up the chain: a group at -20 dB under a root at -20 dB gives 0.1 × 0.1 =
    // 0.01. One silent ancestor makes the whole product 0.
    for (const AudioMixerGroup* g = this; g; g = g->parent_) gain *= DecibelsToGain(g->volumeDb_);
    return gain;
}

AudioMixerGroup* AudioMixer::AddGroup(std::string name, AudioMixerGroup* parent, float volumeDecibels) {
    auto fail = [&](const std::string& why) -> AudioMixerGroup* {
        log::Error("AudioMixer '" + name_ + "': cannot add the group '" + name + "': " + why);
        return nullptr;
    };
    // The slash separates mixer from group in a path, so a name holding one could not be looked
    // up.
    if (name.empty() || name.find('/') != std::string::npos) return fail("a group name is not empty and has no '/'");
    if (FindGroup(name)) return fail("the name is taken");
    if (parent && &parent->Mixer() != this) return fail("the parent belongs to another mixer");
    if (!parent && !groups_.empty()) return fail("the mixer already has its root group");
    if (parent && groups_.empty()) return fail("the first group is the root and has no parent");
    // The constructor is private to the friend class, which rules out make_unique. Holding each
    // group by pointer keeps the addresses given to callers, children and parameters valid when
    // the vector grows. The name is moved from here on, so fail must not be called after this.
    groups_.push_back(std::unique_ptr<AudioMixerGroup>(
        new AudioMixerGroup(*this, std::move(name), parent, ClampDecibels(volumeDecibels))));
    return groups_.back().get();
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
    for (const auto& g : groups_) {
        if (g->Name() == name) return g.get();
    }
    return nullptr;
}

bool AudioMixer::Expose(std::string parameter, AudioMixerGroup& group) {
    if (parameter.empty() || Parameter(parameter)) {
        log::Error("AudioMixer '" + name_ + "': the parameter name '" + parameter + "' is empty or taken");
        return false;
    }
    parameters_.emplace_back(std::move(parameter), &group);
    return true;
}

AudioMixerGroup* AudioMixer::Parameter(std::string_view parameter) const {
    for (const auto& [name, group] : parameters_) {
        if (name == parameter) return group;
    }
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
    AudioMixerGroup* group = Parameter(parameter);
    if (!group) {
        log::Warning("AudioMixer '" + name_ + "': no exposed parameter '" + std::string(parameter) + "'");
        return false;
    }
    group->SetVolumeDecibels(decibels);
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const {
    AudioMixerGroup* group = Parameter(parameter);
    if (!group) return false;
    decibels = group->VolumeDecibels();
    return true;
}

bool AudioMixer::ClearFloat(std::string_view parameter) {
    AudioMixerGroup* group = Parameter(parameter);
    if (!group) return false;
    // The default was clamped when the group was added, so it can be copied back directly.
    group->volumeDb_ = group->defaultDb_;
    return true;
}

std::vector<std::string> AudioMixer::ExposedParameters() const {
    std::vector<std::string> out;
    for (const auto& p : parameters_) out.push_back(p.first);
    return out;
}

std::unique_ptr<AudioMixer> AudioMixer::FromJson(std::string name, const nlohmann::json& json, std::string_view file) {
    auto error = [&](const std::string& where, const std::string& what) {
        log::Error(std::string(file) + ": " + where + ": " + what);
    };
    const auto groups = json.is_object() ? json.find("groups") : json.end();
    // The checks run left to right, so the iterator is only read once it is known to point at an
    // element.
    if (!json.is_object() || groups == json.end() || !groups->is_array() || groups->empty()) {
        error("/groups", "expected a non-empty array of groups");
        return nullptr;
    }
    auto mixer = std::make_unique<AudioMixer>(std::move(name));
    for (size_t i = 0; i < groups->size(); ++i) {
        const auto& g = (*groups)[i];
        const std::string at = "/groups/" + std::to_string(i);
        if (!g.is_object() || !g.contains("name") || !g["name"].is_string()) {
            error(at, "a group is an object with a string \"name\"");
            // Without a root nothing can be attached, so a bad first entry ends the load. A bad
            // later entry is only skipped, and groups naming it as parent are then skipped too.
            if (i == 0) return nullptr;
            continue;
        }
        float volume = 0.f;
        if (g.contains("volume")) {
            if (g["volume"].is_number()) {
                volume = g["volume"].get<float>();
            } else {
                // The group is still added, at the default of 0 dB.
                error(at + "/volume", "expected a number of decibels");
            }
        }
        AudioMixerGroup* parent = nullptr;
        if (i > 0) {
            parent = mixer->Root();
            if (g.contains("parent")) {
                // Only groups already added can be found, so a parent must come earlier in the
                // array, which also rules out cycles.
                parent = g["parent"].is_string() ? mixer->FindGroup(g["parent"].get<std::string>()) : nullptr;
                if (!parent) {
                    error(at + "/parent", "expected the name of an earlier group");
                    continue;
                }
            }
        } else if (g.contains("parent")) {
            error(at + "/parent", "the first group is the root and has no parent");
            return nullptr;
        }
        AudioMixerGroup* group = mixer->AddGroup(g["name"].get<std::string>(), parent, volume);
        if (!group) {
            if (i == 0) return nullptr;
            continue;
        }
        if (g.contains("expose")) {
            if (g["expose"].is_string()) {
                // A refused parameter name is logged but leaves the group in the mixer.
                mixer->Expose(g["expose"].get<std::string>(), *group);
            } else {
                error(at + "/expose", "expected a parameter name");
            }
        }
        for (const auto& [key, value] : g.items()) {
            if (key != "name" && key != "parent" && key != "volume" && key != "expose") {
                log::Warning(std::string(file) + ": " + at + "/" + key + ": unknown key");
            }
        }
    }
    return mixer;
}

}  // namespace engine::audio
