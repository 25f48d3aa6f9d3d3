/*
 * Keeps one shared record per game guid and links it to the accounts that social platforms report.
 * The link can start from either side: a full game update looks up each account in its rows, while
 * a platform's friend list looks up the record owning each account, so the two may arrive in
 * either order. Both paths write the owner's guid into the social friend and offer him to the
 * record for display. The mask of bound platforms has to be filled before that, because an offer
 * from an unbound platform is dropped and not kept for later.
 */
#include "friends/FriendsStorage.h"

#include <algorithm>
#include <limits>

#include "chat/ChatWindow.h"
#include "core/Log.h"
#include "engine/social/SocialPlatform.h"

int32_t FriendsStorage::bindedPlatforms = 0;
SocialAccountRows FriendsStorage::bindedAccounts;
std::map<int64_t, GameFriendRef> FriendsStorage::gameFriendsStorage;
std::map<AccountSource, SocialFriendsMap> FriendsStorage::socialFriendsStorage;

namespace {

const char* TrueFalse(bool v) { return v ? "True" : "False"; }

// Keeps a missing list apart from an empty one in the log: "null" against "{ }".
std::string RowsText(const SocialAccountRows& rows) {
    if (!rows) return "null";
    std::string out = "{";
    for (const SocialAccountRow& r : *rows)
        out += " [" + std::to_string(static_cast<int32_t>(r.source)) + ", " + r.uid + "]";
    return out + " }";
}

}  // namespace

// ---- SocialFriend ----

SocialFriend::SocialFriend(AccountSource pSource, std::shared_ptr<engine::social::UserProfile> pProfile,
                           std::string pPhotoUrl)
    : accountSource(pSource), userProfile(std::move(pProfile)), photoUrl(std::move(pPhotoUrl)) {}

std::string SocialFriend::UID() const { return userProfile ? userProfile->id() : std::string(); }

std::string SocialFriend::ToString() const {
    return Log::FormatArgs("[accountSource={0} UID={1} photoUrl='{2}' accGuid={3}]",
                           Helper::AccountSourceName(accountSource), UID(), photoUrl, accGuid);
}

// ---- GameFriend ----

GameFriend::GameFriend(int64_t pGuid) : guid(pGuid) {}

// The guid is set before SetInfo runs, because SetInfo registers the chat player under it.
GameFriend::GameFriend(int64_t pGuid, SocialAccountRows pSocial, std::string pName, bool pFavorite, int32_t pState,
                       int32_t pAvaId, int32_t pPlatform, int32_t pMinutesOffline)
    : guid(pGuid) {
    SetInfo(std::move(pSocial), std::move(pName), pFavorite, pState, pAvaId, pPlatform, pMinutesOffline);
}

void GameFriend::SetInfo(std::string pName, int32_t pState, int32_t pPlatform) {
    playerName = std::move(pName);
    SetPlayerState(pState);
    platform = pPlatform;
    // Registers his chat player under this guid and name when the chat knows none yet.
    ChatWindow::GetChatPlayer(guid, playerName);
}

// The short update runs first because it stamps an offline player with the current time; the
// minutes are then taken off that fresh stamp, so repeated updates do not add up. With 90 minutes
// the date becomes now minus 90 minutes. For an online player the minutes are ignored.
void GameFriend::SetInfo(SocialAccountRows pSocial, std::string pName, bool pFavorite, int32_t pState, int32_t pAvaId,
                         int32_t pPlatform, int32_t pMinutesOffline) {
    SetInfo(std::move(pName), pState, pPlatform);
    socialInfo = std::move(pSocial);
    isFavorite = pFavorite;
    avaId = pAvaId;
    if ((pState & static_cast<int32_t>(PlayerState::Online)) == 0 && lastOnlineTime) {
        // A negative or absurd count from the server must not move the date past the clock's ends.
        const int32_t minutes = std::clamp(pMinutesOffline, 0, FriendsStorage::MaxOfflineMinutes);
        *lastOnlineTime -= std::chrono::minutes(minutes);
    }
}

void GameFriend::SetPlayerState(int32_t pState) {
    playerState = pState;
    if ((pState & static_cast<int32_t>(PlayerState::Online)) == 0) lastOnlineTime = Clock::now();
}

