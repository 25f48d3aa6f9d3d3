#pragma once
// SoundController: plays the client's sound. Background music follows the game mode
// with fades; short two-dimensional effects and jingles take a free source of the
// `sources` pool; voice lines of the player's own tank come from the language folders
// of the sounds and play on `voiceSources`; tank engines ramp their pitch; battle
// sounds are damped by their distance from the battle listener; money counters tick
// while a label counts.
//
// One per process, on the persistent sound object (template "SoundManager"). Fades and
// waits run on the scaled game clock.
//
// Seams (wired by the scene framework, the localization service and the battle):
//   - OnGameModeChanged(prev, cur): call it from the scene's game-mode change event.
//   - SetLanguageProvider(fn): the localization language ("English", "Belarusian", ...);
//     without one it is "English". OnLocalizationChanged(): call it when the
//     localization table changes language.
//   - The battle's entry and exit and its rounds' starts and ends come from the event seam
//     (ClientEvents); each round start or end reaches OnRoundStateChanged(started).
//   - InitBattlefield(): call it when a battle scene starts (loads the voices).
//
// Content fields: "effects2D", "effectsJingles" (clip names in enumeration order),
// "lobbySoundTracks", "battleSoundTracks" (clip names), "sources", "voiceSources" (object
// paths below this object, each with an AudioSource), "musicSource" (an object path),
// "distortionDistance", "basePitch", "moneySpeedScale", "moneySpeedFactor",
// "voiceFilePrefixNames" (five names).
// Main thread only.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/GameMode.h"
#include "core/sound/SoundUtils.h"
#include "engine/scene/Component.h"
#include "engine/scene/Signal.h"

namespace Orvan::Sound {

enum class SoundEffect2D : int {
    AlarmCaptureBaseFriendly = 0,
    AlarmBeingDetected = 1,
    AlarmTime = 2,
    ArtifactPurchased = 3,
    CounterGold = 4,
    CounterGoldFast = 5,
    CounterSilver = 6,
    CounterSilverFast = 7,
    GetBonusBox = 8,
    Total = 9,
};

enum class SoundEffectJingle : int {
    Victory = 0,
    Defeat = 1,
    Premium = 2,
    DailyTaskComplete = 3,
    Achievement = 4,
    NewLevel = 5,
    ToBattle = 6,
    Anthem = 7,
    Total = 8,
};

enum class SoundEffectVoice : int {
    Attack = 0,
    Move = 1,
    TargetHit = 2,
    TargetDestroyed = 3,
    SelfTankDestroyed = 4,
    Total = 5,
};

// The sound's own currency enumeration (not the lobby's).
enum class CounterType : int {
    Silver = 0,
    Gold = 1,
};

class SoundController : public engine::Component {
public:
    ENGINE_TYPE_NAME(SoundController)
    ~SoundController() override;

    static constexpr int kVoiceKinds = static_cast<int>(SoundEffectVoice::Total);
    static constexpr int kVoiceVariants = 3;
    static constexpr int kVoiceEmotions = 5;
    static constexpr float kMusicFadeSeconds = 5.f;

    // Voice clips by kind, then by variant; a kind or a variant without files has no list.
    using VariantLists = std::array<std::optional<std::vector<ClipRef>>, kVoiceVariants>;
    using VoiceTable = std::array<std::optional<VariantLists>, kVoiceKinds>;

    // The controller of the process, or null.
    static SoundController* Instance() { return instance_.Get(); }

    // ---- Content ----
    std::vector<ClipRef> effects2D;       // by SoundEffect2D
    std::vector<ClipRef> effectsJingles;  // by SoundEffectJingle
    std::vector<ClipRef> battleSoundTracks;
    std::vector<ClipRef> lobbySoundTracks;
    SourcePool sources;
    SourcePool voiceSources;
    SourceRef musicSource;
    std::array<std::string, kVoiceKinds> voiceFilePrefixNames{"attack", "move", "hit", "target_destroyed",
                                                              "destruction"};
    float distortionDistance = 80.f;
    float basePitch = 0.5f;
    float moneySpeedScale = 2.f;
    float moneySpeedFactor = 20.f;

