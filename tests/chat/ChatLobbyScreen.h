#pragma once
// The lobby chat played through real input in a 1280x720 window: a new guest enters the lobby
// against the local emulator; once there, the game server is replaced by a recording one, so
// that what the chat's controls answer can be read (friends and party operations, fight
// requests) and nothing answers in their place.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chat/ChatMessageLine.h"
#include "chat/ChatWindow.h"
#include "core/ContextMenuWindow.h"
#include "core/Helper.h"
#include "engine/scene/Time.h"
#include "engine/ui/Button.h"
#include "friends/FriendsPartyPanel.h"
#include "friends/Invitations.h"
#include "profile/CombatResultWindow.h"
#include "tests/friends/FriendsTestSupport.h"
#include "tests/lobby/LobbyFixture.h"

namespace chat::testing {

class ChatLobbyScreen : public lobbytest::LobbyWorld {
protected:
    void SetUp() override {
        window = engine::testing::TestWorld::Window{1280, 720};
        LobbyWorld::SetUp();
        // As the executable does at start-up: the friends floor answers the lines' seams, and the
        // results window the combat line's (installed here, not before main, where the line's
        // static would be initialised after it).
        FriendsPartyPanel::Install();
        CombatResultWindow::ConnectChat();
        PlayAsNewGuest();
        tw->RunFrames(30);
        ASSERT_TRUE(ChatWindow::Instance);
        ASSERT_TRUE(ChatWindow::IsShown());
        IServerEmulator::Instance = &server;
    }

    engine::GameObject* part(std::string_view name) const {
        return Helper::FindChild(ChatWindow::Instance->GetGameObject(), name);
    }
    // The lines of a room's list in their order, oldest first.
    std::vector<ChatMessageLine*> Lines(ChatRoomType room) const {
        engine::GameObject* grid =
            part("ChatRoom_" + std::to_string(static_cast<int>(room)))->GetTransform().Find("ScrollView/Grid")->GetGameObject();
        std::vector<engine::GameObject*> objects;
        for (engine::Transform* t : grid->GetTransform().Children()) objects.push_back(t->GetGameObject());
        std::sort(objects.begin(), objects.end(), [](auto* a, auto* b) { return a->Name() < b->Name(); });
        std::vector<ChatMessageLine*> out;
        for (engine::GameObject* o : objects)
            if (auto* line = o->GetComponent<ChatMessageLine>()) out.push_back(line);
        return out;
    }
    ChatMessageLine* Newest(ChatRoomType room) const {
        auto lines = Lines(room);
        return lines.empty() ? nullptr : lines.back();
    }
    // Selects a room by its tab and lets the list settle at its end.
    void OpenRoom(ChatRoomType room) {
        ASSERT_TRUE(player->Click(part("ChatTab_" + std::to_string(static_cast<int>(room)))));
        tw->RunFrames(4);
    }
    ::testing::AssertionResult ClickButton(ChatMessageLine* line, int index) {
        if (!line || !line->Button(index)) return ::testing::AssertionFailure() << "no button " << index;
        tw->RunFrames(2);
        return player->Click(line->Button(index)->GetGameObject());
    }
    static bool Enabled(ChatMessageLine* line, int index) { return line && line->Button(index) && line->Button(index)->IsEnabled(); }
    ContextMenuWindow* Menu() const { return ContextMenuWindow::Instance.Get(); }
    bool MenuShown() const { return Menu() && Menu()->IsShown(); }
    bool MenuReady() const { return Menu() && Menu()->ProcessState() == WindowProcessState::Shown; }
    // The keys of the shown menu's items with their enabled flags.
    std::vector<std::pair<std::string, bool>> MenuItems() const {
        std::vector<std::pair<std::string, bool>> out;
        auto* info = Menu() ? dynamic_cast<ContextMenuWindowInfo*>(Menu()->WndInfoParams().get()) : nullptr;
        if (info)
            for (const auto& item : info->menuItemKeys) out.emplace_back(item.key, item.enabled);
        return out;
    }

    friendstest::RecordingServer server;
};

}  // namespace chat::testing
