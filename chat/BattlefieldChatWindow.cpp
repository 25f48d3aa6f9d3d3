/*
 * Runs the chat panel of a battle, turning messages into coloured lines and reusing a small set of
 * line objects for them. Messages from the link arrive through a hook that Awake installs; typed
 * text and quick commands are added locally and then sent. All of them pass through AddMessage,
 * which renders with LineText and, while the list is collapsed, hands the text to showOnScreen;
 * Update then ages those copies. The menus of the panel and of its lines share one
 * ContextMenuWindow, told apart by the data stored with it. Awake has to run first, since it finds
 * the widgets, and OnDestroy takes the hooks out again.
 */
#include "chat/BattlefieldChatWindow.h"

#include <algorithm>

#include "chat/ChatSettingsWindow.h"
#include "chat/ChatWindow.h"
#include "chat/IrcController.h"
#include "chat/ChatMessageLine.h"
#include "core/ClientEvents.h"
#include "core/ContextMenuWindow.h"
#include "core/GameMode.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TextThemeController.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/Markup.h"
#include "engine/ui/Localization.h"
#include "engine/ui/TextInput.h"
#include "net/BaseObject.h"
#include "net/MainPlayer.h"
#include "net/ObjectInfo.h"

ENGINE_COMPONENT(BattlefieldChatWindow)
ENGINE_COMPONENT(BattleChatMessageLine)

using engine::GameObject;

engine::Ptr<BattlefieldChatWindow> BattlefieldChatWindow::Instance;

namespace {

constexpr const char* kLineTemplate = "GUI/Battlefield/BattleChatMessageLine";
constexpr const char* kCopyTemplate = "GUI/Battlefield/BattleOnScreenMessage";
// With a digit behind it this is at once the localisation key, the key of the menu item and, after
// "@@", the text sent to the others. LineText checks for the same prefix on arrival, so both ends
// must agree on it.
constexpr const char* kCommandPrefix = "BattleChatCommand_";

// Cuts blanks and line ends from both sides: for "  hi \n" the first kept index is 2 and the last
// 3, so 3 - 2 + 1 = 2 characters remain. A text of blanks only returns early, as there is no first
// index to count from.
std::string trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

const std::string& theme(TextColorTheme t) { return TextThemeController::GetColorThemeHexStr(t); }

// The panel sits at the bottom of the screen: its menus rise above it and its open list, by
// their items, so that they stay on screen and clear of the lines.
glm::vec3 menuPlace(size_t items) { return {0.f, 420.f + 60.f * static_cast<float>(items), 0.f}; }

}  // namespace

