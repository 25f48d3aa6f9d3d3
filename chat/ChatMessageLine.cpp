/*
 * Turns a chat message into coloured label text and runs the line that shows it. Init stores the
 * message, composes its text with the static functions and wires the buttons, after which Update
 * counts a party invitation down. Refusing, accepting or running out is reported through the
 * InviteLineSeam callbacks, and closing writes 0 into the message's own parameter, so the state
 * outlasts the component. A click opens the player menu, whose chosen key comes back through a
 * callback, and a double click addresses the linked player directly.
 */
#include "chat/ChatMessageLine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "chat/ChatSettingsWindow.h"
#include "chat/ChatWindow.h"
#include "core/ConfirmWindow.h"
#include "core/ContextMenuWindow.h"
#include "core/GlobalSettings.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TextThemeController.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Markup.h"
#include "engine/ui/Widget.h"
#include "net/MainPlayer.h"

ENGINE_COMPONENT(ChatMessageLine)

ChatMessageLine::Neighbours ChatMessageLine::neighbours;

namespace {

const std::string& theme(TextColorTheme t) { return TextThemeController::GetColorThemeHexStr(t); }

// "[colour]text[-]", or the text alone without a colour.
std::string colored(const std::string& color, const std::string& text) {
    // An empty colour adds no tags at all, which is how a kind without colours passes its text
    // through unchanged.
    if (color.empty()) return text;
    return "[" + color + "]" + text + "[-]";
}

std::string trimLeft(const std::string& s) {
    // A text of nothing but blanks has no first character to keep and becomes empty; substr with
    // npos would throw.
    const size_t first = s.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : s.substr(first);
}

void replaceAll(std::string& s, const std::string& what, const std::string& with) {
    // An empty search text matches at every position, so the loop below would never end.
    if (what.empty()) return;
    // The search resumes behind the inserted text, so a replacement that itself contains the
    // searched text is not replaced again.
    for (size_t pos = s.find(what); pos != std::string::npos; pos = s.find(what, pos + with.size())) {
        s.replace(pos, what.size(), with);
    }
}

bool formattingOn() { return GlobalSettings::GetBool("ChatAddFormatting", true); }

}  // namespace

std::string ChatMessageLine::PlayerColor(int64_t guid) {
    // The remainder keeps the guid's sign, and the divisions cut toward zero.
    const int64_t c = guid % 1000;
    // With digits from -9 to 9 the sum runs from -37 to 197, so the clamp matters for negative
    // guids: a digit of -7 gives -11 and becomes 0. An unclamped negative would print as eight hex
    // digits and spoil the six-digit colour.
    auto channel = [](int64_t digit) { return static_cast<int>(std::clamp<int64_t>(digit * 13 + 80, 0, 255)); };
    char out[8];
    // The last digit gives red, the tens green and the hundreds blue. Guid 1234567 leaves 567: 7
    // gives 171, 6 gives 158 and 5 gives 145, so the result is AB9E91. For -123 the digits are -3,
    // -2 and -1, which give 41, 54 and 67, so 293643.
    std::snprintf(out, sizeof out, "%02X%02X%02X", channel(c % 10), channel((c / 10) % 10), channel(c / 100));
    return out;
}

std::string ChatMessageLine::SenderColor(ChatSenderType kind, int64_t guid) {
    switch (kind) {
        case ChatSenderType::SelfPlayer: return theme(TextColorTheme::PurpleText);
        case ChatSenderType::Player:
            // The unknown guid stands for no particular player, so it takes a fixed theme colour
            // instead of one worked out from its digits.
            return guid == ChatPlayer::unknownPlayerGuid ? theme(TextColorTheme::DarkBlueText) : PlayerColor(guid);
        case ChatSenderType::Announcement: return theme(TextColorTheme::GreenText);
        case ChatSenderType::Server: return theme(TextColorTheme::DarkRedText);
        case ChatSenderType::Support: return theme(TextColorTheme::LightYellow);
        case ChatSenderType::Administrator: return theme(TextColorTheme::LightBlueText);
        case ChatSenderType::Invite: return theme(TextColorTheme::OrangeText3);
        case ChatSenderType::NotificationGood: return theme(TextColorTheme::GreenText);
        case ChatSenderType::NotificationBad: return theme(TextColorTheme::DarkRedText3);
        case ChatSenderType::ServerNotification: return std::string();
    }
    // Each case above returns, so this is reached only by a value that has no case.
    return std::string();
}

