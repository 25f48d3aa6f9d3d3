// Play Games watching the application come back: resumed without a game-server link, the player
// returns to the login scene, leaving the lobby; a pause, or no library platform, does nothing.
#include "engine/prefs/PreferenceStore.h"
#include "platform/GooglePlayController.h"
#include "tests/core/FrameworkScene.h"

namespace {

using Orvan::PlatformServices::GooglePlayController;

// The one thing this library decides is whether a platform exists, through the made flag; the rest
// comes from the unsupported base. The platform has no local user and leaves its callbacks
// unanswered.
struct PlatformOnly : engine::social::UnsupportedPlayGames {
    struct None : engine::social::SocialPlatform {
        engine::social::LocalUser* localUser() override { return nullptr; }
        void Authenticate(engine::social::LocalUser*, std::function<void(bool, std::string)>) override {}
        void LoadAchievements(std::function<void(std::vector<std::string>)>) override {}
    } platform;
    bool made = true;
    engine::social::SocialPlatform* Instance() override { return made ? &platform : nullptr; }
};

class PlayGamesResume : public frametest::FrameworkScene {
protected:
    void SetUp() override {
        FrameworkScene::SetUp();
        engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::OpenInMemory());
        GooglePlayController::SetLibrary(&library);
        Start("lobby");
        // The scene manager must exist before the controller is added, since the resume under test
        // leads to a scene change.
        ASSERT_TRUE(tw->RunUntil([] { return SceneManager::Instance.Get() != nullptr; }, 30));
        auto* go = tw->GetWorld().CreateGameObject("SocialController");
        // Keeps the object through the change from lobby to login, so the controller pointer stays
        // valid.
        tw->GetWorld().DontDestroyOnLoad(go);
        controller = go->AddComponent<GooglePlayController>();
    }
    void TearDown() override {
        // The library is a member of the fixture, so the static pointer to it is cleared before
        // the fixture is destroyed.
        GooglePlayController::SetLibrary(nullptr);
        FrameworkScene::TearDown();
    }
    PlatformOnly library;
    GooglePlayController* controller = nullptr;
};

TEST_F(PlayGamesResume, APauseOrNoPlatformDoesNothingAndAResumeWithoutTheLinkGoesToLogin) {
    // Gives the mode a known value, which the last check expects to find as the previous mode.
    SceneManager::gameMode = GameMode::Lobby;
    controller->OnApplicationPause(true);
    library.made = false;
    controller->OnApplicationPause(false);
    // A scene change takes frames to show, so its absence is checked after thirty of them and not
    // at once.
    tw->RunFrames(30);
    EXPECT_EQ(tw->GetWorld().SceneName(), "lobby");

    library.made = true;
    controller->OnApplicationPause(false);
    ASSERT_TRUE(tw->RunUntil([&] { return tw->GetWorld().SceneName() == "login"; }, 300));
    EXPECT_EQ(SceneManager::prevGameMode, GameMode::Lobby);
}

}  // namespace