// Comparing with the whole mask demands all flags at once: state 3 (Online and InParty) passes for
// either flag, but fails for Online with InCombat, since 3 & 5 is 1 and not 5.
bool GameFriend::CheckPlayerState(PlayerState pFlags) const {
    const int32_t f = static_cast<int32_t>(pFlags);
    return (playerState & f) == f;
}

double GameFriend::OfflineTime() const {
    if (CheckPlayerState(PlayerState::Online)) return 0.0;
    if (!lastOnlineTime) return std::numeric_limits<double>::max();
    return std::chrono::duration<double>(Clock::now() - *lastOnlineTime).count();
}

// Shows only the largest unit, rounded down: 93600 seconds is one day and two hours and reads as 1
// day, 7200 reads as 2 hours, 1800 as "<1" hour.
std::string GameFriend::OfflineTimeString() const {
    if (CheckPlayerState(PlayerState::Online)) return {};
    const std::string offline = Helper::Localize("PlayerState_Offline");
    // Stays a double until its size has been tested, since casting the largest double to int64_t
    // is undefined.
    const double seconds = OfflineTime();
    // A record without a date reads as the longest absence the clock can tell.
    const int64_t total = seconds >= 9.0e15 ? std::numeric_limits<int64_t>::max() / 2 : static_cast<int64_t>(seconds);
    const int64_t days = total / 86400;
    const int64_t hours = (total % 86400) / 3600;
    // Testing with <= also catches a negative span, which appears when the system clock is set
    // back after the stamp.
    if (days <= 0 && hours <= 0) return Log::FormatArgs("{0} (<1 {1})", offline, Helper::Localize("HourShort"));
    if (days <= 0) return Log::FormatArgs("{0} ({1} {2})", offline, hours, Helper::Localize("HourShort"));
    return Log::FormatArgs("{0} ({1} {2})", offline, days, Helper::Localize("DayShort"));
}

void GameFriend::DisplayedSocialFriend(const SocialFriendRef& pFriend) {
    if (!pFriend) return;
    const int32_t source = static_cast<int32_t>(pFriend->accountSource);
    // The range test comes before the shift, which is undefined for a negative or too large count.
    // A mask of 5 admits sources 0 and 2 and refuses 1.
    if (source < 0 || source >= 31 || (FriendsStorage::bindedPlatforms & (1 << source)) == 0) return;
    if (!displayedSocialFriend || pFriend->accountSource == Helper::GetAccountSource()) displayedSocialFriend = pFriend;
}

std::string GameFriend::ToString() const {
    return Log::FormatArgs(
        "[guid={0} socialInfo={1} displayedSocialFriend={2} playerName='{3}' isFavorite={4} playerState={5} avaId={6} "
        "platform={7}]",
        guid, RowsText(socialInfo), displayedSocialFriend ? displayedSocialFriend->ToString() : std::string("null"),
        playerName, TrueFalse(isFavorite), playerState, avaId, platform);
}

// ---- FriendsStorage ----

void FriendsStorage::OnStartInit() {
    // Records still held elsewhere through a GameFriendRef stay alive after this, but later
    // lookups no longer find them.
    gameFriendsStorage.clear();
    socialFriendsStorage.clear();
    bindedPlatforms = 0;
    bindedAccounts.reset();
}

GameFriendRef FriendsStorage::AddGameFriend(int64_t pGuid) {
    // operator[] inserts a null reference for a new guid, so it must be filled at once: the search
    // by social account dereferences each record without a test.
    GameFriendRef& slot = gameFriendsStorage[pGuid];
    if (!slot) slot = std::make_shared<GameFriend>(pGuid);
    return slot;
}

