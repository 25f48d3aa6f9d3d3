/*
 * Runs the life of a scene and the interface state that outlasts it. Awake takes over the static
 * Instance and, while no interface camera is held, builds the interface; Start registers the
 * scene's cameras, releases the control lock and announces the entry. Each Update of the current
 * manager runs the window queue and then the notification texts. LoadLevel locks the controls, and
 * a routine a frame later tears down what belongs to the mode being left and loads the next scene.
 * The statics carry mode, panels, texts and lock cause from one manager to the next, while
 * objects, cameras and windows start empty.
 */
#include "core/SceneManager.h"

#include <algorithm>

#include "core/ClientEvents.h"
#include "core/Effects.h"
#include "core/Spawner.h"
#include "core/ConfirmWindow.h"
#include "core/GlobalSettings.h"
#include "core/Helper.h"
#include "core/LoadingScreen.h"
#include "core/Log.h"
#include "core/SettingsWindow.h"
#include "core/TextTheme.h"
#include "core/WindowBase.h"
#include "core/WindowsQueue.h"
#include "core/sound/SoundController.h"
#include "core/sound/SoundManager.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/system/Application.h"
#include "engine/ui/Anchor.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Tooltip.h"
#include "engine/ui/Widget.h"

ENGINE_COMPONENT(SceneManager)

using engine::GameObject;
using engine::Ptr;

engine::Ptr<SceneManager> SceneManager::Instance;
GameMode SceneManager::prevGameMode = GameMode::None;
GameMode SceneManager::gameMode = GameMode::None;
engine::Ptr<GameObject> SceneManager::wexelCameraGO;
engine::Ptr<engine::ui::EventSystem> SceneManager::wexelCamera;
engine::Ptr<GameObject> SceneManager::UIRoot2DGO;
engine::Ptr<GameObject> SceneManager::textNotificationPanel;
engine::Ptr<GameObject> SceneManager::sceneSpecificRoot;
engine::Ptr<GameObject> SceneManager::FadePanel;
engine::Ptr<GameObject> SceneManager::CacheGO;
std::vector<NotificationTextRef> SceneManager::textNotificationsQueue = [] {
    std::vector<NotificationTextRef> queue;
    queue.reserve(16);
    return queue;
}();
// Means nothing until gPreTimeoutSaved is true; OnApplicationQuit tests that flag and not this
// value.
int SceneManager::preTimeout = -1;
engine::Ptr<GameObject> SceneManager::lockControlsPanel;
bool SceneManager::useMouse = false;
engine::Signal<GameMode, GameMode> SceneManager::GameModeChanged;
std::string SceneManager::lockCause;

namespace {

// Whether the sleep time-out of the first start has been saved (the saved value itself may be
// any of the platform's values, so it cannot mark this).
bool gPreTimeoutSaved = false;

// Seconds of a notification text's appearance and disappearance around its visible time.
constexpr float kTextStartTime = 0.1f;
constexpr float kTextEndTime = 0.3f;

// Logs a missing child and still returns null, so set-up carries on; users of the stored pointers
// such as SetLockControls and processNotifications test them first.
GameObject* RequireChild(GameObject* parent, std::string_view name) {
    GameObject* found = Helper::FindChild(parent, name);
    if (!found) Log::error("SceneManager - the interface root has no object '{0}'", name);
    return found;
}

// The interface's texts: the content's tables, read once, and the lookup the helpers use.
void installLocalization() {
    engine::World* world = engine::World::Current();
    // The tables are read only while no language is known and the world has content. The localizer
    // below is installed either way.
    if (engine::ui::Localization::KnownLanguages().empty() && world && world->GetContent()) {
        engine::ui::Localization::LoadFromContent(*world->GetContent());
    }
    Helper::SetLocalizer([](std::string_view key) -> std::optional<std::string> {
        // An unknown key comes back as nullopt, which keeps "no such text" apart from a text that
        // is empty.
        if (!engine::ui::Localization::Exists(key)) return std::nullopt;
        return engine::ui::Localization::Get(key);
    });
}

}  // namespace

