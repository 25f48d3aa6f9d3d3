#pragma once
// ChatMessageLine: one line of the lobby chat window's room lists. Its text, in the interface's
// colour markup ("[rrggbb]...[-]"), depends only on the room, the message and the chat settings,
// so it is composed by the static functions apart from any widget. The component is the line on
// screen: the invitation line's Refuse and Accept with a party invitation's countdown, the
// combat line's button, the player menu on a click and the addressing on a double click.
//
// Names and texts come from other players or the chat server: a name is always escaped, a text
// keeps its markup only for the trusted senders and, while the formatting setting is on, for
// players (with it off their markup is stripped); nothing a player sends can close the line's own
// colours early or restyle the name in front of it.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "chat/ChatMessage.h"
#include "chat/ChatTypes.h"
#include "chat/InviteLine.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {
class Button;
class Label;
}  // namespace engine::ui

class ChatMessageLine : public engine::Component, public engine::ui::EventHandler {
public:
    ENGINE_TYPE_NAME(ChatMessageLine)

    // ---- the line on screen ----
    // Builds the line for a message printed into a room: its text, its buttons (an invitation's
    // are live only while it is open), and its clicks when it is about a player.
    void Init(ChatRoomType room, const ChatMessageRef& message, float width);
    void SetWidth(float width);
    std::string Text() const;
    // Closes an invitation line: both buttons off, the countdown gone, the message marked closed
    // so that a line printed again from the history shows it closed.
    void Disable2ButtonsLine();
    void OnButton1Click();
    void OnButton2Click();
    // The player menu: opened by a click, closed by the next one.
    void OnShowContextMenu();
    void OnContextMenuClickResult(const std::string& result);
    // Whether an invitation to the party may be offered to the player now.
    static bool canInviteParty(int64_t id);

    ChatRoomType Room() const { return chatRoom; }
    const ChatMessageRef& Message() const { return chatMsg; }
    // The invitation as the bookkeeping holds it (null for other lines).
    const InviteLineRef& Invite() const { return invite; }
    engine::ui::Button* Button(int index) const;

    void OnClick() override;
    void OnDoubleClick() override;

    // The combat line's window and the player menu's answers live on floors above the chat;
    // each installs its part here. An empty member leaves its item out or its button inert.
    struct Neighbours {
        // Opens the combat results window with the record a combat line carries.
        std::function<void(const std::any&)> showCombatResults;
        // The result code (below 0 victory, 0 draw, above 0 defeat) and the kind of battle
        // (0 PvP, 1 PvE, 2 battle royale) of that record.
        std::function<std::pair<int32_t, int32_t>(const std::any&)> combatSummary;
        // The friends and party state's answers about a player id.
        std::function<bool(int64_t)> isFriend;
        std::function<bool(int64_t)> isInParty;
        std::function<bool(int64_t)> canAdd2Party;
        // Whether the player is in a state that takes an invitation (not in a party or battle).
        std::function<bool(int64_t)> isFreeForParty;
        std::function<void(const ChatPlayerRef&)> inviteFriend;
        std::function<void(const ChatPlayerRef&)> inviteParty;
        std::function<void(int64_t)> showProfile;
    };
    static Neighbours neighbours;

    // ---- the text ----
    // The label text of a message printed into a room.
    static std::string ComposeText(ChatRoomType room, const ChatMessage& message);

    // Six upper-case hex digits of a player's name colour, from his guid: the last three decimal
    // digits (with the guid's sign) give red, green and blue in steps of 13 from 80.
    static std::string PlayerColor(int64_t guid);
    // The colours of a sender kind; both empty for a kind without colours.
    static std::string SenderColor(ChatSenderType kind, int64_t guid);
    static std::string MessageColor(ChatSenderType kind, ChatRoomType room);

    // The text of a message as a line shows it: leading blanks dropped, the own name mask at the
    // start of another's Private line taken out, markup stripped, escaped or kept by sender kind
    // and setting, the own name coloured where the mask stands.
    static std::string PrepareText(ChatRoomType room, const ChatMessage& message);

    // The combat line's text: the result and the kind of battle in the result's colour, then the
    // prepared text, all in the combat colour.
    static std::string ComposeCombatText(const ChatMessage& message);

protected:
    void Awake() override;
    void Update() override;

private:
    void findMessageLabel();
    void closeWithAnswer(int32_t answer);
    int64_t menuId() const;

    engine::Ptr<engine::ui::Label> msgLabel;
    engine::Ptr<engine::ui::Label> refuseLbl;
    engine::Ptr<engine::ui::Button> buttons[2];
    ChatRoomType chatRoom = ChatRoomType::Common;
    ChatMessageRef chatMsg;
    InviteLineRef invite;
    int shownSeconds = -1;
};
