#pragma once
// SceneManager: the hub of every scene. Each scene holds exactly one; the static Instance names
// the current scene's. It keeps the process-wide interface objects (UI root, UI camera, fade,
// lock and notification panels), the game mode, the registry of server objects in the scene, the
// cameras by type, the open-window stack, the control lock and the queue of on-screen texts.
// Once per frame it emits the chat's tick (ClientEvents::chatTick), runs the window queue, then
// starts at most one notification text. It emits the scene and battle entries and exits, and the
// chat's stop on a log-off ("Player logoff") and at quit ("Application close").
//
// Process-wide state (mode, interface objects, notification queue, lock cause, saved sleep
// time-out) lives for the run; the registry, windows, cameras and scene flag are per scene.
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/SceneTypes.h"
#include "core/WindowTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Signal.h"

class BaseObject;
class WindowBase;
namespace engine::ui {
class EventSystem;
}

class SceneManager : public engine::Component {
public:
    ENGINE_TYPE_NAME(SceneManager)

    // ---- Process-wide ----
    static engine::Ptr<SceneManager> Instance;
    static GameMode prevGameMode;
    static GameMode gameMode;
    static engine::Ptr<engine::GameObject> wexelCameraGO;
    // The UI camera's input handling.
    static engine::Ptr<engine::ui::EventSystem> wexelCamera;
    static engine::Ptr<engine::GameObject> UIRoot2DGO;
    static engine::Ptr<engine::GameObject> textNotificationPanel;
    static engine::Ptr<engine::GameObject> sceneSpecificRoot;
    static engine::Ptr<engine::GameObject> FadePanel;
    static engine::Ptr<engine::GameObject> CacheGO;
    static std::vector<NotificationTextRef> textNotificationsQueue;
    static int preTimeout;
    static engine::Ptr<engine::GameObject> lockControlsPanel;
    static bool useMouse;
    static engine::Signal<GameMode, GameMode> GameModeChanged;
    static std::string lockCause;

    // ---- Static operations ----
    static NotificationTextRef ShowNotificationText(std::string text, float seconds,
                                                    TextColorTheme color = TextColorTheme::Custom,
                                                    SceneTypeFlags sceneFlags = SceneTypeFlags::None,
                                                    WindowInfoFlags flags = WindowInfoFlags::None);
    static void LoadLevel(std::string pSceneName, GameMode pCurGameMode = GameMode::None);
    static void ShowLoading(int screenNum, float progress);
    static void HideLoading();
    static bool LockControls();
    static void SetLockControls(bool state);
    static void SetLockControls(std::string_view cause, bool state);
    static const std::string& LockControlsCause() { return lockCause; }
    static int LockControlsDepth();
    static void SetLockControlsDepth(int depth);
    // Whether a request or text with these scene flags may appear in the current scene. Windows
    // want the scene flag set; texts take anything while it is None.
    static bool IsUsableWindowFlags(SceneTypeFlags sceneFlags);
    static bool IsUsableTextFlags(SceneTypeFlags sceneFlags);

    // ---- Per scene ----
    GameMode GetGameMode() const { return gameMode; }
    void SetGameMode(GameMode value);
    SceneTypeFlags CurSceneGameModeFlag() const { return curSceneGameModeFlag; }

    BaseObject* FindObject(int64_t guid) const;
    BaseObject* FindObjectByName(std::string_view name) const;
    std::vector<BaseObject*> Objects() const;
    void AddObject(BaseObject* object);
    void RemoveObject(BaseObject* object);
    bool IsMainPlayer(const BaseObject* object) const;

    void AddCamera(CameraType type, engine::GameObject* camera);
    engine::GameObject* GetCamera(CameraType type) const;
    void RemoveCamera(CameraType type, bool destroy);
    void EnableCamera(CameraType type, bool state);
    void EnableCameras(CameraType mask, bool state);

    void ShowFPS(bool state);
    // Binds every screen anchor under root (inactive ones too) to the UI camera and moves the
    // left- and right-edge ones in by the safe area's horizontal inset.
    static void InitAnchors(engine::GameObject* root);
    void OnSocialNetworkLogout();

    // ---- Open-window stack ----
    bool IsOpenWindow() const;
    int OpenWindowsCount() const;
    std::vector<WindowBase*> OpenWindows() const;
    WindowBase* LastOpenedWindow() const;
    // A window pushes it; null pops the top.
    void SetLastOpenedWindow(WindowBase* window);
    bool IsWindowOpen(WindowType type) const;
    void CloseWindows(WindowType includeType, WindowType excludeType, bool pImmediately);
    // Takes a window's entry off the stack wherever it is (used when a closing window is shown
    // again before its close finished).
    void RemoveOpenedWindow(WindowBase* window);

    // Starts one notification text now (the per-frame step when the queue allows one).
    void ShowNotification(const NotificationTextRef& data);

    std::vector<std::string> guiAtlases;
    SceneTypeFlags curSceneGameModeFlag = SceneTypeFlags::None;

    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    void firstSetUp();
    void createSoundManager();
    void processNotifications();
    engine::Routine loadLevel(std::string sceneName, GameMode curMode);

    // In registration order, so that a search by name finds the first registered object.
    std::vector<std::pair<int64_t, engine::Ptr<BaseObject>>> objects;
    std::vector<engine::Ptr<WindowBase>> openedWindows;
    std::map<CameraType, engine::Ptr<engine::GameObject>> cameras;
};