std::string ChatMessageLine::MessageColor(ChatSenderType kind, ChatRoomType room) {
    switch (kind) {
        case ChatSenderType::SelfPlayer: return theme(TextColorTheme::Violet);
        case ChatSenderType::Player:
            // Only a player's text varies with the room; the other kinds keep one colour
            // everywhere.
            switch (room) {
                case ChatRoomType::Party: return theme(TextColorTheme::OrangeText2);
                case ChatRoomType::Private: return theme(TextColorTheme::LightBlueText2);
                default: return theme(TextColorTheme::YellowDark2);
            }
        case ChatSenderType::Announcement: return theme(TextColorTheme::LightGreenText3);
        case ChatSenderType::Server: return theme(TextColorTheme::LightRed);
        case ChatSenderType::Support: return theme(TextColorTheme::Gold);
        case ChatSenderType::Administrator: return theme(TextColorTheme::LightYellow);
        case ChatSenderType::Invite: return theme(TextColorTheme::OrangeText2);
        case ChatSenderType::NotificationGood: return theme(TextColorTheme::LightGreenText3);
        case ChatSenderType::NotificationBad: return theme(TextColorTheme::RedText2);
        case ChatSenderType::ServerNotification: return std::string();
    }
    return std::string();
}

std::string ChatMessageLine::PrepareText(ChatRoomType room, const ChatMessage& message) {
    const std::string& mask = ChatWindow::selfPlayerNameMask;
    const ChatSenderType kind = message.SenderType;
    std::string t = trimLeft(message.Message);
    // The text is trimmed before this test, since a leading blank would hide the mask from it.
    // Once the mask is found at the start, each occurrence in the text goes, not just the first,
    // so the own-name step below finds none left. The second trim drops the blank that stood
    // behind the mask.
    if (room == ChatRoomType::Private && kind != ChatSenderType::SelfPlayer && !mask.empty() && t.starts_with(mask)) {
        replaceAll(t, mask, "");
        t = trimLeft(t);
    }
    // What players send is theirs to style only while the setting lets them; the special
    // senders' lines come from trusted senders and keep theirs.
    const bool fromPlayer = kind == ChatSenderType::Player || kind == ChatSenderType::Administrator;
    // Administrator lines count as player lines here, while Support lines do not. Stripping comes
    // before escaping, because escaping first would alter the very tags that stripping looks for.
    if (fromPlayer && !formattingOn()) t = engine::ui::EscapeMarkup(engine::ui::StripMarkup(t));
    const bool marksOwnName = kind == ChatSenderType::Player || kind == ChatSenderType::Support ||
                              kind == ChatSenderType::Administrator;
    if (marksOwnName && !ChatPlayer::IsNullOrEmpty(ChatWindow::selfChatPlayer) && !mask.empty()) {
        // The text may have been escaped above, so the mask is escaped under the same condition;
        // otherwise a mask with markup characters would no longer match.
        const std::string shownMask = fromPlayer && !formattingOn() ? engine::ui::EscapeMarkup(mask) : mask;
        // The name goes in after the text's own escaping, so it needs escaping here. The quotes
        // stay outside the colour tags and keep the colour of the surrounding text.
        replaceAll(t, shownMask,
                   "'" + colored(theme(TextColorTheme::PurpleText),
                                 engine::ui::EscapeMarkup(ChatWindow::selfChatPlayer->PlayerName())) +
                       "'");
    }
    return t;
}