// Builds the line in a fixed order: leading blanks off, quick command translated, colours chosen
// by the kind of sender, then name and text wrapped in their colours. The colours are hex strings
// for the markup.
std::string BattlefieldChatWindow::LineText(const ChatMessage& message) {
    std::string t = message.Message;
    // In a text of blanks only the search gives npos, which min turns into the size, so everything
    // is erased.
    t.erase(0, std::min(t.size(), t.find_first_not_of(" \t")));
    // A quick command shows in the reader's language, whoever sent it; only the nine keys.
    if (t.starts_with("@@")) {
        const std::string key = t.substr(2);
        // The length test comes first and so guarantees a last character for back().
        // "BattleChatCommand_3" passes; "BattleChatCommand_10" is one character too long and
        // "BattleChatCommand_0" has the wrong digit, so both stay ordinary text.
        const bool command = key.size() == std::string(kCommandPrefix).size() + 1 && key.starts_with(kCommandPrefix) &&
                             key.back() >= '1' && key.back() <= '9';
        if (command) t = engine::ui::EscapeMarkup(Helper::Localize(key));
    }
    std::string s, m;
    switch (message.SenderType) {
        case ChatSenderType::Player: {
            // With additional formatting off, the sender's markup is removed and the rest escaped,
            // so that it shows literally; with it on, his markup takes effect.
            if (!ChatSettingsWindow::AdditionalFormatting()) t = engine::ui::EscapeMarkup(engine::ui::StripMarkup(t));
            const ChatPlayerRef& sender = message.SenderPlayer;
            // No special case for a sender without guid here: -1 gives its own colour.
            s = ChatMessageLine::PlayerColor(ChatPlayer::IsNullOrEmpty(sender) ? -1 : sender->Guid());
            m = theme(TextColorTheme::OrangeText2);
            const std::string& mask = ChatWindow::selfPlayerNameMask;
            // The mask stands for the reader's own name and is replaced by that name in purple. An
            // empty mask must be kept out, because find would match it at every position and the
            // loop would not end.
            if (!ChatPlayer::IsNullOrEmpty(ChatWindow::selfChatPlayer) && !mask.empty()) {
                const std::string with = "'[" + theme(TextColorTheme::PurpleText) + "]" +
                                         engine::ui::EscapeMarkup(ChatWindow::selfChatPlayer->PlayerName()) + "[-]'";
                // The search goes on behind the inserted text, so a name that itself contains the
                // mask is not replaced again and again: an insertion of 20 characters at 4
                // continues at 24.
                for (size_t pos = t.find(mask); pos != std::string::npos; pos = t.find(mask, pos + with.size())) {
                    t.replace(pos, mask.size(), with);
                }
            }
            break;
        }
        case ChatSenderType::SelfPlayer:
            s = theme(TextColorTheme::PurpleText);
            m = theme(TextColorTheme::Violet);
            break;
        // Both colours stay empty here, and the text is then returned without a colour tag.
        default: Log::warning("BattleChatMessageLine.Init - unknown behaviour for msgType={0}", static_cast<int>(message.SenderType));
    }
    auto colored = [](const std::string& c, const std::string& text) { return c.empty() ? text : "[" + c + "]" + text + "[-]"; };
    // The single blank between name and text matters to showOnScreen, which splits the line at the
    // first blank to tint the two parts differently.
    if (message.PrintSenderName && !ChatPlayer::IsNullOrEmpty(message.SenderPlayer)) {
        return colored(s, engine::ui::EscapeMarkup(message.SenderPlayer->PlayerName())) + " " + colored(m, t);
    }
    return colored(m, t);
}

// Each widget is looked up by its object's name and may be absent; its pointer then stays null,
// which the other methods test before use.
void BattlefieldChatWindow::Awake() {
    Instance = this;
    GameObject* root = GetGameObject();
    if (GameObject* go = Helper::FindChild(root, "Grid")) grid = go->GetComponent<engine::ui::Table>();
    if (GameObject* go = Helper::FindChild(root, "ChatInput")) chatInput = go->GetComponent<engine::ui::TextInput>();
    if (GameObject* go = Helper::FindChild(root, "OpenCloseChatChk")) openCloseChatChk = go->GetComponent<engine::ui::Toggle>();
    chatList = Helper::FindChild(root, "BattleChatList");
    onScreenArea = Helper::FindChild(root, "OnScreenBattleChat");
    // The callbacks hold this pointer instead of a bare this and test it on each call, because the
    // signals and global hooks they are given to can outlast the panel.
    engine::Ptr<BattlefieldChatWindow> self = this;
    if (chatInput) {
        chatInput->SetPlaceholder(Helper::Localize("ChatWindow_InputDefault"));
        chatInput->SetValue("");
        chatInput->Submitted.Connect([self](const std::string&) {
            if (auto* w = self.Get()) w->OnSubmit();
        });
        // Escape while typing clears the input; the battle never sees it then.
        chatInput->Cancelled.Connect([self] {
            if (auto* w = self.Get()) w->ClearChatInput();
        });
    }
    if (GameObject* go = Helper::FindChild(root, "CommandsBtn")) {
        if (auto* button = go->GetComponent<engine::ui::Button>()) {
            button->Clicked.Connect([self] {
                if (auto* w = self.Get()) w->OnShowCommandsMenu();
            });
        }
    }
    if (openCloseChatChk) {
        // Set before the handler is connected, so that this first value does not call it. The
        // explicit OnOpenCloseChatList(false) below brings the objects into the collapsed state,
        // even when there is no toggle.
        openCloseChatChk->Set(false);
        openCloseChatChk->Changed.Connect([self](bool on) {
            if (auto* w = self.Get()) w->OnOpenCloseChatList(on);
        });
    }
    OnOpenCloseChatList(false);
    IrcController::neighbours.battleMessage = [self](const ChatMessageRef& m) {
        if (auto* w = self.Get()) w->AddMessage(m);
    };
    ClientQueries::battleChatEscape = [self] {
        auto* w = self.Get();
        return w && w->TakeEscape();
    };
    // Hidden until the battle scene reports that it has loaded. Only the children are switched,
    // not the panel's own object.
    EnableWindowGUI(false);
    // Shown when the battle starts, but not in the tutorial's battle.
    shownAtStart = ClientEvents::battleSceneLoaded.Connect([self] {
        if (auto* w = self.Get()) w->EnableWindowGUI(!ClientQueries::IsTutorial());
    });
}

