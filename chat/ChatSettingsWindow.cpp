#include "chat/ChatSettingsWindow.h"

#include <algorithm>

#include "chat/ChatWindow.h"
#include "core/GlobalSettings.h"

ChatSettingsWindow::IgnoreList ChatSettingsWindow::ignoredPlayersList;

int ChatSettingsWindow::ChatFontSize() { return GlobalSettings::GetInt(chatFontSizeKey, 100); }
void ChatSettingsWindow::ChatFontSize(int percent) { GlobalSettings::SetInt(chatFontSizeKey, percent); }
bool ChatSettingsWindow::AdditionalFormatting() { return GlobalSettings::GetBool(chatAddFormattingKey, true); }
void ChatSettingsWindow::AdditionalFormatting(bool on) { GlobalSettings::SetBool(chatAddFormattingKey, on); }
bool ChatSettingsWindow::UseNickTranslit() { return GlobalSettings::GetBool(chatUseNickTranslitKey, false); }
void ChatSettingsWindow::UseNickTranslit(bool on) { GlobalSettings::SetBool(chatUseNickTranslitKey, on); }

const ChatSettingsWindow::IgnoreList& ChatSettingsWindow::IgnoredPlayersList() { return ignoredPlayersList; }

void ChatSettingsWindow::put(const ChatPlayerRef& player, std::string entry) {
    auto it = std::find_if(ignoredPlayersList.begin(), ignoredPlayersList.end(),
                           [&](const auto& e) { return e.first == player; });
    if (it != ignoredPlayersList.end()) it->second = std::move(entry);
    else ignoredPlayersList.emplace_back(player, std::move(entry));
}

void ChatSettingsWindow::LoadIgnoredPlayesrList() {
    ignoredPlayersList.clear();
    for (const std::string& entry : *GlobalSettings::GetList(ignoreListKey)) {
        const ChatPlayerRef player = ChatWindow::AddIgnoredChatPlayer(entry);
        if (!ChatPlayer::IsNullOrEmpty(player)) put(player, entry);
    }
}

ChatPlayerRef ChatSettingsWindow::IgnoredWithoutGuid(const std::string& nick) {
    for (const auto& [player, entry] : ignoredPlayersList) {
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
    if (!shown.empty() && shown != player.Name() && storable) {
        return player.Name() + ChatPlayer::chatNameSeparator + std::to_string(player.Guid()) +
               ChatPlayer::chatNameSeparator + shown;
    }
    return player.Name() + ChatPlayer::chatNameSeparator + std::to_string(player.Guid());
}

void ChatSettingsWindow::AddPlayerToIgnore(const ChatPlayerRef& pChatPlayer) {
    if (ChatPlayer::IsNullOrEmpty(pChatPlayer)) return;
    pChatPlayer->Ignored(true);
    put(pChatPlayer, IgnoreEntry(*pChatPlayer));
    storeIgnoredPlayersList();
}

void ChatSettingsWindow::RemovePlayerFromIgnore(const ChatPlayerRef& pChatPlayer) {
    if (ChatPlayer::IsNullOrEmpty(pChatPlayer)) return;
    pChatPlayer->Ignored(false);
    std::erase_if(ignoredPlayersList, [&](const auto& e) { return e.first == pChatPlayer; });
    storeIgnoredPlayersList();
}

void ChatSettingsWindow::RemoveAllIgnoredPlayers() {
    for (const auto& [player, entry] : ignoredPlayersList) player->Ignored(false);
    ignoredPlayersList.clear();
    storeIgnoredPlayersList();
}

void ChatSettingsWindow::storeIgnoredPlayersList() {
    auto list = std::make_shared<GlobalSettings::List>();
    for (const auto& [player, entry] : ignoredPlayersList) list->push_back(entry);
    GlobalSettings::SetList(ignoreListKey, list);
}
