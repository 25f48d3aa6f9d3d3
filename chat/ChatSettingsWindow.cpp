/*
 * Holds the chat's stored settings and the ignore list, and runs the window that edits them. Each
 * change to the list sets or clears the flag on the shared player record, updates the pairs in
 * memory and writes the whole list back to the settings. The window finds its widgets and connects
 * them in Awake, then reloads the list and fills itself in initData. Its handlers store a new
 * setting at once but only note that it changed; OnClose then has the chat window apply it.
 * Callbacks that may run later hold an engine pointer to the window and test it before use.
 */
#include "chat/ChatSettingsWindow.h"

#include <algorithm>

#include "chat/ChatWindow.h"
#include "chat/InviteLine.h"
#include "core/ConfirmWindow.h"
#include "core/GlobalSettings.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TextThemeController.h"
#include "core/WindowsQueue.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/Markup.h"
#include "engine/ui/PopupList.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"

ENGINE_COMPONENT(ChatSettingsWindow)

namespace {
WINDOW_SINGLETON(ChatSettings, ChatSettingsWindow, "GUI/Lobby/ChatSettingsWindow");
}  // namespace

ChatSettingsWindow::IgnoreList ChatSettingsWindow::ignoredPlayersList;
engine::Ptr<ChatSettingsWindow> ChatSettingsWindow::Instance;

// The getters ask GlobalSettings on each call and keep no copy, so a stored change shows at the
// next read.
int ChatSettingsWindow::ChatFontSize() { return GlobalSettings::GetInt(chatFontSizeKey, 100); }
void ChatSettingsWindow::ChatFontSize(int percent) { GlobalSettings::SetInt(chatFontSizeKey, percent); }
bool ChatSettingsWindow::AdditionalFormatting() { return GlobalSettings::GetBool(chatAddFormattingKey, true); }
void ChatSettingsWindow::AdditionalFormatting(bool on) { GlobalSettings::SetBool(chatAddFormattingKey, on); }
// ChatPlayer::PlayerName reads the same setting through its own literal key and default; both
// places must stay in step.
bool ChatSettingsWindow::UseNickTranslit() { return GlobalSettings::GetBool(chatUseNickTranslitKey, false); }
void ChatSettingsWindow::UseNickTranslit(bool on) { GlobalSettings::SetBool(chatUseNickTranslitKey, on); }

const ChatSettingsWindow::IgnoreList& ChatSettingsWindow::IgnoredPlayersList() { return ignoredPlayersList; }

// Matches by record address, not by name or guid, so two records of one player would get two
// entries. A known player keeps his place and only his text is replaced.
void ChatSettingsWindow::put(const ChatPlayerRef& player, std::string entry) {
    auto it = std::find_if(ignoredPlayersList.begin(), ignoredPlayersList.end(),
                           [&](const auto& e) { return e.first == player; });
    if (it != ignoredPlayersList.end()) it->second = std::move(entry);
    else ignoredPlayersList.emplace_back(player, std::move(entry));
}

void ChatSettingsWindow::LoadIgnoredPlayesrList() {
    // Drops the pairs only; the clear itself does not touch the Ignored flags on the player
    // records.
    ignoredPlayersList.clear();
    for (const std::string& entry : *GlobalSettings::GetList(ignoreListKey)) {
        const ChatPlayerRef player = ChatWindow::AddIgnoredChatPlayer(entry);
        // The text is kept as it was read, not rebuilt by IgnoreEntry, so the next save writes it
        // back unchanged. An entry that yields no player is left out here and therefore disappears
        // from the settings at that save.
        if (!ChatPlayer::IsNullOrEmpty(player)) put(player, entry);
    }
}

ChatPlayerRef ChatSettingsWindow::IgnoredWithoutGuid(const std::string& nick) {
    for (const auto& [player, entry] : ignoredPlayersList) {
        // An unverified record also has an unknown guid, but its nick claims one, so it must not
        // pass for an entry stored by name alone.
        if (player->Guid() == ChatPlayer::unknownPlayerGuid && !player->Unverified() && player->ChatNick() == nick) {
            return player;
        }
    }
    return nullptr;
}