void BattlefieldChatWindow::OnDestroy() {
    // Cleared only if it still points here, so that a panel which has since taken over Instance
    // keeps it.
    if (Instance.Get() == this) Instance = nullptr;
    IrcController::neighbours.battleMessage = {};
    ClientQueries::battleChatEscape = {};
    ClientEvents::battleSceneLoaded.Disconnect(shownAtStart);
}

void BattlefieldChatWindow::EnableWindowGUI(bool on) {
    for (engine::Transform* child : GetGameObject()->GetTransform().Children()) {
        // When turned on, the list and the on-screen area exclude each other by the toggle's
        // state: collapsed means area on and list off, open the reverse. The other children just
        // follow the argument.
        child->GetGameObject()->SetActive(on && (child->GetGameObject() != chatList.Get() || IsChatListShown()) &&
                                          (child->GetGameObject() != onScreenArea.Get() || !IsChatListShown()));
    }
}

bool BattlefieldChatWindow::IsChatListShown() const { return openCloseChatChk && openCloseChatChk->Value(); }
bool BattlefieldChatWindow::IsChatInputSelected() const { return chatInput && chatInput->IsFocused(); }
bool BattlefieldChatWindow::IsChatInputWithText() const { return chatInput && !chatInput->Value().empty(); }

void BattlefieldChatWindow::ClearChatInput() {
    if (!chatInput) return;
    chatInput->SetValue("");
    chatInput->Unfocus();
}

// One press does one step: with text typed and the list open, the first clears the input, the
// second collapses the list and the third returns false, leaving Escape to the caller.
bool BattlefieldChatWindow::TakeEscape() {
    if (IsChatInputSelected() || IsChatInputWithText()) {
        ClearChatInput();
        return true;
    }
    if (IsChatListShown()) {
        openCloseChatChk->Set(false);
        return true;
    }
    return false;
}

// Rendered texts with their markup, oldest first. A line without an object or label is skipped, so
// positions need not match those in lines.
std::vector<std::string> BattlefieldChatWindow::LineTexts() const {
    std::vector<std::string> out;
    for (const auto& line : lines) {
        if (auto* label = line ? line->GetComponent<engine::ui::Label>() : nullptr) out.push_back(label->Text());
    }
    return out;
}

