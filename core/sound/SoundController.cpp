/*
 * Plays the client's 2D effects, music, voices and money counters on a fixed set of audio sources.
 * Awake starts loading the clips named in the content and finds the sources by path; the play
 * methods then look up a clip and borrow a source from the effect or voice list, while music has a
 * source of its own. Longer sounds run as routines whose handles are kept, so that a second start
 * can be refused or a running one stopped. Battle and round events set the flags that decide
 * whether a money counter is heard. Voices are loaded separately, once a battlefield is
 * initialised.
 */
#include "core/sound/SoundController.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/ClientEvents.h"
#include "core/Log.h"
#include "core/sound/ListenerController.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/system/Random.h"

ENGINE_COMPONENT_NAMED(Orvan::Sound::SoundController, "SoundController", SoundController)

namespace Orvan::Sound {

using engine::RoutineHandle;
using engine::audio::AudioSource;
using engine::audio::AudioSystem;

namespace {

std::function<std::string()>& LanguageProvider() {
    static std::function<std::string()> provider;
    return provider;
}

// Languages the system can report besides those with voices of their own.
constexpr std::string_view kSystemLanguages[] = {
    "Afrikaans", "Arabic", "Basque", "Belarusian", "Bulgarian", "Catalan", "Chinese", "ChineseSimplified",
    "ChineseTraditional", "Czech", "Danish", "Dutch", "English", "Estonian", "Faroese", "Finnish", "French",
    "German", "Greek", "Hebrew", "Hungarian", "Icelandic", "Indonesian", "Italian", "Japanese", "Korean",
    "Latvian", "Lithuanian", "Norwegian", "Polish", "Portuguese", "Romanian", "Russian", "SerboCroatian",
    "Slovak", "Slovenian", "Spanish", "Swedish", "Thai", "Turkish", "Ukrainian", "Vietnamese", "Unknown",
};

// Ends a money counter however its routine ends: finished, or stopped with its owner.
// The controller may already be gone when a stopped routine's frame is freed.
struct CounterCleanup {
    // A weak handle: the destructor checks it first, because phaseDuration and signal point into
    // the controller and dangle once it is gone.
    engine::Ptr<SoundController> owner;
    CounterType type;
    float* phaseDuration;  // null outside a battle
    engine::Signal<bool>* signal;
    engine::Connection connection;
    SourceRef source;
    ~CounterCleanup() {
        SoundController* c = owner.Get();
        if (!c) return;
        if (phaseDuration) *phaseDuration = 0.f;
        // The connected handler holds a reference to this object, so it must be disconnected
        // before the object goes away.
        if (connection) signal->Disconnect(connection);
        SoundController::Stop(source.Get());
        // Frees the slot, so that PlayMoneyCounter accepts this counter type again.
        c->counterRoutines[static_cast<size_t>(type)] = {};
    }
};

}  // namespace

engine::Ptr<SoundController> SoundController::instance_;

SoundController::~SoundController() {
    if (instance_ == this) instance_.Reset();
}

void SoundController::SetLanguageProvider(std::function<std::string()> provider) {
    LanguageProvider() = std::move(provider);
}

std::string SoundController::LocalizationLanguage() {
    return LanguageProvider() ? LanguageProvider()() : std::string("English");
}

// Maps the interface language to the folder the voices are loaded from. Three languages have their
// own, Belarusian uses the Russian one, and the other known system languages use English, so
// "German" gives "English".
std::string SoundController::SoundLanguage(const std::string& language) {
    if (language == "English" || language == "Russian" || language == "Ukrainian") return language;
    if (language == "Belarusian") return "Russian";
    if (std::find(std::begin(kSystemLanguages), std::end(kSystemLanguages), language) != std::end(kSystemLanguages)) {
        return "English";
    }
    // Any other name becomes a folder of the sounds: it must stay one folder inside them.
    if (language.find('/') != std::string::npos || !AudioSystem::IsValidClipName(language)) {
        Log::warning("SoundController: language '{0}' is no folder name; the voices come from English", language);
        return "English";
    }
    return language;
}

void SoundController::Deserialize(engine::content::Fields& fields) {
    fields.Get("effects2D", effectNames_);
    fields.Get("effectsJingles", jingleNames_);
    fields.Get("battleSoundTracks", battleTrackNames_);
    fields.Get("lobbySoundTracks", lobbyTrackNames_);
    fields.Get("sources", sourcePaths_);
    fields.Get("voiceSources", voiceSourcePaths_);
    fields.Get("musicSource", musicSourcePath_);
    fields.Get("distortionDistance", distortionDistance);
    fields.Get("basePitch", basePitch);
    fields.Get("moneySpeedScale", moneySpeedScale);
    fields.Get("moneySpeedFactor", moneySpeedFactor);
    std::vector<std::string> prefixes;
    if (fields.Get("voiceFilePrefixNames", prefixes)) {
        // The prefixes are indexed by voice kind, so a list of another length is reported and the
        // built-in prefixes stay.
        if (prefixes.size() == voiceFilePrefixNames.size()) {
            std::copy(prefixes.begin(), prefixes.end(), voiceFilePrefixNames.begin());
        } else {
            fields.Error("voiceFilePrefixNames", "expected one prefix per voice kind (5)");
        }
    }
}

void SoundController::Awake() {
    instance_ = engine::Ptr<SoundController>(this);
    engine::Ptr<SoundController> self(this);
    AudioSystem* audio = AudioSystem::Current();
    // Gives each list its full size with null clips at once and fills the entries as the loads
    // finish. An enum value thus indexes the right entry whatever the order of arrival, and until
    // then callers get null.
    auto load = [&](const std::vector<std::string>& names, std::vector<ClipRef> SoundController::*list) {
        if (names.empty()) return;
        (this->*list).assign(names.size(), nullptr);
        if (!audio) return;
        for (size_t i = 0; i < names.size(); ++i) {
            audio->LoadClipAsync(names[i])->Then([self, list, i](const ClipRef& clip) {
                // The load can outlast the controller or find a list of another size, so both are
                // checked before the write.
                if (SoundController* c = self.Get(); c && i < (c->*list).size()) (c->*list)[i] = clip;
            });
        }
    };
    load(effectNames_, &SoundController::effects2D);
    load(jingleNames_, &SoundController::effectsJingles);
    load(battleTrackNames_, &SoundController::battleSoundTracks);
    load(lobbyTrackNames_, &SoundController::lobbySoundTracks);

    // A path without an AudioSource is logged and still yields an entry, a null one; loops over
    // the sources must therefore test each of them.
    auto resolve = [&](const std::string& path) -> SourceRef {
        engine::Transform* t = GetTransform().Find(path);
        AudioSource* s = t ? t->GetGameObject()->GetComponent<AudioSource>() : nullptr;
        if (!s) Log::error("SoundController: no AudioSource at '{0}'", path);
        return SourceRef(s);
    };
    for (const auto& p : sourcePaths_) sources.push_back(resolve(p));
    for (const auto& p : voiceSourcePaths_) voiceSources.push_back(resolve(p));
    if (!musicSourcePath_.empty()) musicSource = resolve(musicSourcePath_);

    // The handlers capture this, so each connection made here has its Disconnect in OnDestroy.
    battleEntered_ = ClientEvents::battleEntered.Connect([this] {
        battleRunning_ = true;
        battleRoundStarted_ = false;
    });
    battleLeft_ = ClientEvents::battleLeft.Connect([this] {
        battleRunning_ = false;
        battleRoundStarted_ = false;
    });
    roundStarted_ = ClientEvents::roundStarted.Connect([this](int32_t) {
        // The flag is set before the signal goes out, so a counter started by a listener of that
        // signal already sees the new round state.
        battleRoundStarted_ = true;
        OnRoundStateChanged(true);
    });
    roundEnded_ = ClientEvents::roundEnded.Connect([this](int32_t) {
        battleRoundStarted_ = false;
        OnRoundStateChanged(false);
    });
}

void SoundController::OnDestroy() {
    if (instance_ == this) instance_.Reset();
    ClientEvents::battleEntered.Disconnect(battleEntered_);
    ClientEvents::battleLeft.Disconnect(battleLeft_);
    ClientEvents::roundStarted.Disconnect(roundStarted_);
    ClientEvents::roundEnded.Disconnect(roundEnded_);
}

// Null when the content lists fewer clips than the enum has values, or while the clip is still
// loading.
ClipRef SoundController::Effect(SoundEffect2D e) const {
    size_t i = static_cast<size_t>(e);
    return i < effects2D.size() ? effects2D[i] : nullptr;
}

ClipRef SoundController::Jingle(SoundEffectJingle e) const {
    size_t i = static_cast<size_t>(e);
    return i < effectsJingles.size() ? effectsJingles[i] : nullptr;
}

// ---- Sources ----

void SoundController::Stop(AudioSource* s) {
    if (!s) return;
    SoundUtils::Stop(s);
    s->SetLoop(false);
    s->SetVolume(1.f);
    s->SetPitch(1.f);
    s->SetClip(nullptr);
}

void SoundController::Play(AudioSource* s) {
    if (s && !s->IsPlaying()) s->Play();
}

void SoundController::StopSoundsUI() {
    // Covers the effect sources only; voices and music play on.
    for (const SourceRef& s : sources) SoundUtils::Stop(s.Get());
    StopRoutine(alarmCoroutine);
    alarmCoroutine = {};
}

void SoundController::StopEffect(SoundEffect2D effect) {
    const ClipRef clip = Effect(effect);
    for (const SourceRef& ref : sources) {
        AudioSource* s = ref.Get();
        // Stops each source that holds this clip, not just the first one found.
        if (!s || s->Clip() != clip) continue;
        s->SetClip(nullptr);
        s->SetPitch(1.f);
        s->SetVolume(1.f);
        s->SetLoop(false);
        s->Stop();
    }
    // The alarm also has a fade routine working on its source, which must end together with the
    // sound.
    if (effect == SoundEffect2D::AlarmTime) {
        StopRoutine(alarmCoroutine);
        alarmCoroutine = {};
    }
}

bool SoundController::IsPlaying(const ClipRef& effect, std::span<const SourceRef> list) {
    return std::any_of(list.begin(), list.end(), [&](const SourceRef& ref) {
        const AudioSource* s = ref.Get();
        return s && s->Clip() == effect && s->IsPlaying();
    });
}

AudioSource* SoundController::GetSamePlaying(const ClipRef& effect) const {
    for (const SourceRef& ref : sources) {
        AudioSource* s = ref.Get();
        if (s && s->Clip() == effect && s->IsPlaying()) return s;
    }
    return nullptr;
}

AudioSource* SoundController::PlayOneShot(const ClipRef& clip, float volume, float pitch) {
    AudioSource* s = SoundUtils::PlayEffect2D(sources, clip, 0.f, false, false);
    // Volume and pitch are set on each play because the source may still carry those of the sound
    // before. With no source free the effect is dropped and null returned.
    if (s) {
        s->SetVolume(volume);
        s->SetPitch(pitch);
    }
    return s;
}

void SoundController::PlayPurchaseArtifact() { PlayOneShot(Effect(SoundEffect2D::ArtifactPurchased), 1.f, 1.f); }

void SoundController::PlayAlarmCaptureBase(float /*progress*/, bool /*isFriendly*/) {
    PlayOneShot(Effect(SoundEffect2D::AlarmCaptureBaseFriendly), 1.f, 1.f);
}

void SoundController::PlayGetBonusBox() { PlayOneShot(Effect(SoundEffect2D::GetBonusBox), 0.4f, 1.f); }

void SoundController::PlayAlarmBeingDetected() { PlayOneShot(Effect(SoundEffect2D::AlarmBeingDetected), 1.f, 0.2f); }

void SoundController::PlayJingle(SoundEffectJingle effect, float volume) {
    // The anthem is heard only with the Ukrainian interface language; the others get the victory
    // jingle in its place.
    if (effect == SoundEffectJingle::Anthem && LocalizationLanguage() != "Ukrainian") {
        effect = SoundEffectJingle::Victory;
    }
    PlayOneShot(Jingle(effect), volume, 1.f);
}

// ---- Engine and distance ----

void SoundController::PlayEngineEffect(AudioSource* s, float destValue, float duration) {
    if (!s) {
        Log::error("Tank Engine AudioSource component is not available");
        return;
    }
    // The fade runs over many frames and the source may be destroyed meanwhile, so the lambdas
    // hold a handle and look it up each time.
    SourceRef ref(s);
    StartRoutine(SoundUtils::FadeAlg(
        s->Pitch(), destValue, duration,
        [ref, destValue](float tolerance) {
            const AudioSource* src = ref.Get();
            return src && src->IsPlaying() && std::abs(src->Pitch() - destValue) > tolerance;
        },
        [ref](float p) {
            if (AudioSource* src = ref.Get()) {
                src->SetPitch(p);
                // Volume follows pitch at half its value: a pitch of 1.2 gives a volume of 0.6.
                src->SetVolume(p * 0.5f);
            }
        }));
}

void SoundController::SetDistantSound(AudioSource* s) {
    ListenerController* listener = ListenerController::Instance();
    if (!s || !listener) return;
    const float range = instance_ ? instance_->distortionDistance : 80.f;
    const float distance = glm::distance(s->GetTransform().Position(), listener->GetTransform().Position());
    // Full pitch within the range, then falling with distance: with a range of 80, a source 160
    // away gets 0.5. The first branch also keeps a distance of 0 out of the division.
    s->SetPitch(distance <= range ? 1.f : std::clamp(range / distance, 0.f, 1.f));
}

// ---- Alarm ----

engine::Routine SoundController::PlayAlarmTime(float duration) {
    AudioSource* started = SoundUtils::PlayEffect2D(sources, Effect(SoundEffect2D::AlarmTime), 0.f, true, true);
    if (!started) co_return;
    SourceRef source(started);
    started->SetVolume(0.01f);
    started->SetPitch(1.f);
    alarmCoroutine = StartRoutine(SoundUtils::FadeAlg(
        0.01f, 1.f, duration * 0.5f,
        [this, source](float) {
            const AudioSource* s = source.Get();
            if (!s || !s->IsPlaying()) {
                // StopEffect empties this handle, so an empty one means the alarm was ended on
                // purpose and needs neither a warning nor a second stop.
                if (alarmCoroutine) {
                    Log::warning("PlayAlarmTime: stopping - sound source is null or not playing");
                    StopEffect(SoundEffect2D::AlarmTime);
                }
                return false;
            }
            // The fade counts as done once the volume is within 0.01 of full.
            return 1.f - s->Volume() > 0.01f;
        },
        [this, source](float v) {
            AudioSource* s = source.Get();
            if (s && s->IsPlaying()) {
                s->SetVolume(v);
            } else if (alarmCoroutine) {
                Log::warning("PlayAlarmTime: stopping - sound source is null or not playing in action");
                StopEffect(SoundEffect2D::AlarmTime);
            }
        }));
    co_await engine::WaitSeconds{duration + 0.1};
    // Skipped when the alarm was already stopped during the wait, which leaves the handle empty.
    if (alarmCoroutine) StopEffect(SoundEffect2D::AlarmTime);
}

// ---- Music ----

void SoundController::OnGameModeChanged(GameMode prevMode, GameMode newMode) {
    gameMode_ = newMode;
    if (prevMode == newMode) return;
    const bool keepsMusic = (prevMode == GameMode::Login && newMode == GameMode::Lobby) ||
                            ((prevMode == GameMode::None || prevMode == GameMode::Lobby) && newMode == GameMode::Login);
    if (!keepsMusic) {
        if (IsRunning(musicCoroutine)) {
            // The player goes first; left running, it would see the faded source fall silent and
            // start another track of the old mode.
            StopRoutine(musicCoroutine);
            musicCoroutine = {};
            PlayMusic(nullptr, false);
        }
        // The old music has been stopped by now, so these modes stay without any.
        if (newMode != GameMode::Login && newMode != GameMode::Lobby && newMode != GameMode::Battlefield) {
            Log::warning("OnGameModeChanged: Unexpected game mode for music playback");
            return;
        }
    }
    // A player that was kept goes on with its track; one is started only if none runs, as on the
    // first entry to the login screen.
    if (!IsRunning(musicCoroutine)) musicCoroutine = StartRoutine(MusicPlayer(newMode));
}

engine::Routine SoundController::MusicPlayer(GameMode mode) {
    // A reference to the member list, not a copy, so clips that finish loading later are found on
    // the next pass.
    const std::vector<ClipRef>& tracks =
        (mode == GameMode::Login || mode == GameMode::Lobby) ? lobbySoundTracks : battleSoundTracks;
    while (true) {
        // Waits until the source is silent, which also lets the fade-out of the previous mode
        // finish before the first new track.
        co_await engine::WaitWhile{[this] {
            const AudioSource* m = musicSource.Get();
            return m && m->IsPlaying();
        }};
        if (tracks.empty()) {
            co_await engine::WaitSeconds{1.0};
            continue;
        }
        const ClipRef track = tracks[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(tracks.size())))];
        PlayMusic(track, true);
        // A track that has not arrived yet is tried again a second later.
        co_await engine::WaitSeconds{(track ? track->Length() : 0.0) + 1.0};
    }
}