std::string ChatSettingsWindow::IgnoreEntry(const ChatPlayer& player) {
    if (player.Guid() == ChatPlayer::unknownPlayerGuid) return player.Name();
    const std::string shown = player.PlayerName();
    // The stored list is split at ';' and a shown name runs to the entry's end: a name holding
    // either would not read back, so such a player is kept by nick-safe name and guid.
    const bool storable = shown.find_first_of(";") == std::string::npos;
    // The shown name is added only when it tells more than the name: guid 12, name "Bob" and shown
    // name "Bobby" give "Bob|12|Bobby", while an equal shown name gives "Bob|12". With
    // transliteration on, PlayerName returns the nick-safe name for an ordinary player, so the
    // short form is stored.
    if (!shown.empty() && shown != player.Name() && storable) {
        return player.Name() + ChatPlayer::chatNameSeparator + std::to_string(player.Guid()) +
               ChatPlayer::chatNameSeparator + shown;
    }
    return player.Name() + ChatPlayer::chatNameSeparator + std::to_string(player.Guid());
}

// Adding a player who is already listed refreshes his entry text without moving him. Null and the
// empty player are ignored, so callers may pass a lookup result directly.
void ChatSettingsWindow::AddPlayerToIgnore(const ChatPlayerRef& pChatPlayer) {
    if (ChatPlayer::IsNullOrEmpty(pChatPlayer)) return;
    pChatPlayer->Ignored(true);
    put(pChatPlayer, IgnoreEntry(*pChatPlayer));
    storeIgnoredPlayersList();
}

void ChatSettingsWindow::RemovePlayerFromIgnore(const ChatPlayerRef& pChatPlayer) {
    if (ChatPlayer::IsNullOrEmpty(pChatPlayer)) return;
    pChatPlayer->Ignored(false);
    // Removes by record address, as put matches. The list is stored again even when the player was
    // not on it.
    std::erase_if(ignoredPlayersList, [&](const auto& e) { return e.first == pChatPlayer; });
    storeIgnoredPlayersList();
}

void ChatSettingsWindow::RemoveAllIgnoredPlayers() {
    // The flags must be cleared while the list still names the players; after the clear nothing
    // here tells whose flag to reset.
    for (const auto& [player, entry] : ignoredPlayersList) player->Ignored(false);
    ignoredPlayersList.clear();
    storeIgnoredPlayersList();
}

// Writes the complete list in its current order into a new list object. An empty list is stored
// too, so removing the last player also reaches the settings.
void ChatSettingsWindow::storeIgnoredPlayersList() {
    auto list = std::make_shared<GlobalSettings::List>();
    for (const auto& [player, entry] : ignoredPlayersList) list->push_back(entry);
    GlobalSettings::SetList(ignoreListKey, list);
}

// ---- the window ----

namespace {

using engine::GameObject;

// A null root, a missing child and a child without the component all give null, so callers need a
// single check.
template <typename T>
T* part(GameObject* root, std::string_view name) {
    GameObject* go = root ? Helper::FindChild(root, name) : nullptr;
    return go ? go->GetComponent<T>() : nullptr;
}

// A null info or one of another type fails the cast and counts as a no, so the callers act only on
// a pressed OK button.
bool yes(const WindowInfoRef& closed) {
    auto* info = dynamic_cast<ConfirmWindowInfo*>(closed.get());
    return info && info->resultCode == ConfirmWindowControl::OkBtn;
}

// A player as the confirmations name him, highlighted.
std::string named(const ChatPlayerRef& p) { return "[affa00]" + engine::ui::EscapeMarkup(p->NameIdString()) + "[-]"; }

// The line of an ignored player: his shown name, and his guid when known.
std::string lineLabel(const ChatPlayer& p) {
    if (p.Guid() == ChatPlayer::unknownPlayerGuid) return p.PlayerName();
    // OnRemoveIgnoreItem takes this text apart again to find the guid, so the " (" and the closing
    // ")" must change in both places together.
    return p.PlayerName() + " (" + std::to_string(p.Guid()) + ")";
}

constexpr WindowShowFlags kOver = WindowShowFlags::DontCloseOther | WindowShowFlags::DontUseQueue;

}  // namespace