void BattlefieldChatWindow::AddMessage(const ChatMessageRef& message) {
    if (!message || message->Message.empty() || SceneManager::gameMode != GameMode::Battlefield) return;
    // This also holds for the player's own lines: as long as ChatWindow::selfChatPlayer is empty,
    // they are not shown.
    if (ChatPlayer::IsNullOrEmpty(message->SenderPlayer) || message->SenderPlayer->Ignored()) return;
    if (!grid) return;
    GameObject* line = nullptr;
    if (lines.size() >= maxLines) {
        // The oldest line becomes the newest.
        line = lines.front().Get();
        // Removes only the entry at the front; the object itself is filled anew below and appended
        // at the end. With six lines held, the seventh message takes over the first one's object.
        lines.erase(lines.begin());
    } else {
        line = Helper::CreateChild(grid->GetGameObject(), kLineTemplate, false);
    }
    if (!line) return;
    lines.push_back(line);
    auto* view = line->GetComponent<BattleChatMessageLine>();
    if (!view) view = line->AddComponent<BattleChatMessageLine>();
    // Replaced on a reused line too, so that clicks refer to the message now shown.
    view->chatMsg = message;
    static uint64_t order = 0;
    // The grid sorts by name, so the name carries the order. The large base keeps all names at ten
    // digits, where alphabetic order equals numeric order; plain counts would put "10" before "9".
    // A reused line gets a higher number and so moves to the end.
    line->SetName(std::to_string(1000000000 + ++order));
    auto* label = line->GetComponent<engine::ui::Label>();
    const std::string text = LineText(*message);
    if (label) {
        label->SetText(text);
        // The font size is a percentage: 100 gives scale 1, 150 gives 1.5.
        const float scale = ChatSettingsWindow::ChatFontSize() * 0.01f;
        line->GetTransform().SetLocalScale({scale, scale, 1.f});
    }
    grid->SetSorting(engine::ui::Sorting::Alphabetic);
    grid->Reposition();
    if (IsChatListShown()) return;
    showOnScreen(text, label ? label->PrintedSize().y + 0.f : 20.f);
}

// Pushes the running copies up by the new one's height plus a gap of 10, then starts the new copy
// at the bottom. With heights of 20 a copy moves from 0 to 30 and then to 60. The loop stops at
// the first idle copy and takes it for reuse, which relies on running copies standing first in the
// vector.
void BattlefieldChatWindow::showOnScreen(const std::string& text, float height) {
    if (!onScreenArea) return;
    OnScreenCopy* copy = nullptr;
    for (OnScreenCopy& c : onScreenMessages) {
        if (c.running && c.object) {
            c.offsetY += height + 10.f;
            glm::vec3 p = c.object->GetTransform().LocalPosition();
            p.y = c.offsetY;
            c.object->GetTransform().SetLocalPosition(p);
            continue;
        }
        copy = &c;
        break;
    }
    // The pool grows only when no idle copy was found. The pointer is taken after push_back, since
    // that may move the elements.
    if (!copy) {
        GameObject* go = Helper::CreateChild(onScreenArea.Get(), kCopyTemplate, false);
        if (!go) return;
        onScreenMessages.push_back({go, false, 0, 0, 0});
        copy = &onScreenMessages.back();
    }
    GameObject* go = copy->object.Get();
    // A reused copy still has its old state, so visibility, place, clock and offset are all reset
    // here; Update puts the alpha back to 1.
    go->SetActive(true);
    go->GetTransform().SetLocalPosition({0.f, 0.f, 0.f});
    copy->running = true;
    copy->startTime = engine::Time::RealTime();
    copy->height = height;
    copy->offsetY = 0;
    if (auto* label = go->GetComponent<engine::ui::Label>()) {
        // The sender's name (up to the first blank) green, the rest in the copy's tint.
        const std::string plain = engine::ui::StripMarkup(text);
        // "Bob hello" splits into "Bob" and " hello". Markup is stripped first, so that a blank or
        // bracket inside a tag cannot disturb the split, and both parts are escaped again before
        // they are put into new tags.
        const size_t blank = plain.find(' ');
        const std::string head = plain.substr(0, blank), tail = blank == std::string::npos ? "" : plain.substr(blank);
        label->SetText("[00ff00]" + engine::ui::EscapeMarkup(head) + "[-]" + engine::ui::EscapeMarkup(tail));
        label->SetColor(TextThemeController::GetColorTheme(TextColorTheme::LightBlueText2));
    }
    // Running copies first, finished ones after them for reuse.
    std::stable_partition(onScreenMessages.begin(), onScreenMessages.end(), [](const OnScreenCopy& c) { return c.running; });
}

