#pragma once
// FriendsPartyPanel: the friends and party of the player, and the lobby's panel that shows them.
//
// The static half is the client's model of the friends list and the party, and its side of the
// friends (133) and party (134) operations: the handlers of the server's friends and party
// messages (net/receive/social.cpp calls them), the requests the player makes, the chat lines
// that tell him what happened, the party channel of the chat link and the party's battle
// preparation. It survives scene changes and is reset at each log-in.
//
// The component half (FriendsPartyPanel.cpp) is the panel of the lobby scene: a friends page in
// pages of slots sized to the panel's width and a party page of three slots with the party's
// bonuses; both are rebuilt on the frame after the model asks. It loads the players' pictures
// one at a time (friends/PhotoLoader).
//
// What the model needs of the floors above it (the lobby's battle preparation and play button,
// the profile window, tank names) it asks through `neighbours`, which those floors install.
//
// Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/ChatPlayer.h"
#include "core/AnswerDeadline.h"
#include "core/FifoQueue.h"
#include "engine/peer/Value.h"
#include "engine/scene/Component.h"
#include "friends/FriendsStorage.h"
#include "friends/PrepareForBattleInfo.h"
#include "net/ObjectInfo.h"
#include "net/ObjectProperty.h"

namespace engine::ui {
class Button;
class Label;
class Toggle;
class Widget;
class Grid;
}  // namespace engine::ui
namespace engine::render {
class Image;
}
class FriendItem;
class PartyItem;
class PhotoLoader;

enum class FriendsOperationCode : int32_t {
    GetFriendsInfo = 1,
    SendSocialIds = 2,
    RequestFriendship = 3,
    RemoveFriend = 4,
    SetFavorite = 5,
    AnswerFriendship = 6,
};
enum class PartyOperationCode : int32_t {
    InviteToParty = 1,
    SetPartyLeader = 2,
    LeaveParty = 3,
    GetPlayersInfo = 4,
    AnswerPartyInvite = 5,
    SetBattleReady = 6,
    SetPartyTank = 7,
};
enum class FriendsNotificationCode : int32_t { FriendAdded = 1, FriendshipEnded = 2, FriendshipRequested = 3, FriendshipAnswered = 4 };
enum class PartyNotificationCode : int32_t {
    PartyInviteReceived = 1,
    LeaderChanged = 2,
    MemberLeft = 3,
    InviteAnswered = 4,
    MemberJoined = 5,
    BattleReadyCalled = 6,
    MemberReadyChanged = 7,
    BattleSearchAborted = 8,
    MemberTankChanged = 9,
};

class FriendsPartyPanel : public engine::Component {
public:
    ENGINE_TYPE_NAME(FriendsPartyPanel)
    using Value = engine::peer::Value;
    using Row = engine::peer::Row;
    using Rows = std::vector<Row>;

    static constexpr int32_t FriendsLimit = 100;
    static constexpr int32_t maxPartySize = 3;
    static constexpr int32_t minFriendsInPage = 6;
    static constexpr float friendsPanelBordersWidth = 240.f;

    // What the model asks of the floors above it; an empty member is skipped.
    struct Neighbours {
        // The lobby's battle preparation state change (state, set up only).
        std::function<void(PrepareForBattleState, bool)> changeBattleReadyState;
        // The lobby's selected tank as the party sees it: template and level, {0, 0} for none or
        // a tank in combat; nothing outside the lobby.
        std::function<std::optional<std::pair<int32_t, int32_t>>()> selectedTank;
        // The party changed: the game-mode window closes and the play button is updated.
        std::function<void()> partyChanged;
        // The profile window's cached profile of a player: dropped; its platform corrected.
        std::function<void(int64_t)> dropProfile;
        std::function<void(int64_t, int32_t)> setProfilePlatform;
        std::function<void(int64_t)> showProfile;
        // Opens the chat's private room addressed to the player.
        std::function<void(const ChatPlayerRef&)> writePrivateMessage;
        // Tank names: short, and full on one line.
        std::function<std::string(int32_t)> tankShortName;
        std::function<std::string(int32_t)> tankName;
    };
    static Neighbours& neighbours();

    // ---- the model (process-wide) ----
    static std::optional<std::vector<int64_t>> friendsList;
    static bool gotFriendsListInfo;
    static std::vector<PartyMemberInfo> partyList;
    static int64_t partyID;
    static int64_t partyLeaderGuid;
    static int32_t partyExpBonus;
    static int32_t partySilverBonus;
    static engine::Ptr<FriendsPartyPanel> Instance;

    // Connects the chat link's party questions, the chat players' online state and the
    // invitation lines; called at start-up, once however often.
    static void Install();
    static void OnStartInit();

    static bool IsInParty();
    static bool IsInParty(int64_t pGuid);
    static bool IsFriend(int64_t pGuid);
    static bool CanAdd2Friend(int64_t pGuid, bool pSkipCheck);
    static bool CanAdd2Party(int64_t pGuid, bool pSkipCheck);
    static bool IsPartyLeader();
    static int32_t PartyCount() { return static_cast<int32_t>(partyList.size()); }
    static bool IsAllPartyMembersInLobby();
    static int32_t FriendsCount() { return friendsList ? static_cast<int32_t>(friendsList->size()) : 0; }
    static const PartyMemberInfo* findPartyMember(int64_t pGuid);