// Combat text has no time stamp and no sender name. It is prepared as a Notifications line, so the
// removal of a leading mask, which applies to Private only, does not happen.
std::string ChatMessageLine::ComposeCombatText(const ChatMessage& message) {
    std::string t = PrepareText(ChatRoomType::Notifications, message);
    // Without an installed summary callback or a record in the message, the heading is left out
    // and only the prepared text remains.
    if (neighbours.combatSummary && message.MsgTypeParam.has_value()) {
        // The sign of the result picks both the heading's colour and its status word, so the two
        // cannot disagree. A result of -1 with kind 2 gives the victory word followed by the
        // battle royale word in brackets; a kind other than 1 or 2 reads as PvP.
        const auto [result, kind] = neighbours.combatSummary(message.MsgTypeParam);
        const TextColorTheme color = result < 0    ? TextColorTheme::LightGreenText2
                                     : result == 0 ? TextColorTheme::OrangeText3
                                                   : TextColorTheme::RedText2;
        const char* status = result < 0    ? "CombatResultStatus_Victory"
                             : result == 0 ? "CombatResultStatus_Draw"
                                           : "CombatResultStatus_Defeat";
        const char* mode = kind == 1 ? "CombatResult_PvE" : kind == 2 ? "CombatResult_BR" : "CombatResult_PvP";
        t = colored(theme(color), Helper::Localize(status) + " (" + Helper::Localize(mode) + ")") + " " + t;
    }
    return colored(theme(TextColorTheme::LightYellow), t);
}

std::string ChatMessageLine::ComposeText(ChatRoomType room, const ChatMessage& message) {
    const ChatPlayerRef& sender = message.SenderPlayer;
    const bool hasSender = !ChatPlayer::IsNullOrEmpty(sender);
    // A missing sender counts as the unknown guid, so a Player line without one still gets a
    // colour and nothing is read through an empty reference.
    const std::string s = SenderColor(message.SenderType, hasSender ? sender->Guid() : ChatPlayer::unknownPlayerGuid);
    const std::string m = MessageColor(message.SenderType, room);
    const std::string t = PrepareText(room, message);
    // Combat lines leave here, before the stamp and the sender name are added.
    if (message.MsgType == ChatMsgType::CombatResults) return ComposeCombatText(message);
    // The stamp brings square brackets of its own, which must be escaped so that the label shows
    // them instead of reading them as markup.
    const std::string stamp = engine::ui::EscapeMarkup(message.TimeStamp());
    if (message.PrintSenderName && hasSender) {
        return colored(s, stamp + engine::ui::EscapeMarkup(sender->PlayerName())) + " " + colored(m, t);
    }
    // The stamp ends in a blank, so none is added here. The named form above needs one, because
    // there the name stands between the stamp and the text.
    return colored(s, stamp) + colored(m, t);
}

// ---- the line on screen ----

namespace {

bool isInvitation(ChatMsgType t) {
    return t == ChatMsgType::PartyRequest || t == ChatMsgType::BattleReadyRequest || t == ChatMsgType::FriendshipRequest;
}

// The invitation's state in its message: above 0 open (a party invitation's expiry on the
// real-time clock, 1 for the others), 0 closed.
float openParam(const ChatMessage& m) {
    // The pointer form of any_cast gives null for an empty or differently typed value instead of
    // throwing, so such a message counts as closed. The open flag must therefore be stored as a
    // float; an int of 1 would read as closed.
    const float* f = std::any_cast<float>(&m.MsgTypeParam);
    return f ? *f : 0.f;
}

// The last argument is the answer to use while the callback is not installed.
bool ask(const std::function<bool(int64_t)>& f, int64_t id, bool otherwise) { return f ? f(id) : otherwise; }

// The invitation as the bookkeeping holds it: it outlives the line's component harmlessly.
class LineInvite : public InviteLine {
public:
    LineInvite(ChatMessageLine* line, ChatMessageRef message) : line_(line), message_(std::move(message)) {}
    ChatMessageRef Message() const override { return message_; }
    void Close() override {
        // A line still on screen switches its buttons off and marks the message itself. When the
        // component is gone, only the message is marked, so a line made from it later starts
        // closed.
        if (ChatMessageLine* l = line_.Get()) l->Disable2ButtonsLine();
        else if (message_) message_->MsgTypeParam = 0.f;
    }

private:
    engine::Ptr<ChatMessageLine> line_;
    ChatMessageRef message_;
};

}  // namespace

void ChatMessageLine::Awake() { findMessageLabel(); }