void BattlefieldChatWindow::Update() {
    // The battle's channel is used once the link has joined it.
    if (!CanUseBattleChanel && ChatWindow::IsConnected() && !ChatWindow::chatController->BattleChannel().empty()) {
        // Nothing here sets it back to false, so once joined the panel goes on sending.
        CanUseBattleChanel = true;
    }
    // The same clock as startTime. The copies are handled before the return for an open window
    // further down, so they keep fading beneath it.
    const double now = engine::Time::RealTime();
    bool finished = false;
    for (OnScreenCopy& c : onScreenMessages) {
        if (!c.running || !c.object) continue;
        const double t = now - c.startTime;
        auto* label = c.object->GetComponent<engine::ui::Label>();
        if (t > lifeTime) {
            c.running = false;
            c.object->SetActive(false);
            finished = true;
        } else if (t > lifeTime - transparentEffectTime && label) {
            // Full alpha up to 7.5 s, then linear down to zero at 8 s: at 7.75 s it is 1 - 0.25 *
            // 2 = 0.5. The factor 2 is one over transparentEffectTime and has to change with it.
            label->SetAlpha(std::clamp(static_cast<float>(1.0 - (t - (lifeTime - transparentEffectTime)) * 2.0), 0.f, 1.f));
        } else if (label) {
            label->SetAlpha(1.f);
        }
    }
    if (finished) {
        // Restores the order that showOnScreen relies on. It waits until the loop is over, because
        // it moves the elements the loop walks through.
        std::stable_partition(onScreenMessages.begin(), onScreenMessages.end(), [](const OnScreenCopy& c) { return c.running; });
    }
    // Quick commands on F1 to F9 (the first released wins), not over a window or the console.
    if (SceneManager::Instance && SceneManager::Instance->IsOpenWindow()) return;
    for (int n = 1; n <= commandCount; ++n) {
        // Relies on the key codes of F1 to F9 being consecutive: n = 9 gives F1 + 8.
        const auto key = static_cast<engine::KeyCode>(static_cast<int>(engine::KeyCode::F1) + n - 1);
        if (engine::Input::GetKeyUp(key)) {
            SendBattleChatCommand(kCommandPrefix + std::to_string(n));
            CloseCommandsMenu();
            break;
        }
    }
}

// The context menu is shared, so being shown is not enough: its data must hold a pointer of
// exactly this type to this panel. For a line's menu, which stores a pointer to the line, the cast
// gives null and the answer is false.
bool BattlefieldChatWindow::IsCommandsMenuShown() const {
    ContextMenuWindow* menu = ContextMenuWindow::Instance.Get();
    if (!menu || !menu->IsShown()) return false;
    const std::any* data = menu->Data();
    const auto* owner = data ? std::any_cast<engine::Ptr<BattlefieldChatWindow>>(data) : nullptr;
    return owner && owner->Get() == this;
}

void BattlefieldChatWindow::CloseCommandsMenu() {
    if (IsCommandsMenuShown()) ContextMenuWindow::Instance->OnClose(nullptr);
}

void BattlefieldChatWindow::OnShowCommandsMenu() {
    if (ContextMenuWindow* menu = ContextMenuWindow::Instance.Get(); menu && menu->IsShown()) {
        // Asked before closing, while the menu still shows whose it is. Our own menu is just
        // closed; another one gives way to the commands.
        const bool ours = IsCommandsMenuShown();
        menu->OnClose(nullptr);
        if (ours) return;
    }
    engine::Ptr<BattlefieldChatWindow> self = this;
    ContextMenuWindowInfoRef info = ContextMenuWindow::Show(
        "", "",
        [self](const WindowInfoRef& closed) {
            // The controls are unlocked in any case, even if the panel is gone by then. An empty
            // result is dropped by SendBattleChatCommand.
            SceneManager::SetLockControls(false);
            auto* menu = dynamic_cast<ContextMenuWindowInfo*>(closed.get());
            if (auto* w = self.Get(); w && menu) w->SendBattleChatCommand(menu->result);
        },
        1000);
    if (!info) return;
    for (int n = commandCount; n >= 1; --n) info->menuItemKeys.push_back({kCommandPrefix + std::to_string(n), true, {}});
    info->parent = GetGameObject();
    // Computed after the items are added, since the height depends on their number: nine items
    // give 420 + 540 = 960.
    info->localPos = menuPlace(info->menuItemKeys.size());
    info->data = self;
}