void ChatSettingsWindow::Show() {
    if (!Instance) Helper::CreateChild(SceneManager::sceneSpecificRoot.Get(), kTemplate, true);
    // Instance is set in Awake. Testing it again after the creation shows whether the template
    // really produced the component.
    if (!Instance) {
        Log::error("ChatSettingsWindow.Show - there is no window '{0}'", kTemplate);
        return;
    }
    WindowsQueue::AddWindow(std::make_shared<WindowInfoParams>(WindowType::ChatSettings, SceneTypeFlags::Lobby,
                                                               WindowInfoFlags::RemoveAfterChangeScene, 0));
}

void ChatSettingsWindow::AskIgnore(const ChatPlayerRef& pPlayer, bool pAdd) {
    if (ChatPlayer::IsNullOrEmpty(pPlayer)) return;
    // The text is made once, so the later notice names the player just as the question did. The
    // callback also holds the player by shared pointer, which keeps the record alive until the box
    // closes.
    const std::string who = named(pPlayer);
    ConfirmWindow::ShowConfirmWindow(
        ConfirmBtnType::YesNo, Helper::Localize(pAdd ? "IgnoreList_AddTitle" : "IgnoreList_RemoveTitle"),
        Log::Format(Helper::Localize(pAdd ? "IgnoreList_AddMsg" : "IgnoreList_RemoveMsg"), {who}), 0,
        [pPlayer, pAdd, who](const WindowInfoRef& closed) {
            if (!yes(closed)) return;
            if (!pAdd) {
                RemovePlayerFromIgnore(pPlayer);
                return;
            }
            // The player is on the list and stored before the notice opens and before the hook
            // runs, so both find him already ignored. The hook is optional and is called only when
            // one is installed.
            AddPlayerToIgnore(pPlayer);
            ConfirmWindow::ShowConfirmWindow(ConfirmBtnType::YesNo, Helper::Localize("IgnoreList_AddTitle"),
                                             Log::Format(Helper::Localize("IgnoreList_AddedPlayer"), {who}), 0, nullptr,
                                             WindowShowFlags::None, 11);
            if (InviteLineSeam::ignored) InviteLineSeam::ignored(pPlayer);
        },
        WindowShowFlags::None, 11);
}

void ChatSettingsWindow::Awake() {
    Instance = this;
    WindowBase::Awake();
    GameObject* go = GetGameObject();
    ignoreGrid = part<engine::ui::Table>(go, "IgnoreGrid");
    removeIgnoreItemBtn = part<engine::ui::Button>(go, "RemoveBtn");
    removeAllIgnoreItemsBtn = part<engine::ui::Button>(go, "RemoveAllBtn");
    fontSizeCB = part<engine::ui::PopupList>(go, "FontSizeCB");
    useTextFormatChk = part<engine::ui::Toggle>(go, "UseTextFormatChk");
    useNickTranslitChk = part<engine::ui::Toggle>(go, "UseNickTranslitChk");
    // A missing part is logged but does not stop the window, since later uses check their
    // pointers. The transliteration toggle is not in this test, so a layout without it works and
    // logs nothing.
    if (!ignoreGrid || !removeIgnoreItemBtn || !removeAllIgnoreItemsBtn || !fontSizeCB || !useTextFormatChk) {
        Log::error("ChatSettingsWindow - the window lacks one of 'IgnoreGrid', 'RemoveBtn', 'RemoveAllBtn', "
                   "'FontSizeCB', 'UseTextFormatChk'");
    }
    // The handlers capture this pointer instead of a raw "this" and test it on each call, so an
    // event that arrives after the window is gone does nothing.
    engine::Ptr<ChatSettingsWindow> self = this;
    if (removeIgnoreItemBtn) removeIgnoreItemBtn->Clicked.Connect([self] {
        if (ChatSettingsWindow* w = self.Get()) w->OnRemoveIgnoreItem();
    });
    if (removeAllIgnoreItemsBtn) removeAllIgnoreItemsBtn->Clicked.Connect([self] {
        if (ChatSettingsWindow* w = self.Get()) w->OnRemoveAllIgnoreItems();
    });
    if (fontSizeCB) fontSizeCB->Changed.Connect([self](const std::string& v) {
        if (ChatSettingsWindow* w = self.Get()) w->OnFontSizeChanged(v);
    });
    if (useTextFormatChk) useTextFormatChk->Changed.Connect([self](bool on) {
        if (ChatSettingsWindow* w = self.Get()) w->OnUseTextFormat(on);
    });
    if (useNickTranslitChk) useNickTranslitChk->Changed.Connect([self](bool on) {
        if (ChatSettingsWindow* w = self.Get()) w->OnUseNickTranslit(on);
    });
}