// Fades the music in with the given clip, or fades out what is playing; the clip is ignored when
// stopping.
void SoundController::PlayMusic(const ClipRef& clip, bool shouldPlay) {
    AudioSource* m = musicSource.Get();
    if (!m) return;
    const float target = shouldPlay ? 1.f : 0.f;
    auto test = [this, target](float tolerance) {
        // The fade ends early if the source is gone or stops playing, and otherwise when the
        // volume is close enough to its target.
        const AudioSource* s = musicSource.Get();
        return s && s->IsPlaying() && std::abs(s->Volume() - target) > tolerance;
    };
    auto setter = [this](float v) {
        if (AudioSource* s = musicSource.Get(); s && s->IsPlaying()) s->SetVolume(v);
    };
    if (shouldPlay) {
        // Silent before Play, so the track doesn't sound at the old volume until the fade's first
        // step.
        m->SetVolume(0.f);
        m->SetClip(clip);
        m->SetPitch(1.f);
        m->Play();
        StartRoutine(SoundUtils::FadeAlg(0.f, 1.f, kMusicFadeSeconds, test, setter));
    } else {
        // Starts from the current volume, so stopping in the middle of a fade-in makes no jump.
        // The source is stopped only when the fade is over.
        StartRoutine(SoundUtils::FadeAlg(m->Volume(), 0.f, kMusicFadeSeconds, test, setter, [this] {
            if (AudioSource* s = musicSource.Get()) s->Stop();
        }));
    }
}