// A line printed into a room whose tab is not selected is made under an inactive list and is
// initialised before its Awake runs, so Init looks the label up itself as well.
void ChatMessageLine::findMessageLabel() {
    if (msgLabel) return;
    engine::GameObject* go = GetGameObject();
    msgLabel = go->GetComponent<engine::ui::Label>();
    // A label on the line's own object is preferred; the named child is searched only when there
    // is none.
    if (!msgLabel) {
        if (engine::GameObject* child = Helper::FindChild(go, "messageLbl")) msgLabel = child->GetComponent<engine::ui::Label>();
    }
}

engine::ui::Button* ChatMessageLine::Button(int index) const { return index == 0 || index == 1 ? buttons[index].Get() : nullptr; }

std::string ChatMessageLine::Text() const { return msgLabel ? msgLabel->Text() : std::string(); }

void ChatMessageLine::Init(ChatRoomType room, const ChatMessageRef& message, float width) {
    if (!message) return;
    GetGameObject()->GetTransform().SetLocalPosition({0.f, 0.f, 0.f});
    chatRoom = room;
    chatMsg = message;
    // The label has to be found before the text is set, and the text has to be set before SetWidth
    // at the end measures it.
    findMessageLabel();
    if (msgLabel) msgLabel->SetText(message->MsgType == ChatMsgType::CombatResults ? ComposeCombatText(*message)
                                                                                    : ComposeText(room, *message));
    engine::GameObject* go = GetGameObject();
    auto findLabel = [](engine::GameObject* root, std::string_view name) -> engine::ui::Label* {
        engine::GameObject* o = root ? Helper::FindChild(root, name) : nullptr;
        return o ? o->GetComponent<engine::ui::Label>() : nullptr;
    };
    // The click handlers hold this pointer and test it on each click, because they may still be
    // called when the line no longer exists.
    engine::Ptr<ChatMessageLine> self = this;
    if (isInvitation(message->MsgType)) {
        engine::GameObject* b1 = Helper::FindChild(go, "Button1");
        // Button2 is looked up below Button1, so moving the first button moves the second along
        // with it. SetWidth relies on this.
        engine::GameObject* b2 = b1 ? Helper::FindChild(b1, "Button2") : nullptr;
        buttons[0] = b1 ? b1->GetComponent<engine::ui::Button>() : nullptr;
        buttons[1] = b2 ? b2->GetComponent<engine::ui::Button>() : nullptr;
        refuseLbl = findLabel(b1, "Btn1Text");
        // The buttons of a waiting line follow a language change made while it waits.
        if (refuseLbl) engine::ui::SetKeyText(refuseLbl.Get(), "Invite_Refuse");
        if (engine::ui::Label* accept = findLabel(b2, "Btn2Text")) {
            engine::ui::SetKeyText(accept, message->MsgType == ChatMsgType::BattleReadyRequest ? "Invite_Ready" : "Invite_Accept");
        }
        // The clicks are connected only when both buttons exist, so an incomplete invitation line
        // offers neither answer.
        if (buttons[0] && buttons[1]) {
            buttons[0]->Clicked.Connect([self] {
                if (ChatMessageLine* l = self.Get()) l->OnButton1Click();
            });
            buttons[1]->Clicked.Connect([self] {
                if (ChatMessageLine* l = self.Get()) l->OnButton2Click();
            });
        }
        if (openParam(*message) > 0.f) {
            // Only an invitation that is open at this moment gets a bookkeeping object; Invite()
            // stays null on a line printed closed.
            invite = std::make_shared<LineInvite>(this, message);
            // Accepting is allowed when no check is installed. A failed check switches off Accept
            // alone, so the invitation can still be refused.
            const bool canAccept = !InviteLineSeam::canAccept || InviteLineSeam::canAccept(message->MsgType, message);
            Helper::SetEnableBtn(buttons[0].Get(), true);
            Helper::SetEnableBtn(buttons[1].Get(), canAccept);
        } else {
            // This also turns a missing or differently typed parameter into a proper closed float.
            message->MsgTypeParam = 0.f;
            Helper::SetEnableBtn(buttons[0].Get(), false);
            Helper::SetEnableBtn(buttons[1].Get(), false);
        }
    } else if (message->MsgType == ChatMsgType::CombatResults) {
        engine::GameObject* b1 = Helper::FindChild(go, "Button1");
        buttons[0] = b1 ? b1->GetComponent<engine::ui::Button>() : nullptr;
        if (engine::ui::Label* open = findLabel(b1, "Btn1Text")) engine::ui::SetKeyText(open, "ChatLine_CombatResultsBtn");
        if (buttons[0]) {
            // The combat button shares its handler with Refuse; OnButton1Click tells them apart by
            // the message kind.
            buttons[0]->Clicked.Connect([self] {
                if (ChatMessageLine* l = self.Get()) l->OnButton1Click();
            });
        }
    }
    SetWidth(width);
}