GameFriendRef FriendsStorage::AddGameFriend(int64_t pGuid, SocialAccountRows pSocial, const std::string& pName,
                                            bool pFavorite, int32_t pState, int32_t pAvaId, int32_t pPlatform,
                                            int32_t pMinutesOffline) {
    GameFriendRef& slot = gameFriendsStorage[pGuid];
    // An existing record is changed in place, not replaced, so whoever already holds it sees the
    // new values.
    if (slot) slot->SetInfo(std::move(pSocial), pName, pFavorite, pState, pAvaId, pPlatform, pMinutesOffline);
    else slot = std::make_shared<GameFriend>(pGuid, std::move(pSocial), pName, pFavorite, pState, pAvaId, pPlatform, pMinutesOffline);
    GameFriendRef record = slot;
    if (record->socialInfo) {
        for (const SocialAccountRow& row : *record->socialInfo) {
            SocialFriendRef social = GetSocialFriend(row.source, row.uid);
            // The platform may not have reported this account yet; AddSocialFriends makes the link
            // when its list comes.
            if (!social) continue;
            social->accGuid = record->guid;
            record->DisplayedSocialFriend(social);
        }
    }
    return record;
}

GameFriendRef FriendsStorage::AddGamePlayer(int64_t pGuid, const std::string& pName, int32_t pState, int32_t pAvaId,
                                            int32_t pPlatform) {
    GameFriendRef& slot = gameFriendsStorage[pGuid];
    // A known record keeps its accounts, favourite mark and avatar here; pAvaId serves only a new
    // record.
    if (slot) slot->SetInfo(pName, pState, pPlatform);
    else slot = std::make_shared<GameFriend>(pGuid, std::nullopt, pName, false, pState, pAvaId, pPlatform, 0);
    return slot;
}

GameFriendRef FriendsStorage::GetGameFriend(int64_t pGuid) {
    auto it = gameFriendsStorage.find(pGuid);
    return it == gameFriendsStorage.end() ? nullptr : it->second;
}

// Tells whether a record exists, not whether the player is a friend: party members and others are
// stored too.
bool FriendsStorage::IsGameFriend(int64_t pGuid) { return pGuid > 0 && gameFriendsStorage.count(pGuid) != 0; }

void FriendsStorage::RemoveGameFriend(int64_t pGuid) { gameFriendsStorage.erase(pGuid); }

size_t FriendsStorage::GameFriendsCount() { return gameFriendsStorage.size(); }

// Scans in ascending guid order, so the lowest guid wins if two records name the same account.
GameFriendRef FriendsStorage::GetGameFriendBySocialInfo(AccountSource pSource, const std::string& pUid) {
    for (const auto& [guid, record] : gameFriendsStorage) {
        if (!record->socialInfo) continue;
        // Only the record's first account of that platform counts.
        auto row = std::find_if(record->socialInfo->begin(), record->socialInfo->end(),
                                [&](const SocialAccountRow& r) { return r.source == pSource; });
        if (row != record->socialInfo->end() && row->uid == pUid) return record;
    }
    return nullptr;
}

void FriendsStorage::AddSocialFriends(AccountSource pSource, SocialFriendsMap pFriends) {
    SocialFriendsMap& stored = socialFriendsStorage[pSource];
    // The new list replaces the platform's former one entirely, so each owner has to be looked up
    // again below.
    stored = std::move(pFriends);
    for (const auto& [uid, social] : stored) {
        if (!social) continue;
        GameFriendRef owner = GetGameFriendBySocialInfo(pSource, social->UID());
        social->accGuid = owner ? owner->guid : 0;
        if (owner) owner->DisplayedSocialFriend(social);
    }
}

SocialFriendRef FriendsStorage::GetSocialFriend(AccountSource pSource, const std::string& pUid) {
    // Uses find because operator[] would add an empty list for a platform that reported nothing.
    auto platform = socialFriendsStorage.find(pSource);
    if (platform == socialFriendsStorage.end()) return nullptr;
    auto it = platform->second.find(pUid);
    return it == platform->second.end() ? nullptr : it->second;
}

// Relies on the links being made already: a friend whose owner's record has not arrived still has
// accGuid 0 and is listed. The vector is created at the first hit, so a returned list is never
// empty.
std::optional<std::vector<std::pair<std::string, std::string>>> FriendsStorage::GetNewSocialFriends() {
    std::optional<std::vector<std::pair<std::string, std::string>>> out;
    for (const auto& [source, friends] : socialFriendsStorage) {
        for (const auto& [uid, social] : friends) {
            if (!social || social->accGuid != 0) continue;
            if (!out) out.emplace();
            out->emplace_back(std::to_string(static_cast<int32_t>(social->accountSource)), social->UID());
        }
    }
    return out;
}
