#pragma once
// The process-wide store of every player the client knows more of than a chat nick: friends,
// party members, players whose details were asked for and the logged-in player himself, one
// GameFriend per game guid. Beside it, the friends the social platforms reported (one map per
// platform, each SocialFriend linked to the game player owning that account) and the mask of the
// platforms bound to the player's own account, which decides whose pictures are shown.
//
// Emptied at each log-in (OnStartInit). Main thread only.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Helper.h"

namespace engine::social {
class UserProfile;
}

// Flags; the server sends them as one integer.
enum class PlayerState : int32_t { Offline = 0, Online = 1, InParty = 2, InCombat = 4 };

// One social account of a player: the account source and the platform's user id.
struct SocialAccountRow {
    AccountSource source = AccountSource::Max;
    std::string uid;
};
using SocialAccountRows = std::optional<std::vector<SocialAccountRow>>;

// A friend a social platform reported.
class SocialFriend {
public:
    SocialFriend(AccountSource pSource, std::shared_ptr<engine::social::UserProfile> pProfile, std::string pPhotoUrl);
    // The platform user id; "" without a profile.
    std::string UID() const;
    std::string ToString() const;

    AccountSource accountSource = AccountSource::Max;
    std::shared_ptr<engine::social::UserProfile> userProfile;
    std::string photoUrl;
    int64_t accGuid = 0;  // the game player owning the account; 0: none
};
using SocialFriendRef = std::shared_ptr<SocialFriend>;
using SocialFriendsMap = std::map<std::string, SocialFriendRef>;  // by platform user id

class GameFriend {
public:
    using Clock = std::chrono::system_clock;

    explicit GameFriend(int64_t pGuid);
    GameFriend(int64_t pGuid, SocialAccountRows pSocial, std::string pName, bool pFavorite, int32_t pState,
               int32_t pAvaId, int32_t pPlatform, int32_t pMinutesOffline);

    // The full update: every field, and the time he went offline from the server's minutes.
    void SetInfo(SocialAccountRows pSocial, std::string pName, bool pFavorite, int32_t pState, int32_t pAvaId,
                 int32_t pPlatform, int32_t pMinutesOffline);
    // The short update: name, state and platform.
    void SetInfo(std::string pName, int32_t pState, int32_t pPlatform);

    int32_t GetPlayerState() const { return playerState; }
    // A state without Online starts the offline count from now; one with it keeps the count.
    void SetPlayerState(int32_t pState);
    // Every flag of the argument is set (Offline, 0, is always true).
    bool CheckPlayerState(PlayerState pFlags) const;
    // Seconds since he went offline; 0 while online. A record without details counts from the
    // earliest time, so it sorts after every record that has them.
    double OfflineTime() const;
    std::string OfflineTimeString() const;
    bool Inited() const { return !playerName.empty(); }

    const SocialFriendRef& DisplayedSocialFriend() const { return displayedSocialFriend; }
    // Taken only from a bound platform; replaces an earlier one only when it comes from the
    // client platform's own account source.
    void DisplayedSocialFriend(const SocialFriendRef& pFriend);

    std::string ToString() const;

    int64_t guid = 0;
    SocialAccountRows socialInfo;
    std::string playerName;
    bool isFavorite = false;
    int32_t avaId = 0;
    int32_t platform = 0;  // PlatformType value; 0: not known yet
    // When he was last seen online; none until a state without Online is set (the earliest time).
    std::optional<Clock::time_point> lastOnlineTime;

private:
    int32_t playerState = 0;
    SocialFriendRef displayedSocialFriend;
};
using GameFriendRef = std::shared_ptr<GameFriend>;

struct PartyMemberInfo {
    PartyMemberInfo(int64_t pGuid, int32_t pTankId, int32_t pTankLevel) : guid(pGuid), tankId(pTankId), tankLevel(pTankLevel) {}
    void SetTank(int32_t pTankId, int32_t pTankLevel) {
        tankId = pTankId;
        tankLevel = pTankLevel;
    }
    int64_t guid = 0;
    int32_t tankId = 0;  // the member's selected tank template; 0: none
    int32_t tankLevel = 0;
};

class FriendsStorage {
public:
    // The server's minutes since a player was online are capped at this (a century), so a date
    // from the server cannot run before the clock's range.
    static constexpr int32_t MaxOfflineMinutes = 100 * 366 * 24 * 60;

    static void OnStartInit();

    static GameFriendRef AddGameFriend(int64_t pGuid);
    static GameFriendRef AddGameFriend(int64_t pGuid, SocialAccountRows pSocial, const std::string& pName, bool pFavorite,
                                       int32_t pState, int32_t pAvaId, int32_t pPlatform, int32_t pMinutesOffline);
    static GameFriendRef AddGamePlayer(int64_t pGuid, const std::string& pName, int32_t pState, int32_t pAvaId,
                                       int32_t pPlatform);
    static GameFriendRef GetGameFriend(int64_t pGuid);
    static bool IsGameFriend(int64_t pGuid);
    static void RemoveGameFriend(int64_t pGuid);
    static size_t GameFriendsCount();

    static GameFriendRef GetGameFriendBySocialInfo(AccountSource pSource, const std::string& pUid);
    static void AddSocialFriends(AccountSource pSource, SocialFriendsMap pFriends);
    static SocialFriendRef GetSocialFriend(AccountSource pSource, const std::string& pUid);
    // [source as decimal text, uid] of every social friend without an owner; none when all have one.
    static std::optional<std::vector<std::pair<std::string, std::string>>> GetNewSocialFriends();

    // Bit (1 << source) of each social platform bound to the player's own account.
    static int32_t bindedPlatforms;
    // The bound accounts of the last list the server sent; none before it arrives.
    static SocialAccountRows bindedAccounts;

private:
    static std::map<int64_t, GameFriendRef> gameFriendsStorage;
    static std::map<AccountSource, SocialFriendsMap> socialFriendsStorage;
};
