#pragma once
// The audio system of the process: the backend, the mixers, the clip loader and
// the sources. The executable creates one beside its World; tests
// create one after their TestWorld (silent by default). Main thread only, except
// the loader's worker thread, which only decodes.
//
// Per frame, on the World's AfterLateUpdate signal:
//   1. every playing source hands its volume, pitch, loop flag and clock to its voice
//   2. the backend moves on (the silent one by the frame's real step)
//   3. clips decoded since the last frame are handed to their requests
//
// Clips by resource name: "Russian/attack_2_4" is sounds/Russian/attack_2_4.ogg
// (or .wav) in the content folder. A name is a relative path of the content rules
// (no empty, "." or ".." segments, no backslash, colon or control characters); a
// name ending in ".ogg" or ".wav" names that file only. Decoding runs on a worker
// thread, so a request is never done in the call that made it: it completes in a
// later frame, with the clip or, when it is missing or unreadable, null and a
// logged error. The worker starts decoding only at the end of the first frame's logic,
// just before its picture is drawn, so that the sounds asked for while the client starts
// do not delay the first picture. Decoded clips are shared while anything holds them.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/scene/Signal.h"

namespace engine {
class World;
}

namespace engine::audio {

class AudioSource;

// One asynchronous load. Main thread only.
class ClipRequest {
public:
    explicit ClipRequest(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    bool IsDone() const { return done_; }
    // The clip once done; null while loading and when the load failed.
    const std::shared_ptr<const AudioClip>& Clip() const { return clip_; }
    // Runs the callback when the request is done (at once when it already is).
    void Then(std::function<void(const std::shared_ptr<const AudioClip>&)> callback);

private:
    friend class AudioSystem;
    void Finish(std::shared_ptr<const AudioClip> clip);

    std::string name_;
    bool done_ = false;
    std::shared_ptr<const AudioClip> clip_;
    std::vector<std::function<void(const std::shared_ptr<const AudioClip>&)>> callbacks_;
};

enum class BackendKind {
    Silent,  // no output; sources keep time with the frame clock
    Device,  // the sound device; silent when none can be opened
};

// Device, unless the run is headless or SDL_AUDIODRIVER is "dummy".
BackendKind ChooseBackend(bool headless, const char* sdlAudioDriver);

using ClipDecoder =
    std::function<std::shared_ptr<const AudioClip>(const std::filesystem::path& file, std::string name, std::string& error)>;

struct AudioOptions {
    BackendKind backend = BackendKind::Silent;
    // Empty: the folder "sounds" of the world's content.
    std::filesystem::path soundsDir{};
    // Runs on the worker thread. Empty: DecodeClipFile.
    ClipDecoder decoder{};
};

class AudioSystem {
public:
    explicit AudioSystem(World& world, AudioOptions options = {});
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The system of the running process (the last one constructed and not yet destroyed).
    static AudioSystem* Current();

    AudioBackend& Backend() { return *backend_; }
    const std::filesystem::path& SoundsDir() const { return soundsDir_; }

    // Clips.
    std::shared_ptr<ClipRequest> LoadClipAsync(std::string_view name);
    static bool IsValidClipName(std::string_view name);
    // Requests whose clip has not been handed over yet.
    size_t PendingLoads() const;

    // Mixers: loaded from sounds/mixers/NAME.json on first use; null (logged) when
    // missing or unusable.
    AudioMixer* Mixer(std::string_view name);
    // A mixer made in code; false (logged) when the name is taken.
    bool AddMixer(std::unique_ptr<AudioMixer> mixer);
    // "MIXER/GROUP"; null (logged) when there is no such group.
    AudioMixerGroup* FindGroup(std::string_view path);

    // Sources register themselves.
    void Register(AudioSource& source);
    void Unregister(AudioSource& source);

private:
    struct Job {
        std::string name;
        std::vector<std::filesystem::path> candidates;
    };
    struct Result {
        std::string name;
        std::shared_ptr<const AudioClip> clip;
        std::string error;
    };
    void EndFrame();
    void Deliver();
    void WorkerLoop();

    static AudioSystem* current_;
    AudioSystem* previous_ = nullptr;
    World& world_;
    Connection frameConnection_;
    std::filesystem::path soundsDir_;
    ClipDecoder decoder_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<std::unique_ptr<AudioMixer>> mixers_;
    std::vector<AudioSource*> sources_;

    // Loader, main-thread side.
    std::map<std::string, std::vector<std::shared_ptr<ClipRequest>>, std::less<>> inflight_;
    std::map<std::string, std::weak_ptr<const AudioClip>, std::less<>> cache_;
    std::vector<std::shared_ptr<ClipRequest>> readyNextFrame_;

    // Loader, shared with the worker.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<Result> results_;
    bool stopping_ = false;
    // The worker decodes once the first frame has been drawn (at the second frame's
    // AfterLateUpdate); requests made before wait in jobs_.
    bool decoding_ = false;
    bool decodingOpen_ = false;  // the main thread's copy
    int framesEnded_ = 0;        // frames whose logic ended before decoding opened
    std::thread worker_;
};

}  // namespace engine::audio