GameObject* ChatSettingsWindow::IgnoreGrid() const { return ignoreGrid ? ignoreGrid->GetGameObject() : nullptr; }

// Gives the fade panel one depth and both anchor panels another, and activates the fade panel as
// well. Parts that are absent are skipped.
void ChatSettingsWindow::setDepths(int fade, int panels) {
    if (GameObject* f = SceneManager::FadePanel.Get()) {
        f->SetActive(true);
        if (auto* panel = f->GetComponent<engine::ui::Panel>()) panel->SetDepth(fade);
    }
    for (const char* name : {"AnchorCenter", "AnchorBottomLeft"}) {
        if (auto* panel = part<engine::ui::Panel>(GetGameObject(), name)) panel->SetDepth(panels);
    }
}

void ChatSettingsWindow::initData(const WindowInfoRef&) {
    LoadIgnoredPlayesrList();
    // Above a maximised chat.
    if (ChatWindow::Instance && ChatWindow::IsShownMaximize()) setDepths(20, 21);
    fontSizeChanged = false;
    fontFormattingChanged = false;
    selectedIgnoreItem = nullptr;
    // The stored values are shown before the handlers could take them for the player's changes.
    if (fontSizeCB) fontSizeCB->SetValue(std::to_string(ChatFontSize()) + "%");
    if (useTextFormatChk) useTextFormatChk->Set(AdditionalFormatting());
    if (useNickTranslitChk) useNickTranslitChk->Set(UseNickTranslit());
    // Filling the widgets may raise their Changed events. The handlers already return when the
    // value equals the stored one; this second reset makes sure that opening the window alone
    // never causes a new layout or a history reload on closing.
    fontSizeChanged = false;
    fontFormattingChanged = false;
    if (ignoreGrid && !ignoredPlayersList.empty()) {
        GameObject* grid = ignoreGrid->GetGameObject();
        Helper::DestroyChildren(grid);
        engine::Ptr<ChatSettingsWindow> self = this;
        for (const auto& [player, entry] : ignoredPlayersList) {
            GameObject* line = Helper::CreateChild(grid, kLineTemplate, false);
            if (!line) continue;
            line->SetName("Ignored_" + std::to_string(grid->GetTransform().ChildCount()));
            if (auto* label = line->GetComponent<engine::ui::Label>()) {
                // Escaped so that brackets in a player's name are shown as text and not taken as
                // markup. OnRemoveIgnoreItem strips the markup before it reads the label.
                label->SetText(engine::ui::EscapeMarkup(lineLabel(*player)));
                label->SetColor(TextThemeController::GetColorTheme(TextColorTheme::OrangeText2));
            }
            if (GameObject* bg = Helper::FindChild(line, "selectionBG")) bg->SetActive(false);
            if (auto* button = line->GetComponent<engine::ui::Button>()) {
                // The line is held by engine pointer too, because it can be removed while the
                // window stays open; the click handler returns on null.
                engine::Ptr<GameObject> lineRef = line;
                button->Clicked.Connect([self, lineRef] {
                    if (ChatSettingsWindow* w = self.Get()) w->OnIgnoreListItemClick(lineRef.Get());
                });
            }
        }
        ignoreGrid->Reposition();
    }
    // Nothing is selected yet, so single removal starts disabled, while remove-all depends only on
    // the list having entries.
    if (removeIgnoreItemBtn) Helper::SetEnableBtn(removeIgnoreItemBtn.Get(), false);
    if (removeAllIgnoreItemsBtn) Helper::SetEnableBtn(removeAllIgnoreItemsBtn.Get(), !ignoredPlayersList.empty());
}

