// hextanks: the client's executable. Parses the options, sets up the engine and
// runs the frame loop from the first scene of the content until the client quits.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "chat/ChatWindow.h"
#include "emulator/ServerEmulator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/Content.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/SdlBackend.h"
#include "engine/scene/World.h"
#include "engine/system/Application.h"
#include "engine/system/Log.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Widget.h"
#include "friends/FriendsPartyPanel.h"
#include "lobby/Lobby.h"
#include "login/Login.h"
#include "net/ClientManager.h"
#include "net/PacketDecoder.h"
#include "net/ServerEntry.h"
#include "net/VoxanClient.h"
#include "platform/DesktopPlatforms.h"
#include "platform/SocialController.h"
#include "profile/PlayerProfileWindow.h"
#include "profile/RewardWindow.h"

namespace {

std::atomic<bool> gStopSignal{false};

// Where a scene's own interface lives (emptied on every scene change).
constexpr const char* kSceneInterface = "UIRoot2D/Wexel_Camera/SceneSpecific";
// How long an idle client (nothing to redraw) waits for an event before its next tick.
constexpr double kIdleWait = 0.05;
// How far a template shown with --show is lifted above the scene's panels.
constexpr int kShownDepth = 1000;

void OnStopSignal(int) { gStopSignal = true; }

struct Options {
    bool headless = false;
    long frames = 0;  // 0: run until the client quits
    std::string dataDir;
    std::string contentDir;
    std::string screenshot;  // write the last frame here and quit
    std::string show;        // a template to show on top of the first scene
    int width = 1280;
    int height = 720;
    std::string server;  // a game server entry to add to the list and choose
    std::string caFile;  // trusted certificates of the game server, for this run
};

void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "usage: hextanks [options]\n"
                 "  --headless        run without a window\n"
                 "  --frames N        quit after N frames\n"
                 "  --data-dir DIR    keep preferences in DIR (default $XDG_DATA_HOME/hextanks)\n"
                 "  --content DIR     load content from DIR\n"
                 "  --size WxH        window size (default 1280x720)\n"
                 "  --screenshot FILE draw the frames (--frames, default 1) offscreen, write the last\n"
                 "                    one to FILE as PNG and quit; needs no display\n"
                 "  --show TEMPLATE   show a template over the login scene (e.g. Dev/WidgetGallery)\n"
                 "  --server ENTRY    add this game server to the login's list and choose it; ENTRY is\n"
                 "                    tls://HOST[:PORT], tcp://127.0.0.1[:PORT] (plain TCP, loopback only\n"
                 "                    unless the setting allow_plain_tcp is on), HOST[:PORT] (TLS),\n"
                 "                    [IPv6]:PORT or EMULATOR; the default port is 4530\n"
                 "  --ca-file FILE    trust the game server's certificate from this PEM file instead of\n"
                 "                    the system's (the setting ca_file does the same for every run)\n"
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
        } else if (arg == "--screenshot") {
            const char* v = value("--screenshot");
            if (!v) return 2;
            options.screenshot = v;
        } else if (arg == "--show") {
            const char* v = value("--show");
            if (!v) return 2;
            options.show = v;
        } else if (arg == "--size") {
            const char* v = value("--size");
            if (!v) return 2;
            int w = 0, h = 0;
            char extra = 0;
            if (std::sscanf(v, "%dx%d%c", &w, &h, &extra) != 2 || w < 64 || h < 64 || w > 8192 || h > 8192) {
                std::fprintf(stderr, "hextanks: --size wants WIDTHxHEIGHT (64 to 8192), not '%s'\n", v);
                return 2;
            }
            options.width = w;
            options.height = h;
        } else if (arg == "--server") {
            const char* v = value("--server");
            if (!v) return 2;
            // The plain-TCP policy is applied once the preferences are open; the form here.
            if (ServerEntryReading r = ReadServerEntry(v, true); !r.entry) {
                std::fprintf(stderr, "hextanks: --server '%s': %s\n          (forms: %s)\n", v, r.error.c_str(),
                             ServerEntryForms);
                return 2;
            }
            options.server = v;
        } else if (arg == "--ca-file") {
            const char* v = value("--ca-file");
            if (!v) return 2;
            std::error_code ec;
            if (!std::filesystem::is_regular_file(v, ec)) {
                std::fprintf(stderr, "hextanks: --ca-file '%s' is not a readable file\n", v);
                return 2;
            }
            options.caFile = v;
        } else {
            std::fprintf(stderr, "hextanks: unknown option '%s'\n", argv[i]);
            PrintUsage(stderr);
            return 2;
        }
    }
    if (options.headless && !options.screenshot.empty()) {
        std::fprintf(stderr, "hextanks: --screenshot draws, --headless does not: use one of them\n");
        return 2;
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
    sigaction(SIGHUP, &action, nullptr);  // the terminal went away: quit as on SIGTERM

    // The player's settings and log-in live here: a folder that cannot be used stops the client,
    // whether it was given or is the default, rather than running on and forgetting them.
    {
        const std::filesystem::path dataDir =
            options.dataDir.empty() ? engine::prefs::PreferenceStore::DefaultDirectory()
                                    : std::filesystem::path(options.dataDir);
        try {
            engine::prefs::PreferenceStore::SetCurrent(
                engine::prefs::PreferenceStore::Open(dataDir, engine::prefs::PreferenceStore::DefaultUser()));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "hextanks: cannot use the data folder '%s': %s\n", dataDir.c_str(), e.what());
            if (options.dataDir.empty()) std::fprintf(stderr, "          give another one with --data-dir DIR\n");
            return 1;
        }
    }

    // What the network client receives goes to the decoder and the receiver; the name
    // "EMULATOR" is served by the local emulator.
    VoxanClient::SetMessageDispatcher(&PacketDecoder::Dispatch);
    ServerEmulator::Install();
    ChatWindow::InstallHooks();
    ClientManager::InstallConsoleSenders();
    Lobby::ConnectEvents();
    RewardWindow::ConnectEvents();
    FriendsPartyPanel::Install();
    PlayerProfileWindow::ConnectFriends();
    // A platform's friends who play reach the friends model after a platform log-in.
    Orvan::PlatformServices::SocialController::SetFriendsReceiver(
        [](AccountSource source, const std::map<std::string, Orvan::PlatformServices::SocialFriend>& friends) {
            SocialFriendsMap stored;
            for (const auto& [uid, f] : friends)
                stored[uid] = std::make_shared<SocialFriend>(f.source, f.profile, f.imageUrl);
            FriendsPartyPanel::OnSocialGetFriends(source, std::move(stored));
        });

    if (!options.caFile.empty()) VoxanClient::TransportSettings.caFile = options.caFile;
    if (!options.server.empty()) {
        ServerEntryReading r =
            ReadServerEntry(options.server, VoxanClient::EffectiveTransportSettings().allowPlainTextToRemote);
        if (!r.entry) {
            std::fprintf(stderr, "hextanks: --server '%s': %s\n", options.server.c_str(), r.error.c_str());
            return 2;
        }
        Login::AddServer(options.server, options.server);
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

    if (!options.show.empty() && !content.HasTemplate(options.show)) {
        std::fprintf(stderr, "hextanks: no template '%s' to show in '%s'\n", options.show.c_str(), contentDir.c_str());
        return 2;
    }

    engine::ui::Localization::LoadFromContent(content);

    // The window backend unless --headless; a screenshot is drawn offscreen so that it needs no
    // display. Without a display the client says so and stops instead of running unseen.
    std::unique_ptr<engine::render::Backend> backend;
    engine::render::SdlBackend* sdl = nullptr;
    const bool screenshot = !options.screenshot.empty();
    if (options.headless) {
        auto headless = std::make_unique<engine::render::HeadlessBackend>(options.width, options.height);
        engine::Application::SetScreenSize(headless->Width(), headless->Height());
        backend = std::move(headless);
    } else {
        // Without a display there is nothing to try: asking the video library anyway only makes
        // it print its own complaints (a missing runtime folder) before this client's message.
        const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
        if (!screenshot && !display) {
            std::fprintf(stderr,
                         "hextanks: cannot open a window: there is no display (DISPLAY or WAYLAND_DISPLAY must name one)\n"
                         "          use --headless to run without a window, or --screenshot FILE to draw offscreen\n");
            return 1;
        }
        std::string error;
        auto window = engine::render::SdlBackend::Create(
            {options.width, options.height, "hextanks " + engine::Application::Version(), screenshot}, &error);
        if (!window) {
            std::fprintf(stderr,
                         "hextanks: cannot open a window: %s\n"
                         "          (is there a display? DISPLAY or WAYLAND_DISPLAY must name one)\n"
                         "          use --headless to run without a window, or --screenshot FILE to draw offscreen\n",
                         error.c_str());
            return 1;
        }
        sdl = window.get();
        backend = std::move(window);
    }
    if (screenshot && options.frames == 0) options.frames = 1;

    engine::World world;
    world.SetContent(&content);
    world.SetBackend(backend.get());
    // A screenshot is a picture: it opens no sound device.
    engine::audio::AudioSystem audio(world, {.backend = engine::audio::ChooseBackend(options.headless || screenshot,
                                                                                     std::getenv("SDL_AUDIODRIVER"))});
    // The social platforms and analytics this build has, from the settings.
    Orvan::PlatformServices::DesktopPlatforms::Install(world);
    world.LoadScene(firstScene);
    // --show: the template over the login scene, for as long as that scene stays (the loaders
    // bring the player there from the first scene). A template with an interface root of its own
    // stands beside the scene's; any other goes under the scene's interface.
    bool shown = false;
    if (!options.show.empty()) {
        world.SceneLoaded.Connect([&](const std::string& scene) {
            if (shown || scene != "login") return;
            shown = true;
            std::shared_ptr<const engine::content::Template> templ = content.LoadTemplate(options.show);
            const bool ownRoot = templ && !templ->roots.empty() &&
                                 std::any_of(templ->roots.front().components.begin(),
                                             templ->roots.front().components.end(),
                                             [](const engine::content::ComponentSpec& c) { return c.type == "UIRoot"; });
            engine::GameObject* parent = ownRoot ? nullptr : world.Find(kSceneInterface);
            engine::GameObject* built = templ ? engine::Instantiate(*templ, parent ? &parent->GetTransform() : nullptr)
                                              : nullptr;
            if (!built) {
                std::fprintf(stderr, "hextanks: the template '%s' could not be shown\n", options.show.c_str());
                engine::Application::Quit();
                return;
            }
            // Over everything of the scene: its panels are lifted above the scene's own.
            if (!built->GetComponent<engine::ui::Panel>()) built->AddComponent<engine::ui::Panel>();
            for (auto* panel : built->GetComponentsInChildren<engine::ui::Panel>(true)) {
                panel->SetDepth(panel->Depth() + kShownDepth);
            }
        });
    }
    engine::log::Info("hextanks " + engine::Application::Version() + " starting with scene '" + firstScene + "'");

    using Clock = std::chrono::steady_clock;
    const auto framePeriod = std::chrono::microseconds(1000000 / 60);
    auto last = Clock::now();
    long frames = 0;
    while (!engine::Application::IsQuitRequested()) {
        auto now = Clock::now();
        double step = std::chrono::duration<double>(now - last).count();
        last = now;
        if (screenshot) step = 1.0 / 60.0;  // the same picture on every machine
        if (sdl && screenshot && frames + 1 == options.frames) sdl->RequestScreenshot(options.screenshot);
        // A stall (a debugger, a suspended laptop) must not make every timer fire at once.
        world.Tick(step > 0.25 ? 0.25 : step);
        ++frames;

        if (gStopSignal) {
            engine::log::Info("hextanks: stopping on a signal");
            engine::Application::Quit();
        }
        if (options.frames > 0 && frames >= options.frames) engine::Application::Quit();
        // Once quit has been asked for, the loop ends at once rather than after one more wait.
        if (!screenshot && !engine::Application::IsQuitRequested()) {
            if (world.LastFrameDrawn()) {
                std::this_thread::sleep_until(now + framePeriod);
            } else {
                // The picture did not change and no input came: wait for the next event, but
                // tick often enough for the network, timers and routines.
                backend->WaitForEvents(kIdleWait);
            }
        }
    }
    world.Quit();
    Orvan::PlatformServices::DesktopPlatforms::Uninstall();
    int status = 0;
    if (sdl && screenshot && sdl->ScreenshotState() != 1) {
        std::fprintf(stderr, "hextanks: the screenshot '%s' was not written\n", options.screenshot.c_str());
        status = 1;
    }
    // Commits and closes the preference store while the log still works.
    engine::prefs::PreferenceStore::SetCurrent(nullptr);
    engine::log::Info("hextanks: quit after " + std::to_string(frames) + " frames");
    world.Clear();
    return status;
}
