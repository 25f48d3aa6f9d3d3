#pragma once
// ChatPlayer: one participant of the chat, the player himself included: the IRC nick he speaks
// under, the nick-safe name and display name, his game guid when the nick carries one, the kind
// of sender and his flags.
//
// Records are shared (std::shared_ptr) by the chat model's registries, the ignore list and the
// messages, never copied, so a flag change is seen by every holder. A missing player is the
// one EmptyChatPlayer (EmptyPlayer()), whose setters change nothing; test with IsNullOrEmpty.
//
// Nick format: nick-safe name, '|', guid in decimal; a server that finds the nick taken gets the
// nick followed by "_" or "__", so readers drop trailing '_' from the guid part.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "chat/ChatTypes.h"

class ChatPlayer;
using ChatPlayerRef = std::shared_ptr<ChatPlayer>;

class ChatPlayer {
public:
    static constexpr char chatNameSeparator = '|';
    static constexpr char chatNameTrimChars = '_';
    static constexpr int64_t unknownPlayerGuid = -1;

    // Whether the friends state holds a filled record of a guid and what it says of the
    // player's being online; nothing without a record. Installed by the friends state.
    using FriendOnlineSource = std::function<std::optional<bool>(int64_t guid)>;
    static void SetFriendOnlineSource(FriendOnlineSource source);

    ChatPlayer() = default;
    // A player the game server names by guid: nick from the nick-safe name, '|' and the guid.
    ChatPlayer(const std::string& pPlayerName, int64_t pGuid);
    // A player seen on IRC under a nick.
    ChatPlayer(const std::string& pChatNick, bool pOnline);
    virtual ~ChatPlayer() = default;

    static const ChatPlayerRef& EmptyPlayer();
    static bool IsNullOrEmpty(const ChatPlayerRef& pChatPlayer);
    static bool IsNullOrEmpty(const ChatPlayer* pChatPlayer);

    // Fills nick, sender kind, name and guid from a nick; leaves the display name and flags.
    virtual void Parse(const std::string& pChatNick);
    // Fills the record from one stored ignore-list entry: "name", "name|guid" or
    // "name|guid|display name".
    virtual void ParseIgnore(const std::string& pChatInfo, bool pSetIgnoreFlag);

    virtual std::string ChatNick() const { return chatNick; }
    virtual void ChatNick(const std::string& v) { chatNick = v; }
    virtual std::string Name() const { return name; }
    virtual void Name(const std::string& v) { name = v; }
    // The localized label for the special senders; otherwise the nick-safe name while the
    // nick-transliteration setting is on, else the display name.
    virtual std::string PlayerName() const;
    virtual void PlayerName(const std::string& v) { playerName = v; }
    virtual int64_t Guid() const { return guid; }
    virtual void Guid(int64_t v) { guid = v; }
    virtual bool Online() const;
    virtual void Online(bool v) { setFlag(ChatPlayerFlags::Online, v); }
    virtual bool Ignored() const { return CheckFlag(ChatPlayerFlags::Ignored); }
    virtual void Ignored(bool v) { setFlag(ChatPlayerFlags::Ignored, v); }

    bool CheckFlag(ChatPlayerFlags flag) const;
    ChatSenderType PlayerType() const { return playerType; }
    void PlayerType(ChatSenderType v) { playerType = v; }
    bool Unverified() const { return CheckFlag(ChatPlayerFlags::Unverified); }
    // The guid a nick of an unverified record claims (its own Guid stays unknown).
    int64_t ClaimedGuid() const { return claimedGuid; }
    void MarkUnverified(int64_t pClaimedGuid);
    // Binds the record to a guid that a game-server record or the own identity backs.
    void Bind(int64_t pGuid);
    // The display-name field itself, whatever the transliteration setting.
    const std::string& StoredPlayerName() const { return playerName; }

    std::string NameIdString() const;
    virtual std::string ToString() const;

    // The guid part of a nick: digits only, trailing '_' dropped, within the signed 64-bit range.
    static std::optional<int64_t> ReadGuid(std::string_view text);
    // The sender kind a nick names: the special sender nicks, else Player.
    static ChatSenderType SenderTypeOfNick(const std::string& nick);

protected:
    void setFlag(ChatPlayerFlags flag, bool on);

    std::string chatNick;
    std::string name;
    std::string playerName;
    int64_t guid = unknownPlayerGuid;
    ChatSenderType playerType = ChatSenderType::Player;
    uint32_t flags = 0;
    int64_t claimedGuid = unknownPlayerGuid;
};
