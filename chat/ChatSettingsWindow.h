#pragma once
// ChatSettingsWindow's static part: the chat's stored settings and the ignore list, used all over
// the chat (lines read the size and formatting, players the transliteration, context menus add
// to and take from the ignore list). The list is kept in the order players were added and
// stored, after every change, as "ChatIgnoreList": one entry per player, "name", "name|guid" or
// "name|guid|shown name" (the chat player reads it back).
#include <string>
#include <utility>
#include <vector>

#include "chat/ChatPlayer.h"

class ChatSettingsWindow {
public:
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

private:
    static void storeIgnoredPlayersList();
    static void put(const ChatPlayerRef& player, std::string entry);
    static IgnoreList ignoredPlayersList;
};
