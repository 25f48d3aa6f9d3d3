// Leaving a battle gives back what the battle kept for its pictures and its objects: the
// textures of its texts, images and 3D layer, the templates its objects were built from, and the
// cell atlas of its grids.
#include <gtest/gtest.h>

#include "core/ConfirmWindow.h"
#include "battle/HexGridAtlas.h"
#include "core/SceneManager.h"
#include "engine/content/Content.h"
#include "tests/battle/WindowedBattle.h"

namespace {

using namespace battlescript;
using windowedbattle::WindowedBattle;

TEST_F(WindowedBattle, LeavingTheBattleGivesBackTheTexturesAndTemplatesItKept) {
    engine::World& world = tw->GetWorld();
    engine::content::Content& content = *world.GetContent();
    const size_t texturesInBattle = tw->Backend().CachedObjects();
    const size_t templatesInBattle = content.CachedTemplates();
    EXPECT_GT(texturesInBattle, 20u);
    EXPECT_EQ(HexGridAtlas::Kept(), 1);

    engine::GameObject* exit = player->Find(".../Slide/ExitBtn");
    ASSERT_NE(exit, nullptr);
    ASSERT_TRUE(player->Click(exit));
    ASSERT_TRUE(tw->RunUntil(
        [] { return ConfirmWindow::Instance && ConfirmWindow::Instance->ProcessState() == WindowProcessState::Shown; },
        120));
    ASSERT_TRUE(player->Click("UIRoot2D/Wexel_Camera/ConfirmWindow/AnimationContainer/Buttons/OkBtn"));
    // The answer is sent once the confirmation has closed.
    ASSERT_TRUE(tw->RunUntil([&] { return !server.calls.empty(); }, 120));
    ASSERT_EQ(server.calls, std::vector<std::string>{"LeaveCombat"});
    Play(Response("LeaveCombat", 0));
    EXPECT_EQ(server.calls.back(), "GoLobby");

    // What is kept when the next scene stands, before it has drawn anything.
    size_t texturesAtArrival = SIZE_MAX, templatesAtArrival = SIZE_MAX;
    const engine::Connection arrived = world.SceneLoaded.Connect([&](const std::string&) {
        texturesAtArrival = tw->Backend().CachedObjects();
        templatesAtArrival = content.CachedTemplates();
    });
    // The server's answer to GoLobby would bring the lobby, which needs an account; the scene
    // change is the same for the log-in's scene.
    SceneManager::LoadLevel("login", GameMode::None);
    ASSERT_TRUE(tw->RunUntil([&] { return world.SceneName() == "login"; }, 120));
    world.SceneLoaded.Disconnect(arrived);
    EXPECT_EQ(texturesAtArrival, 0u);
    // Nothing that outlives the battle holds a template, and the log-in's scene is built in code.
    EXPECT_GT(templatesInBattle, 0u);
    EXPECT_EQ(templatesAtArrival, 0u);
    // The new scene draws again what it shows.
    tw->RunFrames(5);
    EXPECT_GT(tw->Backend().CachedObjects(), 0u);
    // The cell atlas went with the last frame that showed the grids.
    EXPECT_EQ(HexGridAtlas::Kept(), 0);
}

}  // namespace
