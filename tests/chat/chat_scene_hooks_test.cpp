// The chat's hooks in the scene flow: the login scene resets the chat model, leaving a battle
// scene leaves the battle channel.
#include <gtest/gtest.h>

#include "chat/ChatWindow.h"
#include "core/ClientEvents.h"
#include "core/SceneManager.h"
#include "tests/core/FrameworkScene.h"

namespace {

// Checks how the chat's static state and the battleLeft event react to scene loads. One test fills
// the chat model and then starts the login scene, the other counts battleLeft signals over two
// loads.
class ChatSceneHooks : public frametest::FrameworkScene {};

TEST_F(ChatSceneHooks, TheLoginSceneResetsTheChatModel) {
    ChatWindow::AddMessage(ChatRoomType::Common, ChatSenderType::Player, nullptr, "kept", true);
    ChatWindow::AddMessage(ChatRoomType::Party, ChatSenderType::Player, nullptr, "dropped", true);
    ChatWindow::curTabIndex = 3;
    ChatWindow::maximizeChatWindow = true;
    Start("login");
    EXPECT_EQ(ChatWindow::chatHistory[static_cast<size_t>(ChatRoomType::Common)].Size(), 1);
    EXPECT_EQ(ChatWindow::chatHistory[static_cast<size_t>(ChatRoomType::Party)].Size(), 0);
    EXPECT_EQ(ChatWindow::curTabIndex, 0);
    EXPECT_FALSE(ChatWindow::maximizeChatWindow);
    EXPECT_EQ(ChatWindow::blinkingFlags, 0u);
}

TEST_F(ChatSceneHooks, LeavingABattleSceneLeavesTheBattleChannel) {
    Start("login");
    int leaves = 0;
    const engine::Connection leave = ClientEvents::battleLeft.Connect([&] { ++leaves; });
    SceneManager::LoadLevel("lobby", GameMode::Lobby);
    ASSERT_TRUE(tw->RunUntil([&] { return tw->GetWorld().SceneName() == "lobby"; }, 30));
    EXPECT_EQ(leaves, 0);
    // The level name is the same as in the load before and only the mode differs, so the count
    // going from 0 to 1 belongs to this second load.
    SceneManager::LoadLevel("lobby", GameMode::Battlefield);
    tw->RunFrames(3);
    EXPECT_EQ(leaves, 1);
    // The handler holds a reference to the local counter, so it must be gone before the test
    // returns.
    ClientEvents::battleLeft.Disconnect(leave);
}

}  // namespace
