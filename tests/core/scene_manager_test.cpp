// The scene framework at scene level: the control lock, notification texts by scene, scene
// loads, the loaders and the loading screen, and content that lacks a named object.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/Localization.h"

#include "core/Spawner.h"
#include "core/ClientEvents.h"
#include "core/ConfirmWindow.h"
#include "core/ContextMenuWindow.h"
#include "core/Helper.h"
#include "core/LoadingScreen.h"
#include "core/SceneManager.h"
#include "core/StartupLoaders.h"
#include "core/WindowsQueue.h"
#include "emulator/ServerEmulator.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/system/Application.h"
#include "engine/testing/LogCapture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Sprite.h"
#include "net/BaseObject.h"
#include "net/MainPlayer.h"
#include "net/ObjectInfo.h"
#include "tests/core/FrameworkScene.h"

namespace {

using frametest::FrameworkScene;

// Adds nothing to the shared fixture except a suite name. Start, LoadLevel, ShownText, Dialog,
// Write, dir and tw all come from FrameworkScene.
class Scenes : public FrameworkScene {};

TEST_F(Scenes, ControlLockFollowsItsRules) {
    Start("login");
    using Step = std::function<void()>;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool locked;
        std::string cause;
    };
    // The two helpers wrap the two overloads of SetLockControls, without and with a cause, so that
    // a case can list its calls as data and run them later.
    auto plain = [](bool s) { return Step([s] { SceneManager::SetLockControls(s); }); };
    auto named = [](const char* c, bool s) { return Step([c, s] { SceneManager::SetLockControls(c, s); }); };
    // A named lock can be changed only by its own cause or by a plain call. After A locks, a
    // release by B changes nothing and the cause stays A. A plain lock keeps the controls locked
    // but clears the cause, so B can then claim it.
    const std::vector<Case> cases = {
        {"a named lock", {named("A", true)}, true, "A"},
        {"another cause cannot release it", {named("A", true), named("B", false)}, true, "A"},
        {"another cause cannot take it", {named("A", true), named("B", true)}, true, "A"},
        {"its own cause releases it", {named("A", true), named("A", false)}, false, ""},
        {"a plain release releases it", {named("A", true), named("B", false), plain(false)}, false, ""},
        {"a plain lock takes it over", {named("A", true), plain(true)}, true, ""},
        {"then any cause may change it", {named("A", true), plain(true), named("B", true)}, true, "B"},
        {"a named release with no holder unlocks", {plain(true), named("C", false)}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A plain release works whoever holds the lock, so each case starts unlocked and with no
        // cause.
        SceneManager::SetLockControls(false);
        for (const auto& step : c.steps) step();
        EXPECT_EQ(SceneManager::LockControls(), c.locked);
        // The panel has to be active exactly while the lock is held, so both are checked after
        // every case.
        EXPECT_EQ(SceneManager::lockControlsPanel->ActiveSelf(), c.locked);
        EXPECT_EQ(SceneManager::LockControlsCause(), c.cause);
    }
    SceneManager::SetLockControls("A", true);
    EXPECT_EQ(SceneManager::LockControlsDepth(), 10);

    // A window's show sequence and the next scene's start release a named lock too.
    ConfirmWindow::ShowConfirmWindow(ConfirmBtnType::Ok, "t", "x", nullptr, WindowShowFlags::DontUseQueue);
    EXPECT_FALSE(SceneManager::LockControls());
    Dialog()->Close(true);
    // The window has already released the first lock, so a new one is taken to show that the scene
    // load releases it by itself.
    SceneManager::SetLockControls("A", true);
    ASSERT_TRUE(LoadLevel("lobby"));
    EXPECT_FALSE(SceneManager::LockControls());
    EXPECT_EQ(SceneManager::LockControlsCause(), "");
}

TEST_F(Scenes, UsableFlagsDifferForWindowsAndTexts) {
    Start("login");
    struct Case {
        SceneTypeFlags scene, request;
        bool window, text;
    };
    using F = SceneTypeFlags;
    // The two checks differ only in the second row: in a scene without a flag, a window asking for
    // the lobby is refused but a text is let through. GameScene matches both the lobby and a
    // battle, but not the login.
    const std::vector<Case> cases = {
        {F::None, F::None, true, true},         {F::None, F::Lobby, false, true},
        {F::Login, F::Lobby, false, false},     {F::Lobby, F::Lobby, true, true},
        {F::Lobby, F::GameScene, true, true},   {F::Battlefield, F::GameScene, true, true},
        {F::Login, F::GameScene, false, false}, {F::Battlefield, F::Lobby, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SceneTypeFlagsName(c.scene) + " / " + SceneTypeFlagsName(c.request));
        // The flag is written directly, which allows every combination without loading a scene or
        // raising the mode event.
        SceneManager::Instance->curSceneGameModeFlag = c.scene;
        EXPECT_EQ(SceneManager::IsUsableWindowFlags(c.request), c.window);
        EXPECT_EQ(SceneManager::IsUsableTextFlags(c.request), c.text);
    }
}

TEST_F(Scenes, GameModeSetterSetsTheFlagAndAlwaysRaisesTheEvent) {
    Start("login");
    engine::testing::LogCapture log;
    std::vector<std::pair<GameMode, GameMode>> events;
    auto connection =
        SceneManager::GameModeChanged.Connect([&](GameMode a, GameMode b) { events.emplace_back(a, b); });
    SceneManager::Instance->SetGameMode(GameMode::Lobby);
    EXPECT_EQ(SceneManager::Instance->CurSceneGameModeFlag(), SceneTypeFlags::Lobby);
    SceneManager::Instance->SetGameMode(GameMode::Lobby);
    // A value outside the known modes is still stored and announced, but it maps to no scene flag
    // and is logged.
    SceneManager::Instance->SetGameMode(static_cast<GameMode>(9));
    EXPECT_EQ(SceneManager::Instance->CurSceneGameModeFlag(), SceneTypeFlags::None);
    EXPECT_TRUE(log.Contains("SceneManager.GameMode - unknown SceneTypeFlags for GameMode=9"));
    // Each pair holds the old mode and the new one. Setting Lobby twice gives a second pair with
    // Lobby on both sides, so listeners can't assume that the mode really changed.
    EXPECT_EQ(events, (std::vector<std::pair<GameMode, GameMode>>{{GameMode::Login, GameMode::Lobby},
                                                                  {GameMode::Lobby, GameMode::Lobby},
                                                                  {GameMode::Lobby, static_cast<GameMode>(9)}}));
    EXPECT_EQ(SceneManager::prevGameMode, GameMode::Lobby);
    // The signal is static and the listener writes into a local vector, so it has to be
    // disconnected before the test returns.
    SceneManager::GameModeChanged.Disconnect(connection);
}

TEST_F(Scenes, NotificationTextsShowOneAtATimeInTheirScenes) {
    Start("lobby");
    // Both battle texts have to wait in the lobby. Only the second carries the flag that removes
    // it on a scene change, which is what sets them apart after the load further down.
    SceneManager::ShowNotificationText("battle text", 1.f, TextColorTheme::Custom, SceneTypeFlags::Battlefield);
    SceneManager::ShowNotificationText("battle, dropped", 1.f, TextColorTheme::Custom, SceneTypeFlags::Battlefield,
                                       WindowInfoFlags::RemoveAfterChangeScene);
    SceneManager::ShowNotificationText("anywhere", 1.f);
    SceneManager::ShowNotificationText("lobby text", 1.f, TextColorTheme::Custom, SceneTypeFlags::Lobby);
    int started = 0;
    // The callback goes on the last entry queued, the lobby text, so this must come right after
    // that call and before any frame can take the entry off the queue.
    SceneManager::textNotificationsQueue.back()->startCallback = [&](void*, const std::any& data) {
        // The cast requires callbackData to hold exactly an int, and any other type would make it
        // throw.
        started += std::any_cast<int>(data);
    };
    SceneManager::textNotificationsQueue.back()->callbackData = 5;

    // In queue order, skipping what the scene may not show; the next waits for the first to go.
    tw->RunFrames(1);
    EXPECT_EQ(ShownText(), "anywhere");
    tw->RunFrames(10);
    EXPECT_EQ(ShownText(), "anywhere");
    // The limit of 300 frames turns a text that never leaves into a failure instead of an endless
    // wait.
    ASSERT_TRUE(tw->RunUntil([&] { return ShownText() == "lobby text"; }, 300));
    EXPECT_EQ(started, 5);
    ASSERT_TRUE(tw->RunUntil([&] { return ShownText().empty(); }, 300));
    tw->RunFrames(5);
    EXPECT_EQ(ShownText(), "");
    // The two entries left are the battle texts, which were skipped without being removed or
    // blocking those behind them.
    EXPECT_EQ(SceneManager::textNotificationsQueue.size(), 2u);

    // The battle scene's manager drops the flagged text; the other shows once the mode is set.
    ASSERT_TRUE(LoadLevel("battlefield2"));
    // The queue is empty for two different reasons: the flagged text was dropped, and the other
    // has left the queue to be shown.
    EXPECT_TRUE(SceneManager::textNotificationsQueue.empty());
    EXPECT_EQ(ShownText(), "battle text");
    ASSERT_TRUE(tw->RunUntil([&] { return ShownText().empty(); }, 300));

    // While a scene load is pending no text starts.
    WindowsQueue::SetWaitingForSceneLoadComplete(true);
    SceneManager::ShowNotificationText("after the load", 1.f);
    tw->RunFrames(5);
    EXPECT_EQ(ShownText(), "");
    WindowsQueue::SetWaitingForSceneLoadComplete(false);
    tw->RunFrames(1);
    EXPECT_EQ(ShownText(), "after the load");
    EXPECT_EQ(SceneManager::textNotificationPanel->GetTransform().LocalPosition(), glm::vec3(0.f, -80.f, 0.f));
}

// A component standing for a server object of the scene.
class SceneThing : public BaseObject {};

TEST_F(Scenes, SceneLoadDestroysTheSceneKeepsThePersistentAndLeavesNoDanglingHandle) {
    // The login's default server, the local emulator, brings the lobby its player (which hides
    // the loading screen).
    ServerEmulator::Install();
    Start("login");
    engine::World& world = tw->GetWorld();
    // These handles are taken before the load so that afterwards each one tells whether its object
    // survived. Raw pointers could not be checked once their objects were destroyed.
    engine::Ptr<SceneManager> oldManager = SceneManager::Instance;
    engine::Ptr<engine::GameObject> sceneObject = world.CreateGameObject("Plain");
    engine::Ptr<SceneThing> thing = world.CreateGameObject("Thing")->AddComponent<SceneThing>();
    ContextMenuWindow::Show("menu", "", nullptr)->menuItemKeys.push_back({"A", true, std::nullopt});
    tw->RunFrames(2);
    engine::Ptr<ContextMenuWindow> menu = ContextMenuWindow::Instance;
    ASSERT_TRUE(menu);
    engine::Ptr<engine::GameObject> root = SceneManager::UIRoot2DGO;
    engine::Ptr<ConfirmWindow> dialog = ConfirmWindow::Instance;
    engine::Ptr<Spawner> pool = Spawner::Instance;
    ASSERT_TRUE(pool);

    std::vector<std::string> stops;
    const auto listening = ClientEvents::chatStop.Connect([&](const std::string& why) { stops.push_back(why); });
    // Disconnects in its destructor, so the listener goes away even when a failed ASSERT leaves
    // the test early. It is declared after the vector and is therefore destroyed before it.
    struct LetGo {
        engine::Connection c;
        ~LetGo() { ClientEvents::chatStop.Disconnect(c); }
    } letGo{listening};
    ASSERT_TRUE(LoadLevel("lobby"));
    EXPECT_FALSE(oldManager);
    EXPECT_FALSE(sceneObject);
    EXPECT_FALSE(thing);
    EXPECT_FALSE(menu);
    EXPECT_FALSE(ContextMenuWindow::Instance);
    EXPECT_TRUE(root);
    // The interface root and the dialog must be the very same objects as before, not new ones of
    // the same name.
    EXPECT_EQ(SceneManager::UIRoot2DGO, root);
    EXPECT_TRUE(dialog);
    EXPECT_EQ(ConfirmWindow::Instance, dialog);
    // The pool keeper belongs to its scene, so the lobby has one of its own and the old one is not
    // carried over.
    EXPECT_NE(Spawner::Instance, pool);
    EXPECT_TRUE(Spawner::Instance);
    // Nothing of the login scene is left under the per-scene root: only what the lobby made.
    for (auto* child : SceneManager::sceneSpecificRoot->GetTransform().Children()) {
        const std::string& name = child->GetGameObject()->Name();
        EXPECT_TRUE(name == "PlayerInfoPanel" || name == "LobbyScreen" || name == "GameModeWindow" || name == "ChatWindow") << name;
    }
    // Counting the roots by name would reveal a second interface root made by the lobby's manager.
    int roots = 0;
    for (auto* r : world.Roots()) roots += r->Name() == "UIRoot2D" ? 1 : 0;
    EXPECT_EQ(roots, 1);
    EXPECT_FALSE(LoadingScreen::Instance->GetGameObject()->ActiveSelf());  // the lobby hid it

    // Only the exact name "login" stops the chat link.
    EXPECT_TRUE(LoadLevel("login"));
    // This load differs from the one above only in its capital letter and must add no second
    // "Player logoff" to the list.
    SceneManager::LoadLevel("Login");
    tw->RunFrames(3);
    EXPECT_EQ(stops, (std::vector<std::string>{"Player logoff"}));
    // Quitting stops the chat link as well, with its own reason, and the listener hears it before
    // Quit returns.
    world.Quit();
    EXPECT_EQ(stops, (std::vector<std::string>{"Player logoff", "Application close"}));
}

TEST_F(Scenes, ScenesAndBattlesAreToldAsTheyAreEnteredAndLeft) {
    std::vector<std::string> told;
    // The signals outlive the test: its listeners, which write into `told`, leave with it.
    struct Listeners {
        engine::Connection entered, left, battleIn, battleOut;
        ~Listeners() {
            ClientEvents::sceneEntered.Disconnect(entered);
            ClientEvents::sceneLeft.Disconnect(left);
            ClientEvents::battleEntered.Disconnect(battleIn);
            ClientEvents::battleLeft.Disconnect(battleOut);
        }
    } listeners{ClientEvents::sceneEntered.Connect([&](GameMode m) { told.push_back("entered " + GameModeName(m)); }),
                ClientEvents::sceneLeft.Connect([&](GameMode m) { told.push_back("left " + GameModeName(m)); }),
                ClientEvents::battleEntered.Connect([&] { told.push_back("battle entered"); }),
                ClientEvents::battleLeft.Connect([&] { told.push_back("battle left"); })};
    // The listeners are connected before the first scene starts, or "entered Login" would be lost.
    Start("login");
    ASSERT_TRUE(LoadLevel("battlefield1"));
    tw->RunFrames(2);
    ASSERT_TRUE(LoadLevel("lobby"));
    tw->RunFrames(2);
    // A scene is left before the next is entered, and the battle signals nest inside those of
    // their scene: the battle is entered after the scene and left before it. The login and the
    // lobby raise no battle signals.
    EXPECT_EQ(told, (std::vector<std::string>{"entered Login", "left Login", "entered Battlefield", "battle entered",
                                              "battle left", "left Battlefield", "entered Lobby"}));
}

TEST_F(Scenes, ObjectRegistryAndCameras) {
    Start("lobby");
    engine::World& world = tw->GetWorld();
    SceneManager& sm = *SceneManager::Instance;
    // Builds a scene object with a GUID and a name in its property bag, the two values that the
    // registry's lookups are tested with.
    auto make = [&](int64_t guid, const char* name) {
        auto* object = world.CreateGameObject(name)->AddComponent<SceneThing>();
        auto bag = ObjectInfo::Create();
        bag->SetPropertySilent(ObjectProperty::Guid, engine::peer::Value::Int64(guid));
        bag->SetPropertySilent(ObjectProperty::Name, engine::peer::Value::String(name));
        object->SetObjectInfo(bag);
        return object;
    };
    // The first two objects share a name and the first and third share a GUID, so that a lookup by
    // either value has a clash to settle.
    auto* a = make(7, "Twin");
    auto* b = make(3, "Twin");
    auto* a2 = make(7, "Other");
    sm.AddObject(a);
    sm.AddObject(b);
    // Null is ignored when adding and, further down, when removing.
    sm.AddObject(nullptr);
    EXPECT_EQ(sm.FindObject(7), a);
    EXPECT_EQ(sm.FindObjectByName("Twin"), a);  // the first registered
    sm.AddObject(a2);                           // replaces the entry of its GUID
    EXPECT_EQ(sm.FindObject(7), a2);
    // With its entry replaced, the first object can't be found by name either, so the name now
    // leads to the second.
    EXPECT_EQ(sm.FindObjectByName("Twin"), b);
    EXPECT_EQ(sm.Objects().size(), 2u);
    // The object passed in is no longer registered itself, but it has GUID 7, so the entry of the
    // object that replaced it goes. Callers must not expect removal to compare pointers.
    sm.RemoveObject(a);  // by GUID: removes a2's entry
    sm.RemoveObject(nullptr);
    EXPECT_EQ(sm.FindObject(7), nullptr);
    EXPECT_EQ(sm.Objects(), (std::vector<BaseObject*>{b}));

    // Lobby: the main player is the object of that type; the login scene cannot tell.
    auto* player = world.CreateGameObject("MainPlayer")->AddComponent<MainPlayer>();
    EXPECT_TRUE(sm.IsMainPlayer(player));
    EXPECT_FALSE(sm.IsMainPlayer(b));

    auto* hangar = world.CreateGameObject("HangarCam");
    auto* shop = world.CreateGameObject("ShopCam");
    sm.AddCamera(CameraType::Hangar_Camera, hangar);
    sm.AddCamera(CameraType::Shop_Camera, shop);
    // Camera types combine as bits, so one call switches both, and the interface camera outside
    // the mask stays on.
    sm.EnableCameras(CameraType::Hangar_Camera | CameraType::Shop_Camera, false);
    EXPECT_FALSE(hangar->ActiveSelf());
    EXPECT_FALSE(shop->ActiveSelf());
    EXPECT_TRUE(SceneManager::wexelCameraGO->ActiveSelf());
    sm.EnableCamera(CameraType::Hangar_Camera, true);
    EXPECT_TRUE(hangar->ActiveSelf());
    // The interface camera can be looked up although this test never added it.
    EXPECT_EQ(sm.GetCamera(CameraType::Wexel_Camera), SceneManager::wexelCameraGO.Get());
    EXPECT_EQ(sm.GetCamera(CameraType::MainCamera), nullptr);
    sm.RemoveCamera(CameraType::MainCamera, true);  // nothing registered: nothing happens
    // The handle is needed because the raw pointer can't be used once the camera is destroyed.
    engine::Ptr<engine::GameObject> hangarRef = hangar;
    // The lookup is empty at once, but the object itself is gone only after the next frame.
    sm.RemoveCamera(CameraType::Hangar_Camera, true);
    EXPECT_EQ(sm.GetCamera(CameraType::Hangar_Camera), nullptr);
    tw->RunFrames(1);
    EXPECT_FALSE(hangarRef);
    // A battle registers its own cameras when it starts.
    ASSERT_TRUE(LoadLevel("battlefield1"));
    EXPECT_EQ(SceneManager::Instance->GetCamera(CameraType::MainCamera)->Name(), "BattlefieldMainCamera");
    EXPECT_EQ(SceneManager::Instance->GetCamera(CameraType::Minimap_Camera)->Name(), "MinimapCamera");
}

TEST_F(Scenes, FirstManagerSetsUpTheProcessOnceAndLaterOnesReuseIt) {
    // Set before the first scene starts, so that the manager has a known value to save before it
    // turns sleeping off.
    engine::Application::SetSleepTimeout(45);
    Start("login");
    EXPECT_EQ(SceneManager::preTimeout, 45);
    EXPECT_EQ(engine::Application::SleepTimeout(), engine::Application::NeverSleep);
    EXPECT_TRUE(engine::Application::RunInBackground());
    EXPECT_EQ(engine::Application::VSyncCount(), 1);
    EXPECT_EQ(SceneManager::wexelCamera->SubmitKey(), engine::KeyCode::None);
    EXPECT_FALSE(SceneManager::CacheGO->ActiveSelf());
    engine::Ptr<engine::GameObject> fade = SceneManager::FadePanel;
    // A second manager that saved the timeout again would store 30. The value stays 45, so only
    // the first one saves it.
    engine::Application::SetSleepTimeout(30);
    ASSERT_TRUE(LoadLevel("lobby"));
    EXPECT_EQ(SceneManager::preTimeout, 45);
    // The fade panel is the same object after the load, so it was reused and not built again.
    EXPECT_EQ(SceneManager::FadePanel, fade);
    int dialogs = 0;
    for (auto* child : SceneManager::wexelCameraGO->GetTransform().Children()) {
        dialogs += child->GetGameObject()->Name() == "ConfirmWindow" ? 1 : 0;
    }
    EXPECT_EQ(dialogs, 1);
    // Quitting puts back the saved 45, not the 30 set in between.
    tw->GetWorld().Quit();
    EXPECT_EQ(engine::Application::SleepTimeout(), 45);

    SceneManager::Instance->ShowFPS(true);
    // Asking for the counter twice must still leave a single one under the interface camera.
    SceneManager::Instance->ShowFPS(true);
    auto counters = [&] {
        int n = 0;
        for (auto* child : SceneManager::wexelCameraGO->GetTransform().Children()) {
            n += child->GetGameObject()->Name() == "FPSCounter" ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(counters(), 1);
    SceneManager::Instance->ShowFPS(false);
    // The counter is destroyed rather than hidden, so a frame has to pass before it is gone from
    // the children.
    tw->RunFrames(1);
    EXPECT_EQ(counters(), 0);
}

TEST_F(Scenes, LoaderFillsTheBarThenEntersLogin) {
    Start("boot");
    ASSERT_TRUE(LoadingScreen::Instance);
    auto* screen = LoadingScreen::Instance.Get();
    EXPECT_TRUE(screen->GetGameObject()->ActiveSelf());
    // The starting frame number is kept because the loading time is measured in frames, which
    // doesn't depend on the speed of the machine.
    const auto startFrame = engine::Time::FrameCount();
    ASSERT_TRUE(tw->RunUntil([&] { return tw->GetWorld().SceneName() == "login"; }, 200));
    // 100 frames of 0.01 do not reach 1 in single precision; the 101st does, then the load
    // takes its frame.
    EXPECT_GE(engine::Time::FrameCount() - startFrame, 101u);
    // The upper bound leaves a few frames for the scene change itself but still catches a bar that
    // fills too slowly.
    EXPECT_LE(engine::Time::FrameCount() - startFrame, 104u);
    // The scene name changes first. One more frame lets the login scene start, after which the
    // mode is set and the loading screen hidden.
    tw->RunFrames(1);
    EXPECT_EQ(SceneManager::gameMode, GameMode::Login);
    EXPECT_FALSE(screen->GetGameObject()->ActiveSelf());
}

TEST_F(Scenes, LoadingScreenProgressAndRepeatedShow) {
    Start("login");
    LoadingScreen& screen = *LoadingScreen::Instance;
    struct Case {
        float progress;
        bool bar;
        float fill;
    };
    // A negative value hides the bar, zero shows it empty, and a value above 1 is held at full, so
    // 1.7 gives a fill of 1.
    for (const Case& c : std::vector<Case>{{-1.f, false, 0.f}, {0.f, true, 0.f}, {0.4f, true, 0.4f}, {1.7f, true, 1.f}}) {
        SCOPED_TRACE(c.progress);
        screen.SetProgress(c.progress);
        EXPECT_EQ(screen.ProgressGroup()->ActiveSelf(), c.bar);
        // The fill is compared only while the bar is visible, so the 0 in the negative case is
        // never checked.
        if (c.bar) {
            EXPECT_FLOAT_EQ(screen.ProgressFill()->FillAmount(), c.fill);
        }
    }
    screen.Show(0, 0.3f);
    // One of the ten tips, in the current language.
    const std::string tip = screen.TipLabel()->Text();
    bool known = false;
    // The tip is chosen from several, so the test accepts any of the ten keys instead of expecting
    // a particular one.
    for (int i = 1; i <= 10; ++i) known = known || tip == engine::ui::Localization::Get("LoadingTip_" + std::to_string(i));
    EXPECT_TRUE(known) << tip;
    // Showing a screen that is already up keeps its tip. The negative progress here leaves the bar
    // visible, unlike the same value given to SetProgress above.
    screen.Show(0, -1.f);
    EXPECT_EQ(screen.TipLabel()->Text(), tip);
    EXPECT_TRUE(screen.ProgressGroup()->ActiveSelf());
    screen.Hide();
    EXPECT_FALSE(screen.GetGameObject()->ActiveSelf());
}

TEST_F(Scenes, MissingInterfaceObjectsAreLoggedNotFatal) {
    // An interface root without its notification panel and lock panel, and no dialog template.
    Write("templates/_NoBundle/UIRoot2D.json",
          R"({"name": "UIRoot2D", "children": [{"name": "Wexel_Camera", "components": [{"type": "UIEventSystem"}],
              "children": [{"name": "Cache"}, {"name": "SceneSpecific"}]}]})");
    std::filesystem::remove(dir / "templates/GUI/ConfirmWindow.json");
    engine::testing::LogCapture log;
    Start("login");
    EXPECT_TRUE(log.Contains("the interface root has no object 'TN_Panel'"));
    EXPECT_TRUE(log.Contains("the interface root has no object 'LockControlsPanel'"));
    SceneManager::ShowNotificationText("text", 1.f);
    SceneManager::SetLockControls(true);
    // With no panel to show, the lock is not taken at all, so input is not blocked without a
    // visible sign.
    EXPECT_FALSE(SceneManager::LockControls());
    ConfirmWindow::ShowConfirmWindow(ConfirmBtnType::Ok, "t", "x", nullptr);
    EXPECT_TRUE(log.Contains("there is no confirmation dialog"));
    // The lack of a loading screen is logged, but the load goes on and the lobby is reached within
    // the frames below.
    SceneManager::LoadLevel("lobby");
    EXPECT_TRUE(log.Contains("there is no loading screen"));
    tw->RunFrames(5);
    EXPECT_EQ(tw->GetWorld().SceneName(), "lobby");
}

}  // namespace
