// hextanks: the client's executable. Parses the options, sets up the engine and
// runs the frame loop from the first scene of the content until the client quits.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/content/Content.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/scene/World.h"
#include "engine/system/Application.h"
#include "engine/system/Log.h"

namespace {

std::atomic<bool> gStopSignal{false};

void OnStopSignal(int) { gStopSignal = true; }

struct Options {
    bool headless = false;
    long frames = 0;  // 0: run until the client quits
    std::string dataDir;
    std::string contentDir;
};

void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "usage: hextanks [options]\n"
                 "  --headless        run without a window\n"
                 "  --frames N        quit after N frames\n"
                 "  --data-dir DIR    keep preferences in DIR (default $XDG_DATA_HOME/hextanks)\n"
                 "  --content DIR     load content from DIR\n"
                 "  --help            print this text\n");
}

// Returns 0 to go on, otherwise the exit status.
int ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "hextanks: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout);
            return -1;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames") {
            const char* v = value("--frames");
            if (!v) return 2;
            char* end = nullptr;
            long n = std::strtol(v, &end, 10);
            if (*v == '\0' || *end != '\0' || n <= 0) {
                std::fprintf(stderr, "hextanks: --frames wants a positive number, not '%s'\n", v);
                return 2;
            }
            options.frames = n;
        } else if (arg == "--data-dir") {
            const char* v = value("--data-dir");
            if (!v) return 2;
            options.dataDir = v;
        } else if (arg == "--content") {
            const char* v = value("--content");
            if (!v) return 2;
            options.contentDir = v;
        } else {
            std::fprintf(stderr, "hextanks: unknown option '%s'\n", argv[i]);
            PrintUsage(stderr);
            return 2;
        }
    }
    return 0;
}

std::filesystem::path DefaultContentDir() {
    // An installed client keeps its content beside the executable; a build tree uses the
    // repository's folder.
    std::error_code ec;
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (!ec) {
        auto installed = exe.parent_path().parent_path() / "share" / "hextanks" / "content";
        if (std::filesystem::exists(installed / "project.json", ec)) return installed;
    }
    return HEXTANKS_DEFAULT_CONTENT_DIR;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (int status = ParseOptions(argc, argv, options); status != 0) return status < 0 ? 0 : status;

    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    if (!options.dataDir.empty()) {
        try {
            engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::Open(
                options.dataDir, engine::prefs::PreferenceStore::DefaultUser()));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "hextanks: cannot use the data folder '%s': %s\n", options.dataDir.c_str(), e.what());
            return 1;
        }
    }

    std::filesystem::path contentDir =
        options.contentDir.empty() ? DefaultContentDir() : std::filesystem::path(options.contentDir);
    engine::content::Content content(contentDir);
    if (!content.LoadProject()) {
        std::fprintf(stderr, "hextanks: no usable content in '%s'\n", contentDir.c_str());
        return 1;
    }
    std::string firstScene = content.FirstScene();
    if (firstScene.empty() || !content.HasScene(firstScene)) {
        std::fprintf(stderr, "hextanks: the content in '%s' names no scene to start with\n", contentDir.c_str());
        return 1;
    }

    if (!options.headless) engine::log::Warning("hextanks: there is no window backend yet; running headless");
    engine::render::HeadlessBackend backend;
    engine::Application::SetScreenSize(backend.Width(), backend.Height());

    engine::World world;
    world.SetContent(&content);
    world.SetBackend(&backend);
    engine::audio::AudioSystem audio(
        world, {.backend = engine::audio::ChooseBackend(options.headless, std::getenv("SDL_AUDIODRIVER"))});
    world.LoadScene(firstScene);
    engine::log::Info("hextanks " + engine::Application::Version() + " starting with scene '" + firstScene + "'");

    using Clock = std::chrono::steady_clock;
    const auto framePeriod = std::chrono::microseconds(1000000 / 60);
    auto last = Clock::now();
    long frames = 0;
    while (!engine::Application::IsQuitRequested()) {
        auto now = Clock::now();
        double step = std::chrono::duration<double>(now - last).count();
        last = now;
        // A stall (a debugger, a suspended laptop) must not make every timer fire at once.
        world.Tick(step > 0.25 ? 0.25 : step);
        ++frames;
        if (gStopSignal) {
            engine::log::Info("hextanks: stopping on a signal");
            engine::Application::Quit();
        }
        if (options.frames > 0 && frames >= options.frames) engine::Application::Quit();
        std::this_thread::sleep_until(now + framePeriod);
    }
    world.Quit();
    // Commits and closes the preference store while the log still works.
    engine::prefs::PreferenceStore::SetCurrent(nullptr);
    engine::log::Info("hextanks: quit after " + std::to_string(frames) + " frames");
    return 0;
}