void ChatMessageLine::SetWidth(float width) {
    // The font size is a percentage that scales the whole line, so widths are divided by the scale
    // to fill the same room. At size 50 and width 400 the scale is 0.5 and the label gets 800
    // units, which show as 400.
    const float scale = ChatSettingsWindow::ChatFontSize() * 0.01f;
    GetGameObject()->GetTransform().SetLocalScale({scale, scale, 1.f});
    if (!msgLabel) return;
    msgLabel->SetWidth(static_cast<int>(width / scale));
    // The buttons stand in a row under the text, each up to half the line wide.
    engine::ui::Button* b1 = buttons[0].Get();
    if (!b1) return;
    const float lineWidth = width / scale;
    // The width keeps a margin of 8 and stays between 40 and 140. A line of 240 units gives 120 -
    // 8 = 112, while one of 800 would give 392 and is held at 140.
    const float w = std::clamp(lineWidth / 2.f - 8.f, 40.f, 140.f);
    // Measured only after the label's new width is set, since the width decides how the text wraps
    // and so how far down the buttons go.
    const float textHeight = msgLabel->PrintedSize().y;
    auto fit = [w](engine::GameObject* button) {
        if (auto* sprite = button->GetComponent<engine::ui::Widget>()) sprite->SetSize(static_cast<int>(w), sprite->Height());
        auto* collider = button->GetComponent<engine::ui::Collider>();
        // A collider without a positive width is left as it is; the others take the new width and
        // keep their height.
        if (collider && collider->Size().x > 0.f) collider->SetSize({w, collider->Size().y});
        for (const char* name : {"Btn1Text", "Btn2Text"}) {
            engine::GameObject* text = Helper::FindChild(button, name);
            // Button2 lies below Button1, so a search from the first button can also reach the
            // second one's text. The parent test leaves each text to its own button.
            if (text && text->GetTransform().Parent() == &button->GetTransform()) {
                if (auto* label = text->GetComponent<engine::ui::Label>()) label->SetWidth(static_cast<int>(w - 8.f));
            }
        }
    };
    fit(b1->GetGameObject());
    b1->GetGameObject()->GetTransform().SetLocalPosition({w / 2.f + 4.f, -textHeight - 18.f, 0.f});
    if (engine::ui::Button* b2 = buttons[1].Get()) {
        fit(b2->GetGameObject());
        // The offset counts from the button's parent below Button1, not from the line. With a
        // width of 112 the first button stands at x = 60 and the second 120 further on.
        b2->GetGameObject()->GetTransform().SetLocalPosition({w + 8.f, 0.f, 0.f});
    }
}

void ChatMessageLine::Update() {
    if (!chatMsg || chatMsg->MsgType != ChatMsgType::PartyRequest) return;
    const float expiry = openParam(*chatMsg);
    if (expiry <= 0.f) return;
    // From one second upward the count is shown; between 1 and -1 the invitation is refused; at -1
    // or less it is closed as expired. A slow frame can thus pass the expiry by almost a second
    // and still send the refusal. With 7.9 seconds left the label shows 07, and it never reaches
    // 00.
    const double remaining = expiry - engine::Time::RealTime();
    if (remaining >= 1.0) {
        const int seconds = static_cast<int>(remaining);
        // The text is composed again only when the whole second changes, not on each frame.
        if (refuseLbl && seconds != shownSeconds) {
            shownSeconds = seconds;
            char count[16];
            std::snprintf(count, sizeof count, "%02d", seconds);
            // The word is looked up inside the function, so each run of it uses the language of
            // that moment. The count is captured as a string because the buffer ends with this
            // block.
            engine::ui::ComposeText(refuseLbl.Get(), [shown = std::string(count)] {
                return Log::Format("{0} ({1})", {Helper::Localize("Invite_Refuse"), shown});
            });
        }
    } else if (remaining > -1.0) {
        // The countdown's end refuses, and the server hears it.
        OnButton1Click();
    } else {
        // Printed long after it ran out: closed, nobody told.
        closeWithAnswer(-1);
    }
}

