#pragma once
// What the chat tests share: a preference store in a temporary folder and the own player's
// guid, given through the battle's own-unit source (the one way to set it without a scene).
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "chat/ChatWindow.h"
#include "chat/IrcController.h"
#include "core/GlobalSettings.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/system/Log.h"
#include "net/MainPlayer.h"
#include "net/ObjectInfo.h"

namespace chat::testing {

class ChatTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        std::string pattern = (std::filesystem::temp_directory_path() / "chat-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::Open(dir_, "tester"));
    }
    void TearDown() override {
        ChatWindow::chatController.reset();
        MainPlayer::SetBattleSelfUnitSource({});
        engine::prefs::PreferenceStore::SetCurrent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    static void SetOwnGuid(int64_t guid) {
        ObjectInfoRef unit = ObjectInfo::Create();
        unit->SetPropertySilent(ObjectProperty::OwnerGuid, engine::peer::Value::Int64(guid));
        MainPlayer::SetBattleSelfUnitSource([unit] { return unit; });
    }

    std::string dir_;
};

}  // namespace chat::testing