// ---- Voices ----

void SoundController::InitBattlefield() {
    if (instance_) instance_->StartVoiceLoader();
}

void SoundController::StartVoiceLoader() {
    // One loader at a time: a new one replaces the lists of the last.
    if (voiceDataLoadingCoroutine) StopRoutine(voiceDataLoadingCoroutine);
    voiceDataLoadingCoroutine = StartRoutine(LoadVoiceData());
}

void SoundController::OnLocalizationChanged() {
    // Matters only in battle and after voices were requested once; otherwise the next
    // StartVoiceLoader reads the new language anyway.
    if (gameMode_ != GameMode::Battlefield || !voiceDataLoadingCoroutine) return;
    StopRoutine(voiceDataLoadingCoroutine);
    // Dropped at once, so no voice of the old language is played while the new ones load.
    voiceEffects.reset();
    voiceDataLoadingCoroutine = StartRoutine(LoadVoiceData());
}

// Loads the voices one after another by kind, variant and number within the variant, and adds each
// clip as it arrives. The language is read once at the start; a change needs a new loader.
engine::Routine SoundController::LoadVoiceData() {
    const std::string language = SoundLanguage(LocalizationLanguage());
    voiceEffects.emplace();
    AudioSystem* audio = AudioSystem::Current();
    for (int k = 0; k < kVoiceKinds; ++k) {
        for (int i = 1; i <= kVoiceVariants; ++i) {
            for (int j = 1; j <= kVoiceEmotions; ++j) {
                const std::string name = Log::Format(
                    "{0}/{1}_{2}_{3}", {language, voiceFilePrefixNames[k], std::to_string(i), std::to_string(j)});
                // The numbering of a variant ends at its first missing file; that is not an error.
                if (audio && AudioSystem::IsValidClipName(name)) {
                    const auto base = audio->SoundsDir() / name;
                    std::error_code ec;
                    // A clip may be stored in either format, so the name counts as missing only
                    // when both files are absent. The break ends this variant alone, and the next
                    // one is still tried.
                    if (!std::filesystem::exists(base.string() + ".ogg", ec) &&
                        !std::filesystem::exists(base.string() + ".wav", ec)) {
                        break;
                    }
                }
                std::shared_ptr<engine::audio::ClipRequest> request = audio ? audio->LoadClipAsync(name) : nullptr;
                if (!request || (request->IsDone() && !request->Clip())) Log::error("File can not be loaded!");
                // A named awaitable: g++ 12 frees a temporary one with a capturing predicate
                // twice when it is awaited inside nested loops.
                engine::WaitUntil loaded{[request] { return !request || request->IsDone(); }};
                // Suspends until this clip is done, so clips join their list in numbering order.
                co_await loaded;
                // A clip that fails to load ends its variant too, leaving the earlier ones usable.
                if (!request || !request->Clip()) break;
                auto& lists = (*voiceEffects)[static_cast<size_t>(k)];
                // Lists are made only when there is a clip to put in, so a list that exists is
                // never empty; PlayVoice relies on that for its random index.
                if (!lists) lists.emplace();
                auto& list = (*lists)[static_cast<size_t>(i - 1)];
                if (!list) list.emplace();
                list->push_back(request->Clip());
            }
        }
    }
}

