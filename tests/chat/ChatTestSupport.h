/*
 * Gives a chat test its own preferences on disk and clears them away afterwards. SetUp makes the
 * folder, installs the store, then adds a SceneManager to the world and runs one frame. TearDown
 * resets the static chat controller before it takes the store away and deletes the folder. A test
 * that needs an own player calls SetOwnGuid after that set-up.
 */
#pragma once
// What the chat tests share: a preference store in a temporary folder, a scene framework, and
// the own player's object with his guid.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "chat/ChatWindow.h"
#include "chat/IrcController.h"
#include "core/SceneManager.h"
#include "core/GlobalSettings.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "engine/testing/TestWorld.h"
#include "net/MainPlayer.h"
#include "net/ObjectInfo.h"

namespace chat::testing {

class ChatTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        std::string pattern = (std::filesystem::temp_directory_path() / "chat-test-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X's in pattern, so dir_ is taken only after
        // the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::Open(dir_, "tester"));
        tw.GetWorld().CreateGameObject("SceneManager")->AddComponent<SceneManager>();
        tw.RunFrames(1);
    }
    void TearDown() override {
        ChatWindow::chatController.reset();
        engine::prefs::PreferenceStore::SetCurrent(nullptr);
        // With an error code, a folder that cannot be removed does not throw out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void SetOwnGuid(int64_t guid) {
        ObjectInfoRef bag = ObjectInfo::Create();
        bag->SetPropertySilent(ObjectProperty::Guid, engine::peer::Value::Int64(guid));
        tw.GetWorld().CreateGameObject("MainPlayer")->AddComponent<MainPlayer>()->SetObjectInfo(bag);
    }

    engine::testing::TestWorld tw;
    std::string dir_;
};

}  // namespace chat::testing