void ChatMessageLine::closeWithAnswer(int32_t answer) {
    if (!chatMsg) return;
    // The local reference keeps the invitation alive during the callback, even if the callback
    // drops the others. A line without a stored invitation gets a temporary one.
    InviteLineRef keep = invite ? invite : std::make_shared<LineInvite>(this, chatMsg);
    // The answer is 0 for a refusal, 1 for an acceptance and -1 for an expired line. The callback
    // runs before the parameter is cleared, so it still finds the message open. It may close the
    // line itself, as closing twice only writes the same state again.
    if (InviteLineSeam::answered) InviteLineSeam::answered(chatMsg->MsgType, keep, answer);
    // Closed whether or not the bookkeeping knew the line.
    Disable2ButtonsLine();
}

void ChatMessageLine::Disable2ButtonsLine() {
    if (refuseLbl) engine::ui::SetKeyText(refuseLbl.Get(), "Invite_Refuse");
    // No real count equals -1, so the next countdown on this line writes its first number.
    shownSeconds = -1;
    // This zero is what stops the countdown and makes both button handlers ignore further clicks.
    if (chatMsg) chatMsg->MsgTypeParam = 0.f;
    Helper::SetEnableBtn(buttons[0].Get(), false);
    Helper::SetEnableBtn(buttons[1].Get(), false);
}

void ChatMessageLine::OnButton1Click() {
    if (!chatMsg) return;
    if (isInvitation(chatMsg->MsgType)) {
        // An invitation already closed ignores the click, so a second press sends no second
        // answer.
        if (openParam(*chatMsg) > 0.f) closeWithAnswer(0);
    } else if (chatMsg->MsgType == ChatMsgType::CombatResults) {
        if (neighbours.showCombatResults) neighbours.showCombatResults(chatMsg->MsgTypeParam);
    }
}

void ChatMessageLine::OnButton2Click() {
    if (!chatMsg || !isInvitation(chatMsg->MsgType) || openParam(*chatMsg) <= 0.f) return;
    InviteLineRef keep = invite ? invite : std::make_shared<LineInvite>(this, chatMsg);
    // With the accept callback installed, the line is not closed here: the callback receives the
    // invitation and can close it through Close. Without the callback the line answers 1 and
    // closes at once.
    if (InviteLineSeam::accepted) InviteLineSeam::accepted(chatMsg->MsgType, keep);
    else closeWithAnswer(1);
}

// ---- the player menu and the addressing ----

int64_t ChatMessageLine::menuId() const {
    const ChatPlayerRef& p = chatMsg ? chatMsg->LinkedPlayer : ChatPlayer::EmptyPlayer();
    // An offline player yields the unknown guid as well, so the menu leaves out his id.
    return !ChatPlayer::IsNullOrEmpty(p) && p->Online() ? p->Guid() : ChatPlayer::unknownPlayerGuid;
}

bool ChatMessageLine::canInviteParty(int64_t id) {
    // The two checks fail differently when not installed: without the first no invitation is
    // offered, without the second the player counts as free.
    if (!ask(neighbours.canAdd2Party, id, false)) return false;
    return ask(neighbours.isFreeForParty, id, true);
}

void ChatMessageLine::OnClick() {
    if (chatMsg && !ChatPlayer::IsNullOrEmpty(chatMsg->LinkedPlayer)) OnShowContextMenu();
}