// True only when each variant of the kind has clips and none of them is playing, so a kind doesn't
// talk over itself. PlayVoice depends on this check before it dereferences the optional lists.
bool SoundController::IsVoiceEffectCanPlay(SoundEffectVoice effect) const {
    const size_t k = static_cast<size_t>(effect);
    if (!voiceEffects || k >= voiceEffects->size()) return false;
    const auto& lists = (*voiceEffects)[k];
    if (!lists) return false;
    for (const auto& list : *lists) {
        // Also the case while loading is still under way: the kind stays silent until its last
        // variant has a first clip.
        if (!list) return false;
        for (const ClipRef& clip : *list) {
            if (!clip || IsPlaying(clip, voiceSources)) return false;
        }
    }
    return true;
}

void SoundController::PlayVoice(SoundEffectVoice effect) {
    if (!IsVoiceEffectCanPlay(effect)) return;
    int variant = 0;
    // Draws 0 or 1 until it differs from the last draw, so the two alternate: after 0 comes 1. The
    // memory is shared by all voice kinds.
    do {
        variant = engine::Random::Range(0, 2);
    } while (variant == prevVariant);
    prevVariant = variant;
    // About one time in ten the third variant replaces the draw. It isn't stored in prevVariant,
    // so the alternation of the other two goes on undisturbed.
    if (engine::Random::Value() > 0.9f) variant = 2;
    const std::vector<ClipRef>& list = *(*(*voiceEffects)[static_cast<size_t>(effect)])[static_cast<size_t>(variant)];
    const ClipRef& clip = list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
    // Without a free voice source the line is dropped, although the variant has already been
    // counted as used.
    if (AudioSource* s = SoundUtils::PlayEffect2D(voiceSources, clip, 0.f, false, false)) {
        s->SetVolume(1.f);
        s->SetPitch(1.f);
    }
}