// Searches the whole world for the first unit whose owner is the player, so it suits a single menu
// opening better than a call per frame. If the name has no translation, the key itself is
// returned, such as "UnitName_42".
std::string BattlefieldChatWindow::PlayerTankName(int64_t playerGuid) {
    GameObject* root = SceneManager::Instance ? SceneManager::Instance->GetGameObject() : nullptr;
    if (!root) return std::string();
    for (GameObject* top : root->GetWorld().Roots()) {
        for (BaseObject* object : top->GetComponentsInChildren<BaseObject>(true)) {
            const ObjectInfoRef& info = object->Info();
            if (object->objType != ObjectType::Unit || !info) continue;
            if (info->GetLongProperty(ObjectProperty::OwnerGuid) != playerGuid) continue;
            const std::string key = "UnitName_" + std::to_string(object->TemplateId());
            return engine::ui::Localization::Exists(key) ? engine::ui::Localization::Get(key) : key;
        }
    }
    return std::string();
}

// ---- a line ----

void BattleChatMessageLine::OnClick() {
    if (chatMsg && !ChatPlayer::IsNullOrEmpty(chatMsg->LinkedPlayer)) OnShowContextMenu();
}

void BattleChatMessageLine::OnShowContextMenu() {
    // Unlike the commands button, a click on a line while any context menu is open only closes
    // that menu.
    if (ContextMenuWindow* menu = ContextMenuWindow::Instance.Get(); menu && menu->IsShown()) {
        menu->OnClose(nullptr);
        return;
    }
    const ChatPlayerRef p = chatMsg ? chatMsg->LinkedPlayer : nullptr;
    if (ChatPlayer::IsNullOrEmpty(p)) return;
    const int64_t id = p->Guid();
    if (id == MainPlayer::Guid()) return;
    // The id is left out for the unknown guid; the tank's name follows on the second line and may
    // be empty.
    std::string text = id == ChatPlayer::unknownPlayerGuid ? std::string() : "id: " + std::to_string(id);
    text += "\n" + BattlefieldChatWindow::PlayerTankName(id);
    engine::Ptr<BattleChatMessageLine> self = this;
    ContextMenuWindowInfoRef info = ContextMenuWindow::Show(
        engine::ui::EscapeMarkup(p->PlayerName()), text,
        [self](const WindowInfoRef& closed) {
            SceneManager::SetLockControls(false);
            auto* menu = dynamic_cast<ContextMenuWindowInfo*>(closed.get());
            if (auto* line = self.Get()) line->OnContextMenuClickResult(menu ? menu->result : std::string());
        },
        1000);
    if (!info) return;
    // These hooks may be unset and are tested before each call: without isInParty nobody counts as
    // a party member, and without isFriend the friend item is offered to anyone with a guid of 1
    // or more.
    const auto& n = ChatMessageLine::neighbours;
    const bool inParty = n.isInParty && n.isInParty(id);
    // The key follows the present state and comes back as the result, from which
    // OnContextMenuClickResult tells adding from removing.
    info->menuItemKeys.push_back({p->Ignored() ? "ChatMenu_RemoveFromIgnore" : "ChatMenu_AddToIgnore", !inParty, {}});
    info->menuItemKeys.push_back({"FriendMenu_WriteMsg", !p->Ignored(), {}});
    if (id >= 1 && !(n.isFriend && n.isFriend(id))) info->menuItemKeys.push_back({"FriendMenu_AddFriend", !p->Ignored(), {}});
    if (BattlefieldChatWindow* panel = BattlefieldChatWindow::Instance.Get()) {
        info->parent = panel->GetGameObject();
        info->localPos = menuPlace(info->menuItemKeys.size());
    }
    info->data = self;
}