void ChatMessageLine::OnShowContextMenu() {
    if (ContextMenuWindow* menu = ContextMenuWindow::Instance.Get(); menu && menu->IsShown()) {
        menu->OnClose(nullptr);
        return;
    }
    if (!chatMsg) return;
    const ChatSenderType kind = chatMsg->SenderType;
    const ChatPlayerRef p = chatMsg->LinkedPlayer;
    if (kind == ChatSenderType::Announcement || kind == ChatSenderType::Server || ChatPlayer::IsNullOrEmpty(p)) return;
    const int64_t id = menuId();
    if (id == MainPlayer::Guid()) return;
    const bool online = p->Online();
    std::string text = id == ChatPlayer::unknownPlayerGuid ? std::string() : "id: " + std::to_string(id);
    text += "\n" + Helper::Localize(online ? "PlayerState_Online" : "PlayerState_Offline");
    engine::Ptr<ChatMessageLine> self = this;
    ContextMenuWindowInfoRef info = ContextMenuWindow::Show(
        engine::ui::EscapeMarkup(p->PlayerName()), text,
        [self](const WindowInfoRef& closed) {
            // The controls are unlocked before the line is looked at, so they come back even when
            // the line has gone while the menu was open.
            SceneManager::SetLockControls(false);
            // A null or different window info leaves an empty result, which the handler ignores.
            auto* menu = dynamic_cast<ContextMenuWindowInfo*>(closed.get());
            if (ChatMessageLine* l = self.Get()) l->OnContextMenuClickResult(menu ? menu->result : std::string());
        },
        1000);
    if (!info) return;
    auto& items = info->menuItemKeys;
    // Writing and inviting need a player who is online and not ignored; the flag goes into each of
    // those items.
    const bool w = online && !p->Ignored();
    const bool known = id >= 1;
    const bool inParty = ask(neighbours.isInParty, id, false);
    const bool isFriend = ask(neighbours.isFriend, id, false);
    // The key depends on the present ignore state, so one entry serves for both adding and
    // removing. Its flag is false for a member of the own party.
    auto ignoreItem = [&] { items.push_back({p->Ignored() ? "ChatMenu_RemoveFromIgnore" : "ChatMenu_AddToIgnore", !inParty, {}}); };
    const bool playerKind = kind == ChatSenderType::SelfPlayer || kind == ChatSenderType::Player ||
                            kind == ChatSenderType::Administrator;
    // Invitations and good or bad notices also concern a player, so the Party and Private rooms
    // give them a menu; Common does so only for the player kinds.
    const bool noticeKind = playerKind || kind == ChatSenderType::Invite || kind == ChatSenderType::NotificationGood ||
                            kind == ChatSenderType::NotificationBad;
    const bool partyLine = chatMsg->MsgType == ChatMsgType::PartyRequest;
    const bool friendshipLine = chatMsg->MsgType == ChatMsgType::FriendshipRequest;
    switch (chatRoom) {
        case ChatRoomType::Common:
            if (playerKind) {
                ignoreItem();
                items.push_back({"ChatMenu_WritePrivateMsg", w, {}});
                items.push_back({"FriendMenu_WriteMsg", w, {}});
                // A current party member or an unknown player gets no invite item at all, whereas
                // one who cannot be invited now gets it with a false flag.
                if (known && !inParty) items.push_back({"FriendMenu_InviteParty", w && canInviteParty(id), {}});
                if (known && !isFriend) items.push_back({"FriendMenu_AddFriend", w, {}});
            } else if (kind == ChatSenderType::Support) {
                items.push_back({"ChatMenu_WritePrivateMsg", w, {}});
                items.push_back({"FriendMenu_WriteMsg", w, {}});
            }
            break;
        case ChatRoomType::Party:
            if (noticeKind) {
                ignoreItem();
                items.push_back({"ChatMenu_WritePrivateMsg", w, {}});
                if (inParty) items.push_back({"FriendMenu_WriteMsg", w, {}});
                else if (known) items.push_back({"FriendMenu_InviteParty", w && !partyLine && canInviteParty(id), {}});
                if (known && !isFriend) items.push_back({"FriendMenu_AddFriend", w && !friendshipLine, {}});
            }
            break;
        case ChatRoomType::Private:
            if (noticeKind) {
                ignoreItem();
                items.push_back({"ChatMenu_WritePrivateMsg", w, {}});
                if (known && !inParty) items.push_back({"FriendMenu_InviteParty", w && !partyLine && canInviteParty(id), {}});
                if (known && !isFriend) items.push_back({"FriendMenu_AddFriend", w && !friendshipLine, {}});
            } else if (kind == ChatSenderType::Support) {
                items.push_back({"ChatMenu_WritePrivateMsg", w, {}});
            }
            break;
        default:
            Log::error("ChatMessageLine.OnShowContextMenu() - WTF? chatRoom={0}", static_cast<int32_t>(chatRoom));
            info->data = engine::Ptr<ChatMessageLine>(this);
            return;
    }
    if (known) items.push_back({"Menu_Profile", online, {}});
    if (ChatWindow* window = ChatWindow::Instance.Get()) {
        info->parent = window->GetGameObject();
        // The place depends on the number of items, so this has to follow the last one added.
        info->localPos = window->MenuPlace(items.size());
    }
    info->data = engine::Ptr<ChatMessageLine>(this);
}