std::string GameModeName(GameMode mode) {
    switch (mode) {
        case GameMode::None: return "None";
        case GameMode::Login: return "Login";
        case GameMode::Lobby: return "Lobby";
        case GameMode::Battlefield: return "Battlefield";
    }
    // Reached only by a value outside the named ones, for example one cast from an integer: 7
    // would give "7".
    return std::to_string(static_cast<int>(mode));
}

std::string SceneTypeFlagsName(SceneTypeFlags flags) {
    switch (flags) {
        case SceneTypeFlags::None: return "None";
        case SceneTypeFlags::Login: return "Login";
        case SceneTypeFlags::Lobby: return "Lobby";
        case SceneTypeFlags::Battlefield: return "Battlefield";
        case SceneTypeFlags::GameScene: return "GameScene";
    }
    // The switch compares the whole value, so a combination of flags without a name of its own is
    // printed as its number.
    return std::to_string(static_cast<int>(flags));
}

// ---- Creation and frame ----

void SceneManager::Deserialize(engine::content::Fields& fields) { fields.Get("guiAtlases", guiAtlases); }

void SceneManager::Awake() {
    // Taken before anything else, so that code called below which goes through Instance already
    // meets this manager and not the previous scene's.
    Instance = this;
    WindowsQueue::OnSceneChanged();
    // Walks from the back because erase shifts the later elements down: with entries 0 to 3,
    // erasing 2 moves only 3, which has been checked. Texts without the flag stay queued for the
    // new scene.
    for (size_t i = textNotificationsQueue.size(); i-- > 0;) {
        if (textNotificationsQueue[i]->flags == WindowInfoFlags::RemoveAfterChangeScene ||
            HasAllFlags(textNotificationsQueue[i]->flags, WindowInfoFlags::RemoveAfterChangeScene)) {
            textNotificationsQueue.erase(textNotificationsQueue.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    GetTransform().SetLocalPosition(glm::vec3(0.f));
    // The interface camera doubles as the mark of a finished set-up: once it is held, later
    // scenes' managers reuse the static panels instead of building them again.
    if (!wexelCameraGO) firstSetUp();
    // A text still on screen came from the previous scene's pool, which the load destroyed.
    Helper::DestroyChildren(textNotificationPanel.Get(), "TextEffect");
    if (FadePanel) FadePanel->SetActive(false);
    // The camera map belongs to this manager and starts empty, so the lasting interface camera has
    // to be entered anew in each scene.
    cameras[CameraType::Wexel_Camera] = wexelCameraGO;
}

void SceneManager::createSoundManager() {
    using Orvan::Sound::SoundController;
    Helper::CreateSingleton("SoundManager", "SoundsManager", false);
    // Both providers read the current value at the time of the call, so a later change of mode or
    // language needs no new registration.
    SoundManager::SetGameModeProvider([] { return gameMode; });
    SoundController::SetLanguageProvider([] { return engine::ui::Localization::Language(); });
    // Connected once per process: the first manager's set-up runs once.
    GameModeChanged.Connect([](GameMode previous, GameMode current) {
        // The instances are looked up at each emission and not captured, so the connection holds
        // no pointer to a manager or controller and skips one that is absent.
        if (SoundManager* manager = SoundManager::Instance()) manager->OnGameModeChanged(previous, current);
        if (SoundController* controller = SoundController::Instance()) controller->OnGameModeChanged(previous, current);
    });
    engine::ui::Localization::LanguageChanged().Connect([](const std::string&) {
        if (SoundController* controller = SoundController::Instance()) controller->OnLocalizationChanged();
    });
}

void SceneManager::firstSetUp() {
    // Analytics start-up belongs to the analytics service, which adds it when it exists.
    UIRoot2DGO = Helper::CreateSingleton("_NoBundle/UIRoot2D", "UIRoot2D", true);
    if (!UIRoot2DGO) Log::error("SceneManager - no interface root '_NoBundle/UIRoot2D'");
    Log::InitLogger(UIRoot2DGO.Get());
    // Comes before the language choice and the sound set-up, because the sound controller's
    // language provider reads Localization.
    installLocalization();
    SettingsWindow::InitLanguage();
    createSoundManager();
    engine::Application::SetRunInBackground(true);

    GameObject* camera = Helper::FindInScene("Wexel_Camera");
    if (!camera) {
        Log::error("SceneManager - the scene has no object 'Wexel_Camera'");
        // Everything below hangs on this camera: the panels are its children and the key settings
        // belong to its event system.
        return;
    }
    wexelCameraGO = camera;
    wexelCamera = camera->GetComponent<engine::ui::EventSystem>();
    if (!wexelCamera) Log::error("SceneManager - 'Wexel_Camera' has no input handling");

    FadePanel = Helper::CreateChild(camera, "_NoBundle/FadePanel", false);
    if (FadePanel) {
        if (auto* anchor = FadePanel->GetComponent<engine::ui::Anchor>()) anchor->SetCamera(camera);
    }
    CacheGO = RequireChild(camera, "Cache");
    if (CacheGO) CacheGO->SetActive(false);
    // An existing confirm window is kept; a second one is not created beside it.
    if (!ConfirmWindow::Instance) Helper::CreateChild(camera, "GUI/ConfirmWindow", false);
    sceneSpecificRoot = RequireChild(camera, "SceneSpecific");
    lockControlsPanel = RequireChild(camera, "LockControlsPanel");
    textNotificationPanel = RequireChild(camera, "TN_Panel");

    // The platform's value must be read before NeverSleep replaces it, and only once: a second
    // read would return NeverSleep, and quitting would then restore that instead of the user's
    // setting.
    if (!gPreTimeoutSaved) {
        preTimeout = engine::Application::SleepTimeout();
        gPreTimeoutSaved = true;
        engine::Application::SetSleepTimeout(engine::Application::NeverSleep);
    }
    if (wexelCamera) {
        // Windows handle Escape and Enter themselves.
        wexelCamera->SetSubmitKey(engine::KeyCode::None);
        wexelCamera->SetCancelKey(engine::KeyCode::None);
    }
    engine::Application::SetQualityLevel(
        GlobalSettings::GetInt("KilnGraphicsQuality", engine::Application::QualityLevel()));
    // A count of 2 waits for two screen refreshes per frame, so a 60 Hz screen runs at 30 frames a
    // second with energy saving and at 60 without it.
    engine::Application::SetVSyncCount(GlobalSettings::GetBool("EnergySaving", false) ? 2 : 1);
}

void SceneManager::Start() {
    useMouse = wexelCamera ? wexelCamera->UseMouse() : false;
    // Relies on the mode having been set before Start runs; set later, the battle cameras would
    // not be registered and battleEntered would not be emitted.
    if (gameMode == GameMode::Battlefield) {
        GameObject* main = Helper::FindInScene("BattlefieldMainCamera");
        // The main camera goes by one of two names; the second is tried only when the first is not
        // in the scene. A camera that is not found is simply left unregistered.
        if (!main) main = Helper::FindInScene("BattlefieldMainCamera_RenderQueue");
        if (main) AddCamera(CameraType::MainCamera, main);
        if (GameObject* unitGui = Helper::FindInScene("UnitGUICamera")) AddCamera(CameraType::UnitGUICamera, unitGui);
        if (GameObject* minimap = Helper::FindInScene("MinimapCamera")) AddCamera(CameraType::Minimap_Camera, minimap);
    }
    // Ends the lock that ShowLoading took when LoadLevel began, and clears any lock cause carried
    // over from the previous scene.
    SetLockControls(false);
    // The spawner sits on this manager's own object. loadLevel empties Spawner::Instance before
    // the next load, which is what makes the next scene's Start create a fresh one.
    if (!Spawner::Instance) {
        GetGameObject()->AddComponent<Spawner>();
        if (Spawner::Instance) Spawner::Instance->AddCache("GUI/TextEffect");
    }
    if (textNotificationPanel) {
        textNotificationPanel->GetTransform().SetLocalPosition(gameMode == GameMode::Battlefield
                                                                   ? glm::vec3(0.f, -80.f, 0.f)
                                                                   : glm::vec3(0.f, -58.f, 0.f));
    }
    // Emitted last, once cameras, spawner and text panel are ready for the listeners. In battle
    // the general entry comes before the battle's own.
    ClientEvents::sceneEntered.Emit(gameMode);
    if (gameMode == GameMode::Battlefield) ClientEvents::battleEntered.Emit();
}

void SceneManager::Update() {
    // While two managers overlap during a scene change, only the current one works; otherwise the
    // chat tick and both queues would run twice in a frame.
    if (Instance.Get() != this) return;
    ClientEvents::chatTick.Emit();
    WindowsQueue::Update();
    processNotifications();
}

void SceneManager::OnDestroy() {
    // The next scene's Awake may already have put its own manager here, and clearing the pointer
    // regardless would leave that scene without an Instance.
    if (Instance.Get() == this) Instance.Reset();
}

void SceneManager::OnApplicationQuit() {
    if (Instance.Get() != this) return;
    if (gPreTimeoutSaved) engine::Application::SetSleepTimeout(preTimeout);
    ClientEvents::chatStop.Emit("Application close");
}

// ---- Scene loads ----

void SceneManager::LoadLevel(std::string pSceneName, GameMode pCurGameMode) {
    // This is the mode being left, not the one being entered: loadLevel uses it to choose what to
    // tear down. None stands for the current mode.
    if (pCurGameMode == GameMode::None && Instance) pCurGameMode = gameMode;
    // Leaving the lobby tells the lobby first; that call comes with the lobby's controller.
    ShowLoading(0, -1.f);
    if (SceneManager* manager = Instance.Get()) {
        // The routine runs on the current manager, so the teardown needs one. Without a manager
        // the scene is loaded directly, with no teardown and no leave events.
        manager->StartRoutine("LoadLevel", manager->loadLevel(std::move(pSceneName), pCurGameMode));
    } else if (engine::World* world = engine::World::Current()) {
        Log::warning("SceneManager.LoadLevel - no scene manager; loading '{0}' directly", pSceneName);
        world->LoadScene(std::move(pSceneName));
    }
}

// Both parameters are taken by value because the routine outlives the LoadLevel call; a reference
// to the caller's string could dangle after the first wait.
engine::Routine SceneManager::loadLevel(std::string sceneName, GameMode curMode) {
    // Nothing below runs in the frame of the LoadLevel call, so the caller's code finishes with
    // the old scene still whole and the loading screen already requested.
    co_await engine::NextFrame{};
    engine::ui::Tooltip::Hide();
    // This root hangs under the interface camera, which is kept from scene to scene, so its
    // children would outlast the load if they were not destroyed here.
    Helper::DestroyChildren(sceneSpecificRoot.Get());
    // Drops the pointer only. Start creates a spawner when it finds none, so a pointer left here
    // could stop the next scene from getting its own.
    Spawner::Instance.Reset();
    if (curMode == GameMode::Battlefield) {
        RemoveCamera(CameraType::UnitGUICamera, true);
        ClientEvents::battleLeft.Emit();
    } else if (curMode == GameMode::Lobby) {
        RemoveCamera(CameraType::Hangar_Camera, true);
        RemoveCamera(CameraType::Shop_Camera, true);
        RemoveCamera(CameraType::Consumes_Camera, true);
    }
    // Follows the mode's own teardown, so listeners find the cameras of that mode already taken
    // out, and in battle they hear battleLeft first.
    ClientEvents::sceneLeft.Emit(curMode);
    if (sceneName == "login") ClientEvents::chatStop.Emit("Player logoff");
    GetGameObject()->GetWorld().LoadScene(sceneName);
}

void SceneManager::ShowLoading(int screenNum, float progress) {
    // The lock comes before the check for a screen, so the controls are blocked even when there is
    // nothing to show. HideLoading or the next scene's Start releases it.
    SetLockControls(true);
    if (LoadingScreen* screen = LoadingScreen::Instance.Get()) {
        screen->Show(screenNum, progress);
    } else {
        Log::error("SceneManager.ShowLoading - there is no loading screen");
    }
}

void SceneManager::HideLoading() {
    SetLockControls(false);
    if (LoadingScreen* screen = LoadingScreen::Instance.Get()) screen->Hide();
}

// ---- Control lock ----

bool SceneManager::LockControls() { return lockControlsPanel && lockControlsPanel->ActiveSelf(); }

// Acts whatever the cause: it forgets the holder even when there is no panel. Each lock also puts
// the depth back to 10, so a caller wanting another depth must call SetLockControlsDepth after
// locking.
void SceneManager::SetLockControls(bool state) {
    lockCause.clear();
    if (!lockControlsPanel) return;
    if (state) SetLockControlsDepth(10);
    lockControlsPanel->SetActive(state);
}

void SceneManager::SetLockControls(std::string_view cause, bool state) {
    // The first named cause owns the lock. After "A" locks, a lock or unlock by "B" is ignored
    // until "A" releases it or the overload without a cause is called. With no cause stored, any
    // caller gets through, unlocking included.
    if (!lockCause.empty() && lockCause != cause) return;
    SetLockControls(state);
    // Must follow the call above, which clears lockCause. After an unlock it stays empty, leaving
    // the lock free for the next cause.
    if (state) lockCause = std::string(cause);
}

int SceneManager::LockControlsDepth() {
    if (!lockControlsPanel) return 0;
    auto* panel = lockControlsPanel->GetComponent<engine::ui::Panel>();
    return panel ? panel->Depth() : 0;
}

void SceneManager::SetLockControlsDepth(int depth) {
    if (!lockControlsPanel) return;
    if (auto* panel = lockControlsPanel->GetComponent<engine::ui::Panel>()) panel->SetDepth(depth);
}

// ---- Game mode ----

void SceneManager::SetGameMode(GameMode value) {
    // Saved before the overwrite. Setting the same mode twice therefore makes both fields equal,
    // and the signal is still emitted.
    prevGameMode = gameMode;
    gameMode = value;
    switch (value) {
        case GameMode::Login: curSceneGameModeFlag = SceneTypeFlags::Login; break;
        case GameMode::Lobby: curSceneGameModeFlag = SceneTypeFlags::Lobby; break;
        case GameMode::Battlefield: curSceneGameModeFlag = SceneTypeFlags::Battlefield; break;
        // GameMode::None lands here too. With the scene flag at None, windows that name a scene
        // are refused while texts are all let through.
        default:
            curSceneGameModeFlag = SceneTypeFlags::None;
            Log::warning("SceneManager.GameMode - unknown SceneTypeFlags for GameMode={0}", static_cast<int>(value));
            break;
    }
    // Emitted after the mode and the scene flag are both updated, so a handler that queries either
    // sees the new state.
    if (!GameModeChanged.Empty()) GameModeChanged.Emit(prevGameMode, gameMode);
}

bool SceneManager::IsUsableWindowFlags(SceneTypeFlags sceneFlags) {
    if (sceneFlags == SceneTypeFlags::None) return true;
    SceneTypeFlags current = Instance ? Instance->curSceneGameModeFlag : SceneTypeFlags::None;
    // None is tested by itself because a flag without bits would count as contained in any set,
    // and windows must wait until the scene's flag is known.
    return current != SceneTypeFlags::None && HasAllFlags(sceneFlags, current);
}

bool SceneManager::IsUsableTextFlags(SceneTypeFlags sceneFlags) {
    if (sceneFlags == SceneTypeFlags::None) return true;
    SceneTypeFlags current = Instance ? Instance->curSceneGameModeFlag : SceneTypeFlags::None;
    // Passes when the current flag has no bit outside sceneFlags. With example bits, current 2
    // against 6 leaves 0 and passes, while 1 against 6 leaves 1 and is refused. A current flag
    // without bits leaves 0 and passes too.
    return (FlagBits(current) & ~FlagBits(sceneFlags)) == 0;
}

// ---- Server objects ----

engine::Component* SceneManager::findObject(int64_t guid) const {
    // The scan may stop at the first match because addObject keeps one entry per GUID. Null means
    // either an unknown GUID or an entry whose object is gone.
    for (const auto& [id, object] : objects) {
        if (id == guid) return object.Get();
    }
    return nullptr;
}

std::vector<engine::Component*> SceneManager::liveObjects() const {
    std::vector<engine::Component*> out;
    for (const auto& [guid, object] : objects) {
        // Entries whose object has been destroyed stay in the list until removed, so they are
        // skipped here; FindObjectByName and Objects can then use each pointer without a test.
        if (object) out.push_back(object.Get());
    }
    return out;
}

void SceneManager::addObject(int64_t guid, engine::Component* object) {
    for (auto& [id, entry] : objects) {
        if (id == guid) {
            // The newcomer takes over the old entry's place and does not go to the end. With GUIDs
            // 5 and 9 held, a new object for 5 is still searched before 9.
            entry = object;
            return;
        }
    }
    objects.emplace_back(guid, object);
}

void SceneManager::removeObject(int64_t guid) {
    // Matches by GUID alone, whichever object holds the entry at that time. An unknown GUID
    // changes nothing.
    std::erase_if(objects, [guid](const auto& entry) { return entry.first == guid; });
}

// ---- Cameras ----

void SceneManager::AddCamera(CameraType type, GameObject* camera) { cameras[type] = camera; }

GameObject* SceneManager::GetCamera(CameraType type) const {
    auto it = cameras.find(type);
    // Null covers both a type that was never added and one that RemoveCamera emptied, since that
    // leaves the key in the map.
    return it == cameras.end() ? nullptr : it->second.Get();
}

void SceneManager::RemoveCamera(CameraType type, bool destroy) {
    auto it = cameras.find(type);
    if (it == cameras.end()) return;
    // Read out before the entry is reset, as the entry cannot name the camera afterwards. With
    // destroy false the camera is only forgotten and stays in the scene.
    GameObject* camera = it->second.Get();
    it->second.Reset();
    if (destroy && camera) {
        camera->GetTransform().SetParent(nullptr);
        camera->GetWorld().Destroy(camera);
    }
}

void SceneManager::EnableCamera(CameraType type, bool state) {
    if (GameObject* camera = GetCamera(type)) camera->SetActive(state);
}

void SceneManager::EnableCameras(CameraType mask, bool state) {
    for (CameraType type : {CameraType::None, CameraType::MainCamera, CameraType::UnitGUICamera,
                            CameraType::Wexel_Camera, CameraType::Minimap_Camera, CameraType::Hangar_Camera,
                            CameraType::Shop_Camera, CameraType::Consumes_Camera}) {
        // A type is switched when all its bits lie in the mask: with example bits, mask 6 covers
        // types 2 and 4 but not 8. A type without bits passes for any mask. EnableCamera skips
        // types that have no camera.
        if ((FlagBits(type) & ~FlagBits(mask)) == 0) EnableCamera(type, state);
    }
}

// ---- Interface ----

void SceneManager::ShowFPS(bool state) {
    if (!wexelCameraGO) return;
    if (state) {
        GameObject* counter = Helper::CreateChild(wexelCameraGO.Get(), "_NoBundle/FPSCounter", true);
        if (counter) {
            if (auto* anchor = counter->GetComponent<engine::ui::Anchor>()) anchor->SetCamera(wexelCameraGO.Get());
        }
    } else {
        Helper::DestroyChildren(wexelCameraGO.Get(), "FPSCounter");
    }
}

void SceneManager::InitAnchors(GameObject* root) {
    if (!root) return;
    const float inset = Helper::SafeArea() ? Helper::SafeArea()->First : 0.f;
    for (auto* anchor : root->GetComponentsInChildren<engine::ui::Anchor>(true)) {
        anchor->SetCamera(wexelCameraGO.Get());
        glm::vec2 offset = anchor->PixelOffset();
        switch (anchor->Side()) {
            case engine::ui::Pivot::BottomLeft:
            case engine::ui::Pivot::Left:
            case engine::ui::Pivot::TopLeft: offset.x += inset; break;
            case engine::ui::Pivot::TopRight:
            case engine::ui::Pivot::Right:
            case engine::ui::Pivot::BottomRight: offset.x -= inset; break;
            default: break;
        }
        // The inset is added to the present offset, so each call on the same root moves its
        // anchors further. With an inset of 40, a left anchor at 10 goes to 50 and a right one at
        // -10 to -50; a second call would give 90 and -90.
        anchor->SetPixelOffset(offset);
    }
}

void SceneManager::OnSocialNetworkLogout() {
    ConfirmWindow::ShowConfirmWindow(
        ConfirmBtnType::Ok, Helper::Localize("GameTitle"),
        "You are logged out from the social network - please restart the game.", 1000,
        [](const WindowInfoRef&) { engine::Application::Quit(); }, WindowShowFlags::None, 11);
}

// ---- Open-window stack ----

bool SceneManager::IsOpenWindow() const { return !openedWindows.empty(); }
// Counts entries, including a window pushed twice or one destroyed without being taken off the
// stack. OpenWindows can return null for the latter, so its callers have to test each pointer.
int SceneManager::OpenWindowsCount() const { return static_cast<int>(openedWindows.size()); }

std::vector<WindowBase*> SceneManager::OpenWindows() const {
    std::vector<WindowBase*> out;
    for (const auto& w : openedWindows) out.push_back(w.Get());
    return out;
}

WindowBase* SceneManager::LastOpenedWindow() const {
    // Null means an empty stack or a top entry whose window is gone.
    return openedWindows.empty() ? nullptr : openedWindows.back().Get();
}

bool SceneManager::TakeEscapeRelease() {
    const uint64_t frame = engine::Time::FrameCount();
    // If two windows ask in frame 120, the first gets true and the second false; in frame 121 the
    // release can be taken again.
    if (escapeTakenFrame == frame) return false;
    escapeTakenFrame = frame;
    return true;
}

void SceneManager::SetLastOpenedWindow(WindowBase* window) {
    if (window) {
        // A repeated window is only logged and still pushed, so it then holds two entries and
        // takes two pops to leave.
        if (std::any_of(openedWindows.begin(), openedWindows.end(), [&](const auto& w) { return w.Get() == window; })) {
            Log::warning("SceneManager.OpenedWindow - {0} already set to openedWindows openedWindows.Count={1}",
                         window->GetGameObject()->Name(), openedWindows.size());
        }
        openedWindows.emplace_back(window);
    } else if (!openedWindows.empty()) {
        // Pops whatever is on top without knowing which window is closing. To take out a window
        // that may lie deeper, use RemoveOpenedWindow.
        openedWindows.pop_back();
    }
    // The battle's input and camera and the lobby's hangar follow the stack here once those
    // scenes' controllers exist.
}

void SceneManager::RemoveOpenedWindow(WindowBase* window) {
    // Removes every entry of the window, duplicates included, and keeps the order of the rest.
    std::erase_if(openedWindows, [&](const auto& w) { return w.Get() == window; });
}

bool SceneManager::IsWindowOpen(WindowType type) const {
    return std::any_of(openedWindows.begin(), openedWindows.end(),
                       [&](const auto& w) { return w && w->GetWindowType() == type; });
}

void SceneManager::CloseWindows(WindowType includeType, WindowType excludeType, bool pImmediately) {
    // Works on a copy because a closing window may change openedWindows, which would invalidate
    // the iterators. The loop goes from the top window down, and the null test skips entries whose
    // window no longer exists.
    std::vector<Ptr<WindowBase>> windows = openedWindows;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        WindowBase* w = it->Get();
        if (!w) continue;
        // The exclusion is tested first and wins: the same type given for both closes nothing.
        // None switches a filter off, so None for both closes every window.
        if (excludeType != WindowType::None && w->GetWindowType() == excludeType) continue;
        if (includeType != WindowType::None && w->GetWindowType() != includeType) continue;
        w->Close(pImmediately);
    }
}

// ---- Notification texts ----

NotificationTextRef SceneManager::ShowNotificationText(std::string text, float seconds, TextColorTheme color,
                                                       SceneTypeFlags sceneFlags, WindowInfoFlags flags) {
    auto data = std::make_shared<NotificationTextData>(std::move(text), seconds, color, sceneFlags, flags);
    textNotificationsQueue.push_back(data);
    // The caller shares the queued object, so a startCallback or callbackData set on it before its
    // turn still reaches ShowNotification.
    return data;
}

void SceneManager::processNotifications() {
    if (textNotificationsQueue.empty() || WindowsQueue::WaitingForSceneLoadComplete()) return;
    // The text on screen is a child of this panel named "TextEffect", and its presence holds back
    // the next one, so texts appear one at a time.
    if (!textNotificationPanel || Helper::FindChild(textNotificationPanel.Get(), "TextEffect")) return;
    for (auto it = textNotificationsQueue.begin(); it != textNotificationsQueue.end(); ++it) {
        // An unsuitable text keeps its place and does not block those behind it: in battle, a
        // lobby-only text waits while the next usable one is shown.
        if (!IsUsableTextFlags((*it)->sceneFlags)) continue;
        // The reference is copied first because erase destroys the queue's own. Erasing also
        // invalidates the iterator, which is why the loop ends with a return.
        NotificationTextRef data = *it;
        textNotificationsQueue.erase(it);
        ShowNotification(data);
        return;
    }
}

void SceneManager::ShowNotification(const NotificationTextRef& data) {
    TextEffect* effect = TextEffect::Create();
    engine::ui::Label* label = effect ? effect->Target() : nullptr;
    if (!effect || !label) {
        Log::error("SceneManager.ShowNotification - no text effect for the text '{0}'", data->text);
        // A half-usable effect goes back through the spawner. The text has already left the queue,
        // so it is not tried again.
        if (effect) Spawner::DestroyObject(effect->GetGameObject());
        return;
    }
    GameObject* go = effect->GetGameObject();
    label->SetOverflow(engine::ui::Label::Overflow::ResizeHeight);
    label->SetWidth(1500);
    if (GameObject* panel = textNotificationPanel.Get()) {
        Helper::SetLayer(go, panel->Layer());
        go->GetTransform().SetParent(&panel->GetTransform(), engine::Placement::KeepLocal);
    }
    go->GetTransform().SetLocalScale({0.6f, 0.6f, 1.f});
    // Measured from the panel, which Start puts at -58 outside battle. In the lobby the text thus
    // sits at -58 - 65 = -123 below the panel's parent, if the panel is unscaled; in battle it
    // sits at the panel's own -80.
    effect->SetLocalStartEndPosition(gameMode == GameMode::Lobby ? glm::vec3(0.f, -65.f, 0.f) : glm::vec3(0.f));
    effect->SetText(data->text);
    // Custom means no theme: the label keeps the colours it already has.
    if (data->color != TextColorTheme::Custom) TextTheme::Apply(label, data->color);
    // The text fades in, stays for its visible time, fades out and goes back to the pool.
    effect->StartTime = kTextStartTime;
    // Only the middle phase comes from the caller: a text asked for 2 seconds takes 0.1 + 2 + 0.3
    // = 2.4 seconds in all.
    effect->EffectTime = data->visibleTime;
    effect->EndTime = kTextEndTime;
    effect->CallbackData = data->callbackData;
    if (data->startCallback) {
        // Captures the shared reference by value, since the queue has dropped its own by now and
        // the callback still reads data when the effect starts.
        effect->StartCallback.push_back([data](EffectBase& e) { data->startCallback(e.GetGameObject(), data->callbackData); });
    }
    effect->Show();
}