void ChatSettingsWindow::updateButtons() {
    if (removeIgnoreItemBtn) Helper::SetEnableBtn(removeIgnoreItemBtn.Get(), selectedIgnoreItem.Get() != nullptr);
    if (removeAllIgnoreItemsBtn) Helper::SetEnableBtn(removeAllIgnoreItemsBtn.Get(), !ignoredPlayersList.empty());
}

void ChatSettingsWindow::OnIgnoreListItemClick(GameObject* go) {
    if (!go) return;
    // The old line is reset before the new one is highlighted. In the other order, a second click
    // on the same line would leave it selected but drawn as unselected.
    if (GameObject* previous = selectedIgnoreItem.Get()) {
        if (auto* label = previous->GetComponent<engine::ui::Label>())
            label->SetColor(TextThemeController::GetColorTheme(TextColorTheme::OrangeText2));
        if (GameObject* bg = Helper::FindChild(previous, "selectionBG")) bg->SetActive(false);
    }
    selectedIgnoreItem = go;
    if (auto* label = go->GetComponent<engine::ui::Label>())
        label->SetColor(TextThemeController::GetColorTheme(TextColorTheme::LightYellow));
    if (GameObject* bg = Helper::FindChild(go, "selectionBG")) bg->SetActive(true);
    if (removeIgnoreItemBtn) Helper::SetEnableBtn(removeIgnoreItemBtn.Get(), true);
    if (removeAllIgnoreItemsBtn) Helper::SetEnableBtn(removeAllIgnoreItemsBtn.Get(), true);
}

void ChatSettingsWindow::OnFontSizeChanged(const std::string& value) {
    if (value.empty()) return;
    int size = 0;
    try {
        // Drops the last character, the percent sign that initData also writes: "120%" becomes
        // 120. Text that does not start with a number, or a number too large for an int, throws
        // and leaves the setting as it was.
        size = std::stoi(value.substr(0, value.size() - 1));
    } catch (const std::exception&) {
        return;
    }
    // The comparison with the stored size also filters out the event raised when initData fills
    // the list with the current value.
    if (size <= 0 || size == ChatFontSize()) return;
    fontSizeChanged = true;
    ChatFontSize(size);
}

void ChatSettingsWindow::OnUseTextFormat(bool on) {
    if (on == AdditionalFormatting()) return;
    fontFormattingChanged = true;
    AdditionalFormatting(on);
}

void ChatSettingsWindow::OnUseNickTranslit(bool on) {
    if (on == UseNickTranslit()) return;
    // Shares the flag with the formatting toggle, because names and markup in lines already
    // printed both change only when the history is printed again.
    fontFormattingChanged = true;
    UseNickTranslit(on);
}

// Call this after the player has left the ignore list, since updateButtons reads the list to
// decide on remove-all. A null line, one destroyed while the question was open, still resets the
// selection and the layout.
void ChatSettingsWindow::removeLine(GameObject* line) {
    selectedIgnoreItem = nullptr;
    updateButtons();
    if (line) {
        // Detached first so that Reposition no longer finds the line among the grid's children,
        // whenever the destruction takes effect.
        line->GetTransform().SetParent(nullptr);
        engine::Destroy(line);
    }
    if (ignoreGrid) ignoreGrid->Reposition();
}

