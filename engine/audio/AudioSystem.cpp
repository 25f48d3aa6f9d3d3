/*
 * Loads clips on a worker thread, hands them out on the main thread, and moves the backend on once
 * per frame. LoadClipAsync queues a job, WorkerLoop decodes it into a result, and Deliver finishes
 * the waiting requests at the end of a frame. The mutex guards the job and result queues and the
 * two flags the worker reads; the caches, requests, mixers and sources are touched by the main
 * thread alone. Mixers are read from disk when first asked for and then kept.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/content/Content.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/system/Log.h"

namespace engine::audio {

AudioSystem* AudioSystem::current_ = nullptr;

void ClipRequest::Then(std::function<void(const std::shared_ptr<const AudioClip>&)> callback) {
    if (done_) {
        callback(clip_);
    } else {
        callbacks_.push_back(std::move(callback));
    }
}

void ClipRequest::Finish(std::shared_ptr<const AudioClip> clip) {
    // A request completes once; later calls change nothing.
    if (done_) return;
    done_ = true;
    clip_ = std::move(clip);
    // The list is moved out before the callbacks run, so one that calls Then again doesn't alter
    // the vector being walked. Since the request is already marked done, that nested callback runs
    // at once.
    auto callbacks = std::move(callbacks_);
    callbacks_.clear();
    for (auto& cb : callbacks) cb(clip_);
}

BackendKind ChooseBackend(bool headless, const char* sdlAudioDriver) {
    if (headless) return BackendKind::Silent;
    if (sdlAudioDriver && std::string_view(sdlAudioDriver) == "dummy") return BackendKind::Silent;
    return BackendKind::Device;
}

namespace {
std::filesystem::path DefaultSoundsDir(World& world) {
    content::Content* content = world.GetContent();
    return content ? content->Root() / "sounds" : std::filesystem::path("content/sounds");
}
}  // namespace

AudioSystem::AudioSystem(World& world, AudioOptions options)
    : world_(world),
      soundsDir_(options.soundsDir.empty() ? DefaultSoundsDir(world) : std::move(options.soundsDir)),
      decoder_(options.decoder ? std::move(options.decoder) : ClipDecoder(&DecodeClipFile)) {
    if (options.backend == BackendKind::Device) {
        std::string error;
        backend_ = OpenSdlDeviceBackend(error);
        if (!backend_) {
            // Said once per process: a machine without sound stays without it.
            static bool warned = false;
            if (!warned) log::Warning("Audio: no sound device could be opened (" + error + "); sound is off");
            warned = true;
        }
    }
    // Covers both a requested silent backend and a device that failed to open, so the backend
    // pointer is never null afterwards.
    if (!backend_) backend_ = std::make_unique<SilentBackend>();
    log::Info("Audio: " + std::string(backend_->Name()) + " output, sounds from " + soundsDir_.string());
    frameConnection_ = world_.AfterLateUpdate.Connect([this] { EndFrame(); });
    // Remembering the previous system lets a shorter-lived one take over and give the role back
    // when it is destroyed.
    previous_ = current_;
    current_ = this;
}

// The worker is joined before any member it uses is destroyed. A decode in progress is waited for,
// while queued jobs are dropped and their requests never complete. Sources are detached
// afterwards, so they no longer hold a pointer to this system.
AudioSystem::~AudioSystem() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    world_.AfterLateUpdate.Disconnect(frameConnection_);
    for (AudioSource* s : sources_) s->Detach();
    sources_.clear();
    if (current_ == this) current_ = previous_;
}

AudioSystem* AudioSystem::Current() { return current_; }

bool AudioSystem::IsValidClipName(std::string_view name) { return content::Content::IsSafeRelativePath(name); }

std::shared_ptr<ClipRequest> AudioSystem::LoadClipAsync(std::string_view name) {
    auto request = std::make_shared<ClipRequest>(std::string(name));
    if (name.empty() || !IsValidClipName(name)) {
        log::Error("AudioClip: refused the sound name '" + std::string(name) +
                   "': it must be a relative path inside the sounds folder");
        // A refused name is finished immediately and never reaches the queue, unlike the other
        // paths.
        request->Finish(nullptr);
        return request;
    }
    if (auto it = cache_.find(name); it != cache_.end()) {
        // The cache holds weak pointers, so it doesn't keep clips in memory. Locking gives the
        // request its own share, which keeps the clip alive until delivery.
        if (auto clip = it->second.lock()) {
            // Loaded already: handed over at the end of the frame like any other load.
            request->clip_ = std::move(clip);
            readyNextFrame_.push_back(request);
            return request;
        }
        cache_.erase(it);
    }
    // Requests for a name already being loaded join its list. Three calls for one name before
    // delivery make one job and three requests.
    auto [it, fresh] = inflight_.try_emplace(std::string(name));
    it->second.push_back(request);
    if (!fresh) return request;

    Job job{std::string(name), {}};
    std::filesystem::path base = soundsDir_ / std::filesystem::path(std::string(name));
    auto ext = base.extension().string();
    if (ext == ".ogg" || ext == ".wav") {
        job.candidates.push_back(base);
    } else {
        // The suffix is added to the whole name rather than replacing an extension, so "hit.v2"
        // looks for "hit.v2.ogg" and then "hit.v2.wav".
        job.candidates.push_back(std::filesystem::path(base) += ".ogg");
        job.candidates.push_back(std::filesystem::path(base) += ".wav");
    }
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // The thread is created with the first job, so a system that loads nothing has none. It
        // blocks on the mutex until this scope ends.
        if (!worker_.joinable()) worker_ = std::thread([this] { WorkerLoop(); });
    }
    wake_.notify_one();
    return request;
}

size_t AudioSystem::PendingLoads() const {
    size_t n = readyNextFrame_.size();
    for (const auto& [name, requests] : inflight_) n += requests.size();
    return n;
}

void AudioSystem::WorkerLoop() {
    std::unique_lock lock(mutex_);
    while (true) {
        // The condition is tested under the lock, so a wake-up that comes early, or before
        // decoding opens, just goes back to waiting. Stopping wins over queued jobs.
        wake_.wait(lock, [this] { return stopping_ || (decoding_ && !jobs_.empty()); });
        if (stopping_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Files are read and decoded without the lock, so the main thread can queue more work
        // meanwhile.
        lock.unlock();

        Result result{job.name, nullptr, {}};
        std::error_code ec;
        auto found = std::find_if(job.candidates.begin(), job.candidates.end(),
                                  [&](const auto& p) { return std::filesystem::is_regular_file(p, ec); });
        if (found == job.candidates.end()) {
            result.error = "no such sound";
        } else {
            try {
                result.clip = decoder_(*found, job.name, result.error);
            } catch (const std::exception& e) {
                // An exception leaving the thread function would end the process, so a standard
                // one becomes the error of this clip alone.
                result.error = e.what();
            }
            if (!result.clip && result.error.empty()) result.error = "the file could not be decoded";
            if (!result.clip) result.error = found->filename().string() + ": " + result.error;
        }

        // The lock is needed for the push and must be held again when the loop returns to the
        // wait.
        lock.lock();
        results_.push_back(std::move(result));
    }
}

void AudioSystem::Deliver() {
    std::vector<Result> results;
    {
        std::lock_guard lock(mutex_);
        // Swapping keeps the lock short and lets the callbacks below run without it, so they can
        // request further clips.
        results.swap(results_);
    }
    // Cached clips requested by the callbacks below go into the emptied list and complete next
    // frame.
    auto ready = std::move(readyNextFrame_);
    readyNextFrame_.clear();
    for (auto& request : ready) request->Finish(request->clip_);
    for (auto& result : results) {
        if (!result.clip) {
            log::Error("AudioClip '" + result.name + "': " + result.error + " (in " + soundsDir_.string() + ")");
        } else {
            // Stored before the requests finish, so a callback asking for the same name finds it
            // in the cache.
            cache_[result.name] = result.clip;
        }
        // The entry is removed before its callbacks run. After a failed load, a callback that asks
        // for the name again therefore starts a new job instead of joining a finished one.
        auto node = inflight_.extract(result.name);
        if (node.empty()) continue;
        for (auto& request : node.mapped()) request->Finish(result.clip);
    }
}

void AudioSystem::EndFrame() {
    // Sounds asked for while the client starts (the scene's loading, the first Awake and Start)
    // wait until the first picture is on the screen, so that decoding them does not hold it up.
    // The first frame is drawn after its logic ends here, so decoding opens at the end of the
    // second frame's logic.
    if (!decodingOpen_ && ++framesEnded_ >= 2) {
        decodingOpen_ = true;
        {
            std::lock_guard lock(mutex_);
            decoding_ = true;
        }
        // The worker may not exist yet; one started later sees the flag when it first tests its
        // condition.
        wake_.notify_one();
    }
    // Settings go out before the backend moves on, so this step uses current values. Delivery
    // comes last, so a voice started by a clip's callback isn't advanced by this step, and sources
    // registering from callbacks don't disturb this loop.
    for (AudioSource* s : sources_) s->PushParams();
    backend_->EndFrame(Time::UnscaledDeltaTime(), Time::FrameCount());
    Deliver();
}

void AudioSystem::Register(AudioSource& source) {
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioSystem::Unregister(AudioSource& source) { std::erase(sources_, &source); }

AudioMixer* AudioSystem::Mixer(std::string_view name) {
    // Loaded mixers are searched first, so one added in code is found without a file of that name.
    // Failures aren't remembered, and the next request tries the file again.
    for (const auto& m : mixers_) {
        if (m->Name() == name) return m.get();
    }
    if (name.empty() || !IsValidClipName(name) || name.find('/') != std::string_view::npos) {
        log::Error("AudioMixer: refused the mixer name '" + std::string(name) + "'");
        return nullptr;
    }
    auto file = soundsDir_ / "mixers" / (std::string(name) + ".json");
    std::ifstream in(file);
    if (!in) {
        log::Error("AudioMixer: no mixer '" + std::string(name) + "' (" + file.string() + ")");
        return nullptr;
    }
    // The last argument turns parse exceptions off; bad input gives a discarded value instead.
    auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded()) {
        log::Error(file.string() + ": not valid JSON");
        return nullptr;
    }
    auto mixer = AudioMixer::FromJson(std::string(name), json, file.string());
    if (!mixer) return nullptr;
    mixers_.push_back(std::move(mixer));
    return mixers_.back().get();
}

bool AudioSystem::AddMixer(std::unique_ptr<AudioMixer> mixer) {
    if (!mixer) return false;
    for (const auto& m : mixers_) {
        if (m->Name() == mixer->Name()) {
            log::Error("AudioMixer: a mixer named '" + mixer->Name() + "' exists already");
            return false;
        }
    }
    mixers_.push_back(std::move(mixer));
    return true;
}

AudioMixerGroup* AudioSystem::FindGroup(std::string_view path) {
    auto slash = path.find('/');
    AudioMixer* mixer = slash == std::string_view::npos ? nullptr : Mixer(path.substr(0, slash));
    // The path is split at the first slash: "Battle/Voices" asks mixer "Battle" for group
    // "Voices". A path without a slash skips the lookup and ends in the error below.
    AudioMixerGroup* group = mixer ? mixer->FindGroup(path.substr(slash + 1)) : nullptr;
    if (!group) log::Error("AudioMixer: no mixer group '" + std::string(path) + "' (expected MIXER/GROUP)");
    return group;
}

}  // namespace engine::audio
