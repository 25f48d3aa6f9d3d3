#pragma once
// BattlefieldChatWindow: the battle's chat panel (content "GUI/Battlefield/BattleChat", named by
// the battle's HUD template, so the battle needs no chat header): the list of the last six lines,
// shown or collapsed, the input, the nine quick commands on F1 to F9, and while the list is
// collapsed an on-screen copy of every new line that rises as newer ones come and fades out.
// Lines come from the own input and commands and from the battle channel of the chat link, which
// is used only once the battle has joined it (CanUseBattleChanel).
#include <string>
#include <vector>

#include "chat/ChatMessage.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Signal.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {
class Label;
class Table;
class TextInput;
class Toggle;
}  // namespace engine::ui

// One line of the battle panel's list: a click opens the players' menu of its linked player (his
// name, id and the tank he drives in this battle), a double click addresses him.
class BattleChatMessageLine : public engine::Component, public engine::ui::EventHandler {
public:
    ENGINE_TYPE_NAME(BattleChatMessageLine)
    ChatMessageRef chatMsg;
    void OnClick() override;
    void OnDoubleClick() override;
    void OnShowContextMenu();
    void OnContextMenuClickResult(const std::string& result);
};

class BattlefieldChatWindow : public engine::Component {
public:
    ENGINE_TYPE_NAME(BattlefieldChatWindow)
    static engine::Ptr<BattlefieldChatWindow> Instance;
    static constexpr size_t maxLines = 6;
    static constexpr float lifeTime = 8.f;
    static constexpr float transparentEffectTime = 0.5f;
    static constexpr int commandCount = 9;

    void EnableWindowGUI(bool on);
    bool CanUseBattleChanel = false;

    // Adds a line; nothing outside a battle, for an empty text, an empty or ignored sender.
    void AddMessage(const ChatMessageRef& message);
    void WritePersonalMessage(const ChatPlayerRef& player);
    void OnSubmit();
    void OnOpenCloseChatList(bool shown);
    // The Escape of the battle, in this order: a focused or non-empty input is cleared, else an
    // open list is collapsed. False when it was not used.
    bool TakeEscape();
    bool IsChatListShown() const;
    bool IsChatInputSelected() const;
    bool IsChatInputWithText() const;
    void ClearChatInput();
    // "BattleChatCommand_" n: shown in the own language, sent as "@@" and the key.
    void SendBattleChatCommand(const std::string& key);

    // The quick-command button: the menu of the nine commands, or, when it is shown, closes it.
    void OnShowCommandsMenu();
    bool IsCommandsMenuShown() const;
    void CloseCommandsMenu();
    // The localised name of the tank a player drives in this battle; empty when he has none.
    static std::string PlayerTankName(int64_t playerGuid);

    // The text of a battle line.
    static std::string LineText(const ChatMessage& message);

    struct OnScreenCopy {
        engine::Ptr<engine::GameObject> object;
        bool running = false;  // shown and not yet finished
        double startTime = 0;  // the real-time clock when shown
        float height = 0;
        float offsetY = 0;
    };
    const std::vector<OnScreenCopy>& OnScreenMessages() const { return onScreenMessages; }
    std::vector<std::string> LineTexts() const;
    engine::ui::TextInput* Input() const { return chatInput.Get(); }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void showOnScreen(const std::string& text, float height);

    engine::Ptr<engine::ui::Table> grid;
    engine::Ptr<engine::ui::TextInput> chatInput;
    engine::Ptr<engine::ui::Toggle> openCloseChatChk;
    engine::Ptr<engine::GameObject> chatList;
    engine::Ptr<engine::GameObject> onScreenArea;
    std::vector<engine::Ptr<engine::GameObject>> lines;  // oldest first
    std::vector<OnScreenCopy> onScreenMessages;
    engine::Connection shownAtStart;
};
