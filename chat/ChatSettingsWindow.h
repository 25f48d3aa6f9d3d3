#pragma once
// ChatSettingsWindow's static part: the chat's stored settings and the ignore list, used all over
// the chat (lines read the size and formatting, players the transliteration, context menus add
// to and take from the ignore list). The list is kept in the order players were added and
// stored, after every change, as "ChatIgnoreList": one entry per player, "name", "name|guid" or
// "name|guid|shown name" (the chat player reads it back).
//
// The component is the lobby's chat settings window (window type 13, content
// "GUI/Lobby/ChatSettingsWindow"): the font size, the formatting toggle and the ignore list with
// remove and remove-all, each asked for with a confirmation. Closing it lays the lobby chat out
// again after a size change and prints its history again after a formatting change.
#include <string>
#include <utility>
#include <vector>

#include "chat/ChatPlayer.h"
#include "core/WindowBase.h"

namespace engine::ui {
class Button;
class PopupList;
class Table;
class Toggle;
}  // namespace engine::ui

class ChatSettingsWindow : public WindowBase {
public:
    ENGINE_TYPE_NAME(ChatSettingsWindow)
    static engine::Ptr<ChatSettingsWindow> Instance;
    static constexpr const char* kTemplate = "GUI/Lobby/ChatSettingsWindow";
    static constexpr const char* kLineTemplate = "GUI/Lobby/ChatSettingsIgnorLine";

    // Opens the window (made on first use under the scene's own root).
    static void Show();
    // The confirmed ignore actions of the players' menus: a yes/no question naming the player;
    // on yes he is put on the list (then told, and his open friendship request and party
    // invitation are refused) or taken off it.
    static void AskIgnore(const ChatPlayerRef& pPlayer, bool pAdd);

    void OnClose(engine::GameObject* go) override;
    void OnFontSizeChanged(const std::string& value);
    void OnUseTextFormat(bool on);
    void OnUseNickTranslit(bool on);
    void OnRemoveIgnoreItem();
    void OnRemoveAllIgnoreItems();
    void OnIgnoreListItemClick(engine::GameObject* go);
    engine::GameObject* IgnoreGrid() const;
    engine::GameObject* SelectedIgnoreItem() const { return selectedIgnoreItem.Get(); }

    static constexpr const char* ignoreListKey = "ChatIgnoreList";
    static constexpr const char* chatFontSizeKey = "ChatFontSize";
    static constexpr const char* chatAddFormattingKey = "ChatAddFormatting";
    static constexpr const char* chatUseNickTranslitKey = "ChatUseNickTranslit";

    // Percent, 100 by default.
    static int ChatFontSize();
    static void ChatFontSize(int percent);
    // Colour markup in other players' messages shown (true by default).
    static bool AdditionalFormatting();
    static void AdditionalFormatting(bool on);
    // Players shown by their nick-safe name (false by default).
    static bool UseNickTranslit();
    static void UseNickTranslit(bool on);

    using IgnoreList = std::vector<std::pair<ChatPlayerRef, std::string>>;
    static const IgnoreList& IgnoredPlayersList();

    // Rebuilds the list from the stored entries, registering their players as ignored; entries
    // that name one player leave one, in the first one's place, with the later text.
    static void LoadIgnoredPlayesrList();
    static void AddPlayerToIgnore(const ChatPlayerRef& pChatPlayer);
    static void RemovePlayerFromIgnore(const ChatPlayerRef& pChatPlayer);
    static void RemoveAllIgnoredPlayers();

    // The player of an entry without guid under exactly this nick, or none.
    static ChatPlayerRef IgnoredWithoutGuid(const std::string& nick);

    // The stored entry of a player.
    static std::string IgnoreEntry(const ChatPlayer& player);

protected:
    void Awake() override;
    void initData(const WindowInfoRef& request) override;
    void clearDataFinish() override;

private:
    void updateButtons();
    void removeLine(engine::GameObject* line);
    void setDepths(int fade, int panels);

    bool fontSizeChanged = false;
    bool fontFormattingChanged = false;
    engine::Ptr<engine::GameObject> selectedIgnoreItem;
    engine::Ptr<engine::ui::Table> ignoreGrid;
    engine::Ptr<engine::ui::Button> removeIgnoreItemBtn;
    engine::Ptr<engine::ui::Button> removeAllIgnoreItemsBtn;
    engine::Ptr<engine::ui::PopupList> fontSizeCB;
    engine::Ptr<engine::ui::Toggle> useTextFormatChk;
    engine::Ptr<engine::ui::Toggle> useNickTranslitChk;

    static void storeIgnoredPlayersList();
    static void put(const ChatPlayerRef& player, std::string entry);
    static IgnoreList ignoredPlayersList;
};