// ---- Money counter ----

void SoundController::OnRoundStateChanged(bool roundStarted) { roundStateChanged_.Emit(roundStarted); }

void SoundController::PlayMoneyCounter(float speed, float duration, bool roundStartedCounter, float delay,
                                       CounterType counterType) {
    const size_t slot = static_cast<size_t>(counterType);
    // One counter per type: a call while it runs is ignored and doesn't extend it.
    if (slot >= counterRoutines.size() || IsRunning(counterRoutines[slot])) return;
    RoutineHandle h = StartRoutine(MoneyCounter(speed, duration, roundStartedCounter, delay, counterType));
    // A counter that ended at once has cleared its slot already.
    counterRoutines[slot] = IsRoutineRunning(h) ? h : RoutineHandle{};
}

// Runs one counter sound from the search for a source to its end. In a battle it also claims its
// round phase and is audible only while the round is in the state it was made for.
engine::Routine SoundController::MoneyCounter(float speed, float duration, bool roundStartedCounter, float delay,
                                              CounterType counterType) {
    const float baseVolume = 1.f;
    float counterVolume = baseVolume;
    // Created before the first possible exit, so that the slot is freed on each way out.
    CounterCleanup cleanup{engine::Ptr<SoundController>(this), counterType, nullptr, &roundStateChanged_, {}, {}};
    if (battleRunning_) {
        float& phase = roundStartedCounter ? startingRoundCounterDuration : endRoundCounterDuration;
        // cleanup.phaseDuration is still null here, so leaving doesn't clear the phase that
        // another counter holds.
        if (phase > 0.f) co_return;  // one counter sound per round phase
        phase = duration;
        cleanup.phaseDuration = &phase;
        // A counter outside its own phase starts muted: one for the round's end has volume 0 while
        // the round still runs, and the handler below raises it when the round ends.
        counterVolume = battleRoundStarted_ == roundStartedCounter ? baseVolume : 0.f;
        // Capturing cleanup by reference works because it lives in the routine's frame and
        // disconnects this handler in its own destructor.
        cleanup.connection = roundStateChanged_.Connect([&cleanup, baseVolume, roundStartedCounter](bool started) {
            AudioSource* s = cleanup.source.Get();
            if (!s) return;
            s->SetVolume(started == roundStartedCounter && s->IsPlaying() ? baseVolume : 0.f);
        });
    }
    const ClipRef clip =
        Effect(counterType == CounterType::Gold ? SoundEffect2D::CounterGold : SoundEffect2D::CounterSilver);
    bool reported = false;
    AudioSource* s = nullptr;
    while (true) {
        s = SoundUtils::TryPlayEffect2D(sources, clip, std::max(delay, 0.f), true, false);
        if (s) break;
        // Retried every frame until a source frees up; said once per counter.
        if (!reported) Log::error("No free sound sources for 2D sound");
        reported = true;
        co_await engine::NextFrame{};
        // Time spent waiting for a source counts towards the delay: after 0.2 seconds of retries,
        // a delay of 0.5 has 0.3 left.
        if (delay > 0.f) delay -= engine::Time::DeltaTime();
    }
    cleanup.source = SourceRef(s);
    // Faster counting sounds higher, up to a limit: a speed of half moneySpeedFactor adds half of
    // moneySpeedScale to basePitch, and any speed from the full factor up adds all of it.
    s->SetPitch(basePitch + std::clamp(speed / moneySpeedFactor, 0.f, 1.f) * moneySpeedScale);
    s->SetVolume(counterVolume);
    // The remaining delay is added so that the sound gets its whole duration; when the routine
    // then ends, cleanup stops the source and frees the phase and the slot.
    co_await engine::WaitSeconds{duration + std::max(delay, 0.f)};
}

}  // namespace Orvan::Sound