void ChatSettingsWindow::OnRemoveIgnoreItem() {
    GameObject* selected = selectedIgnoreItem.Get();
    auto* label = selected ? selected->GetComponent<engine::ui::Label>() : nullptr;
    if (!label) return;
    // The text and the line are captured now, so the answer applies to the line the question named
    // even if another one is selected meanwhile.
    const std::string text = engine::ui::StripMarkup(label->Text());
    engine::Ptr<ChatSettingsWindow> self = this;
    engine::Ptr<GameObject> line = selected;
    ConfirmWindow::ShowConfirmWindow(
        ConfirmBtnType::YesNo, Helper::Localize("IgnoreList_RemoveTitle"),
        Log::Format(Helper::Localize("IgnoreList_RemoveMsg"), {"[affa00]" + engine::ui::EscapeMarkup(text) + "[-]"}), 1000,
        [self, line, text](const WindowInfoRef& closed) {
            ChatSettingsWindow* w = self.Get();
            if (!w || !yes(closed)) return;
            // The last " (" is used because a shown name may contain one itself. For "Bob (12)" it
            // is at 3, so the digits start at 5 and their length is 8 - 3 - 3 = 2, which gives
            // "12".
            const size_t open = text.rfind(" (");
            if (open == std::string::npos) {
                RemovePlayerFromIgnore(ChatWindow::GetChatPlayer(text, false, false));
            } else {
                const std::string digits = text.substr(open + 2, text.size() - open - 3);
                int64_t guid = 0;
                bool read = !digits.empty() && text.back() == ')';
                try {
                    size_t used = 0;
                    guid = read ? std::stoll(digits, &used) : 0;
                    // stoll stops at the first character it cannot use, so "12x" would read as 12;
                    // comparing the used length rejects it. A number out of range throws and is
                    // rejected below.
                    read = read && used == digits.size();
                } catch (const std::exception&) {
                    read = false;
                }
                // With no usable guid the player cannot be looked up, so both the list and the
                // line stay as they are.
                if (!read) {
                    Log::error("ChatSettingsWindow.OnRemoveIgnoreItem cn't find ChatPlayer for itemText='{0}' guid='{1}'",
                               text, digits);
                    return;
                }
                RemovePlayerFromIgnore(ChatWindow::GetChatPlayer(guid, ""));
            }
            w->removeLine(line.Get());
        },
        kOver, 21);
}

void ChatSettingsWindow::OnRemoveAllIgnoreItems() {
    engine::Ptr<ChatSettingsWindow> self = this;
    ConfirmWindow::ShowConfirmWindowKey(
        ConfirmBtnType::YesNo, "ChatSettings_RemoveAllIgnoreItemsTitle", "ChatSettings_RemoveAllIgnoreItems", 1000,
        [self](const WindowInfoRef& closed) {
            ChatSettingsWindow* w = self.Get();
            if (!w || !yes(closed)) return;
            // The list is emptied first, so updateButtons at the end finds no entries and no
            // selection and disables both buttons.
            RemoveAllIgnoredPlayers();
            w->selectedIgnoreItem = nullptr;
            if (w->ignoreGrid) {
                Helper::DestroyChildren(w->ignoreGrid->GetGameObject());
                w->ignoreGrid->Reposition();
            }
            w->updateButtons();
        },
        kOver, 21);
}

void ChatSettingsWindow::OnClose(GameObject* go) {
    // While locked, the close is ignored and the change flags stay set, so a later close still
    // applies them.
    if (Lock()) return;
    if (fontSizeChanged) ChatWindow::UpdateChatFontSize();
    if (fontFormattingChanged) ChatWindow::ReloadChatHistory();
    // Reset so that closing again without a new change does not repeat the layout or the reload.
    fontSizeChanged = false;
    fontFormattingChanged = false;
    WindowBase::OnClose(go);
}

// Counterpart of the raise to 20 and 21 in initData: over a chat that is still maximised, the fade
// panel goes to 10 and the window's panels to 11. If the chat is no longer maximised, the depths
// are left alone.
void ChatSettingsWindow::clearDataFinish() {
    if (ChatWindow::Instance && ChatWindow::IsShownMaximize()) setDepths(10, 11);
}