    static void OnInviteFriend(const ChatPlayerRef& pPlayer);
    static void OnInviteParty(const ChatPlayerRef& pPlayer);
    // The lobby's selected tank changed (or a party list came): the own member's tank, sent to
    // the party when it changed and the lobby is shown.
    static void SetMainPlayerTank();
    static void OnSocialGetFriends(AccountSource pSource, SocialFriendsMap pFriends);
    static void PlayerChangeName(int64_t pGuid, const std::string& pName);
    static void OnSetMainPlayer(const ObjectInfo& pInfo);
    static void UpdateFriendsPage();
    static void UpdatePartyPage();
    // The own readiness confirmed during a party battle preparation (the lobby's play button).
    static void SendBattleReady(int32_t pMode, int32_t pTankId, int32_t pScene, int32_t pTankLevel);

    // ---- the server's messages ----
    static void OnFriendsList(const std::vector<int64_t>* pList);
    static void OnFriendsInfo(const Rows* pInfo);
    static void OnPlayersInfo(const Rows* pInfo);
    static void OnFriendPartyUpdate(int64_t pGuid, ObjectProperty pProp, const Value& pValue);
    static void OnFriendsOperationResult(int32_t pCode, int32_t pOpCode, const Value& pParam);
    static void OnFriendsNotification(int32_t pCode, int64_t pGuid, const Value& pParam);
    static void OnPartyOperationResult(int32_t pCode, int32_t pOpCode, int64_t pGuid, const Value& pParam);
    static void OnPartyNotification(int32_t pCode, int64_t pGuid, const Value& pParam);
    static void OnPartyList(int64_t pPartyId, int64_t pLeaderGuid, const std::vector<int64_t>* pMembers,
                            const Rows* pTanks);

    // ---- sending ----
    // Operations the player waits for lock the controls until their answer, and only when they
    // were sent; the answer (or the shared deadline) releases them.
    static void SendFriendsOperation(FriendsOperationCode pCode, const Value& pParam, bool pLock);
    static void SendPartyOperation(PartyOperationCode pCode, int64_t pGuid, const Value& pParam, bool pLock);
    static void unlock();
    static size_t PendingLocks() { return lockTickets.size(); }

    static bool SortFriendMethod(int64_t a, int64_t b);

    // ---- the panel ----
    void SwitchFriendPartyPanel(bool pFriendsMode);
    void OnFriendPartyChkChanged();
    void OnFriendPrevBtnClick();
    void OnFriendNextBtnClick();
    PartyItem* GetPartyFriendItem(int64_t pGuid);
    void UpdatePartyMemberReadyState(int64_t pGuid);
    void UpdatePartyMembersInfo();
    // The first friend slot and the first party slot that show the player are refreshed.
    void RefreshPlayerItems(int64_t pGuid);
    // A picture arrived for the record: the slot showing it gets it.
    void OnDownloadPhoto(const GameFriendRef& pRecord);
    std::shared_ptr<engine::render::Image> getPhoto(const GameFriendRef& pRecord);

    int32_t CurPage() const { return curPage; }
    int32_t PagesCount() const { return pagesCount; }
    const std::vector<engine::Ptr<FriendItem>>& FriendPageItems() const { return friendPageItems; }
    const std::vector<engine::Ptr<PartyItem>>& PartyItems() const { return partyItems; }
    PhotoLoader* Photos() const { return photoLoader.get(); }

    bool needUpdateFriendsPage = true;
    bool needUpdateParty = false;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static void refreshFriendsPage();
    static void refreshPartyPage();
    static void checkNewSocialFriends();
    static void removeFriend(int64_t pGuid);
    static void removePartyMember(int64_t pGuid);
    static bool setPartyMemberTank(int64_t pGuid, int32_t pTankId, int32_t pTankLevel);
    static void leaveParty();
    static void abortPreparation();
    static bool inLobbyWithPanel();
    static void sortFriends();

    void resizeFriendsPage();
    void updateFriendsPage();
    void UpdateParty();

    static std::deque<AnswerDeadline::Ticket> lockTickets;
    // Guids whose details were asked for, with when: a page rebuild does not ask them again
    // while the answer may still come.
    static std::map<int64_t, float> detailsAsked;
    static constexpr float DetailsAnswerWait = 20.f;
    static std::vector<int64_t> notAskedYet(const std::vector<int64_t>& pGuids);
    static void noteAsked(const std::vector<int64_t>& pGuids);

    engine::Ptr<engine::ui::Toggle> friendsPartyChk;
    engine::Ptr<engine::GameObject> friendsPanel, partyPanel, friendsPanelBg;
    engine::Ptr<engine::ui::Widget> friendsLimit;
    engine::Ptr<engine::ui::Grid> friendItemsGrid, partyItemsGrid;
    engine::Ptr<engine::ui::Button> friendPrevBtn, friendNextBtn;
    engine::Ptr<engine::ui::Label> friendsPageLbl, partyBonusExpVal, partyBonusSilverVal;
    std::vector<engine::Ptr<FriendItem>> friendPageItems;
    std::vector<engine::Ptr<PartyItem>> partyItems;
    std::unique_ptr<PhotoLoader> photoLoader;
    int32_t curPage = 1;
    int32_t pagesCount = 1;
    float lastLimitWidth = -1.f;
};
