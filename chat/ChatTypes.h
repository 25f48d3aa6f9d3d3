#pragma once
// The chat's enumerations. Other parts of the client test these values as plain numbers, so
// they are fixed.
#include <cstdint>

enum class ChatRoomType : int32_t { Common = 0, Party = 1, Private = 2, Notifications = 3, Max = 4 };

enum class ChatSenderType : int32_t {
    SelfPlayer = 0,
    Player = 1,
    Announcement = 2,
    Server = 3,
    Support = 4,
    Administrator = 5,
    Invite = 6,
    NotificationGood = 7,
    NotificationBad = 8,
    ServerNotification = 9,
};

enum class ChatMsgType : int32_t {
    Simple = 0,
    SendPartyRequest = 1,
    PartyRequest = 2,
    BattleReadyRequest = 3,
    SendFriendshipRequest = 4,
    FriendshipRequest = 5,
    CombatResults = 6,
};

// Bit set. Unverified marks a record made from a nick that claims a guid no game-server record
// or own identity backs: it carries no guid and is never taken for the player it names.
enum class ChatPlayerFlags : uint32_t { None = 0, Online = 1, Ignored = 2, Unverified = 4 };