    // ---- State ----
    std::optional<VoiceTable> voiceEffects;  // none until the loader has started
    std::array<engine::RoutineHandle, 2> counterRoutines{};
    float startingRoundCounterDuration = 0.f;
    float endRoundCounterDuration = 0.f;
    engine::RoutineHandle alarmCoroutine;
    engine::RoutineHandle voiceDataLoadingCoroutine;
    engine::RoutineHandle musicCoroutine;
    int prevVariant = 0;

    // ---- Operations ----
    static void InitBattlefield();
    // Stops the source, then loop off, volume 1, pitch 1 and no clip.
    static void Stop(engine::audio::AudioSource* s);
    // Plays unless it already plays.
    void Play(engine::audio::AudioSource* s);
    void StopSoundsUI();
    void StopEffect(SoundEffect2D effect);
    static bool IsPlaying(const ClipRef& effect, std::span<const SourceRef> sources);
    engine::audio::AudioSource* GetSamePlaying(const ClipRef& effect) const;
    // Ramps the engine source's pitch to destValue over duration (volume = pitch × 0.5).
    void PlayEngineEffect(engine::audio::AudioSource* s, float destValue, float duration);
    // Pitch clamp01(distortionDistance / distance to the battle listener).
    static void SetDistantSound(engine::audio::AudioSource* s);
    // The round-time alarm; the caller starts it.
    engine::Routine PlayAlarmTime(float duration);
    void PlayPurchaseArtifact();
    void PlayAlarmCaptureBase(float progress, bool isFriendly);
    void PlayGetBonusBox();
    void PlayAlarmBeingDetected();
    void PlayJingle(SoundEffectJingle effect, float volume);
    bool IsVoiceEffectCanPlay(SoundEffectVoice effect) const;
    void PlayVoice(SoundEffectVoice effect);
    void PlayMoneyCounter(float speed, float duration, bool roundStartedCounter, float delay, CounterType counterType);

    // ---- Events ----
    void OnGameModeChanged(GameMode prevMode, GameMode newMode);
    void OnLocalizationChanged();
    void OnRoundStateChanged(bool roundStarted);

    // ---- Seams ----
    static void SetLanguageProvider(std::function<std::string()> provider);
    // The localization language as the provider gives it.
    static std::string LocalizationLanguage();
    // The folder the voices of a localization language come from: English, Russian and
    // Ukrainian as they are; Belarusian gives Russian; any other language the system
    // knows gives English; any other name is used as it is, when it is one plain folder
    // name, else English.
    static std::string SoundLanguage(const std::string& language);

    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static engine::Ptr<SoundController> instance_;

    engine::Routine MusicPlayer(GameMode mode);
    void PlayMusic(const ClipRef& clip, bool shouldPlay);
    engine::Routine LoadVoiceData();
    engine::Routine MoneyCounter(float speed, float duration, bool roundStartedCounter, float delay,
                                 CounterType counterType);
    void StartVoiceLoader();
    engine::audio::AudioSource* PlayOneShot(const ClipRef& clip, float volume, float pitch);
    ClipRef Effect(SoundEffect2D e) const;
    ClipRef Jingle(SoundEffectJingle e) const;
    bool IsRunning(engine::RoutineHandle h) const { return h && IsRoutineRunning(h); }

    GameMode gameMode_ = GameMode::None;
    engine::Signal<bool> roundStateChanged_;
    // What the event seam told of the battle: one runs, and its round has started.
    bool battleRunning_ = false;
    bool battleRoundStarted_ = false;
    engine::Connection battleEntered_, battleLeft_, roundStarted_, roundEnded_;

    // Names read from content, resolved on Awake.
    std::vector<std::string> effectNames_, jingleNames_, battleTrackNames_, lobbyTrackNames_;
    std::vector<std::string> sourcePaths_, voiceSourcePaths_;
    std::string musicSourcePath_;
};

}  // namespace Orvan::Sound
