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
#include <type_traits>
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

    // The scene's server objects: net/'s BaseObject and its kinds, by GUID. This floor keeps
    // them as components and reads a GUID or a name through the type the caller names (the
    // default, BaseObject, complete where the caller uses it), so it needs nothing of net/.
    template <typename T = BaseObject>
    T* FindObject(int64_t guid) const {
        return static_cast<T*>(findObject(guid));
    }
    // The first registered object of that name.
    template <typename T = BaseObject>
    T* FindObjectByName(std::string_view name) const {
        for (engine::Component* c : liveObjects()) {
            if (static_cast<T*>(c)->Name() == name) return static_cast<T*>(c);
        }
        return nullptr;
    }
    template <typename T = BaseObject>
    std::vector<T*> Objects() const {
        std::vector<T*> out;
        for (engine::Component* c : liveObjects()) out.push_back(static_cast<T*>(c));
        return out;
    }
    // Registers under the object's GUID; an object of a GUID already held takes its entry.
    template <typename T = BaseObject>
    void AddObject(std::type_identity_t<T>* object) {
        if (object) addObject(object->GUID(), object);
    }
    // Takes the entry of the object's GUID away.
    template <typename T = BaseObject>
    void RemoveObject(std::type_identity_t<T>* object) {
        if (object) removeObject(object->GUID());
    }
    // Whether the object is the logged-in player's in this scene (BaseObject::IsMainPlayerObject).
    template <typename T = BaseObject>
    bool IsMainPlayer(const std::type_identity_t<T>* object) const {
        return T::IsMainPlayerObject(object);
    }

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
    // A window closing on Escape takes the key's release; false when a window of this stack
    // already took it in this frame, so that the window uncovered by that close stays open.
    bool TakeEscapeRelease();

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

    engine::Component* findObject(int64_t guid) const;
    std::vector<engine::Component*> liveObjects() const;
    void addObject(int64_t guid, engine::Component* object);
    void removeObject(int64_t guid);

    // In registration order, so that a search by name finds the first registered object.
    std::vector<std::pair<int64_t, engine::Ptr<engine::Component>>> objects;
    std::vector<engine::Ptr<WindowBase>> openedWindows;
    // Kept with the stack, not for the process: a new scene framework (a new world's clock
    // starting again at frame 0) must not find an old frame number taken.
    uint64_t escapeTakenFrame = ~uint64_t{0};
    std::map<CameraType, engine::Ptr<engine::GameObject>> cameras;
};