void BattleChatMessageLine::OnContextMenuClickResult(const std::string& result) {
    const ChatPlayerRef p = chatMsg ? chatMsg->LinkedPlayer : nullptr;
    if (result.empty() || ChatPlayer::IsNullOrEmpty(p)) return;
    // The strings must match the item keys set in OnShowContextMenu; one without a branch here
    // ends in the warning.
    if (result == "FriendMenu_AddFriend") {
        if (ChatMessageLine::neighbours.inviteFriend) ChatMessageLine::neighbours.inviteFriend(p);
    } else if (result == "FriendMenu_WriteMsg") {
        if (BattlefieldChatWindow* panel = BattlefieldChatWindow::Instance.Get()) panel->WritePersonalMessage(p);
    } else if (result == "ChatMenu_RemoveFromIgnore" || result == "ChatMenu_AddToIgnore") {
        ChatSettingsWindow::AskIgnore(p, result == "ChatMenu_AddToIgnore");
    } else {
        Log::warning("BattleChatMessageLine.OnContextMenuClickResult - unknown behaviour for wndInfo.result='{0}'", result);
    }
}

void BattleChatMessageLine::OnDoubleClick() {
    // A single click may have opened the menu, so it is closed before the player is addressed, and
    // on the player's own lines as well.
    if (ContextMenuWindow* menu = ContextMenuWindow::Instance.Get(); menu && menu->IsShown()) menu->Close(true);
    const ChatPlayerRef p = chatMsg ? chatMsg->LinkedPlayer : nullptr;
    if (ChatPlayer::IsNullOrEmpty(p) || p->Guid() == MainPlayer::Guid()) return;
    if (BattlefieldChatWindow* panel = BattlefieldChatWindow::Instance.Get()) panel->WritePersonalMessage(p);
}

void BattlefieldChatWindow::SendBattleChatCommand(const std::string& key) {
    if (key.empty()) return;
    // The own line shows the translated text, while the others are sent the key and translate it
    // in LineText. Until the channel is joined, the command appears only here.
    AddMessage(std::make_shared<ChatMessage>(ChatSenderType::SelfPlayer, ChatWindow::selfChatPlayer, Helper::Localize(key)));
    if (ChatWindow::chatController && CanUseBattleChanel) ChatWindow::chatController->SendBattleMessage("@@" + key);
}

void BattlefieldChatWindow::OnSubmit() {
    if (!chatInput) return;
    const std::string text = trimmed(chatInput->Value());
    if (text.empty()) return;
    const std::string name = ChatWindow::getAddresseeName(text);
    // With just "'Bob'" typed, nothing is sent and the input stays, so that the message can still
    // be written behind the name.
    if (!name.empty() && text == "'" + name + "'") return;  // only the addressee: kept
    // Without an addressee the line has no linked player, and clicking it does nothing.
    ChatPlayerRef linked = name.empty() ? nullptr : ChatWindow::GetChatPlayerByName(name);
    AddMessage(std::make_shared<ChatMessage>(ChatSenderType::SelfPlayer, ChatWindow::selfChatPlayer, text, true, linked));
    if (ChatWindow::chatController && CanUseBattleChanel) ChatWindow::chatController->SendBattleMessage(text);
    ClearChatInput();
}

void BattlefieldChatWindow::WritePersonalMessage(const ChatPlayerRef& player) {
    if (ChatPlayer::IsNullOrEmpty(player) || !chatInput) return;
    // Makes the player known under his name before the name enters the input, so that OnSubmit can
    // look him up. The quoted name is added behind whatever is already typed.
    ChatWindow::SetChatPlayerByName(player->PlayerName(), player, true);
    chatInput->SetValue(chatInput->Value() + "'" + player->PlayerName() + "' ");
    Helper::focusInput(chatInput.Get());
}

void BattlefieldChatWindow::OnOpenCloseChatList(bool shown) {
    if (onScreenArea) onScreenArea->SetActive(!shown && GetGameObject()->ActiveInHierarchy());
    if (chatList) chatList->SetActive(shown);
    if (shown) {
        // The list now shows these lines itself, so the copies are stopped and hidden but stay in
        // the pool for reuse.
        for (OnScreenCopy& c : onScreenMessages) {
            if (c.running && c.object) {
                c.running = false;
                c.object->SetActive(false);
            }
        }
        if (grid) grid->Reposition();
    }
}