void ChatMessageLine::OnContextMenuClickResult(const std::string& result) {
    const ChatPlayerRef p = chatMsg ? chatMsg->LinkedPlayer : nullptr;
    // An empty result means the menu closed without a choice. The keys compared below must match
    // those put in by OnShowContextMenu, or the choice ends in the warning.
    if (result.empty() || ChatPlayer::IsNullOrEmpty(p)) return;
    if (result == "ChatMenu_WritePrivateMsg") {
        ChatWindow::WritePersonalMessage(p, 2);
    } else if (result == "FriendMenu_WriteMsg") {
        ChatWindow::WritePersonalMessage(p, -1);
    } else if (result == "FriendMenu_InviteParty") {
        // The player may have gone offline while the menu was open, so his state is checked again
        // here and for the friend request.
        if (p->Online() && neighbours.inviteParty) neighbours.inviteParty(p);
    } else if (result == "FriendMenu_AddFriend") {
        if (p->Online() && neighbours.inviteFriend) neighbours.inviteFriend(p);
    } else if (result == "Menu_Profile") {
        if (neighbours.showProfile) neighbours.showProfile(p->Guid());
    } else if (result == "ChatMenu_RemoveFromIgnore" || result == "ChatMenu_AddToIgnore") {
        ChatSettingsWindow::AskIgnore(p, result == "ChatMenu_AddToIgnore");
    } else {
        Log::warning("ChatMessageLine.OnContextMenuClickResult - unknown behaviour for wndInfo.result='{0}'", result);
    }
}

void ChatMessageLine::OnDoubleClick() {
    // An open menu is closed first, even when the line then turns out to have nobody to address.
    if (ContextMenuWindow* menu = ContextMenuWindow::Instance.Get(); menu && menu->IsShown()) menu->Close(true);
    if (!chatMsg) return;
    const ChatPlayerRef p = chatMsg->LinkedPlayer;
    if (ChatPlayer::IsNullOrEmpty(p) || menuId() == MainPlayer::Guid()) return;
    const ChatSenderType kind = chatMsg->SenderType;
    const bool playerKind = kind == ChatSenderType::SelfPlayer || kind == ChatSenderType::Player ||
                            kind == ChatSenderType::Administrator;
    switch (chatRoom) {
        case ChatRoomType::Common:
            // Common does not ask whether the player is online, unlike Private below.
            if (playerKind || kind == ChatSenderType::Support) ChatWindow::WritePersonalMessage(p, -1);
            break;
        case ChatRoomType::Party:
            if (!playerKind) break;
            // The player's own guid is used instead of menuId, which would hide an offline member
            // behind the unknown guid. A party member is addressed even when offline, an outsider
            // only while online.
            if (ask(neighbours.isInParty, p->Guid(), false)) ChatWindow::WritePersonalMessage(p, -1);
            else if (p->Online()) ChatWindow::WritePersonalMessage(p, 2);
            break;
        case ChatRoomType::Private:
            if ((playerKind || kind == ChatSenderType::Support) && p->Online()) ChatWindow::WritePersonalMessage(p, 2);
            break;
        default: Log::error("ChatMessageLine.OnMsgDblClick() - WTF? chatRoom={0}", static_cast<int32_t>(chatRoom)); break;
    }
}
