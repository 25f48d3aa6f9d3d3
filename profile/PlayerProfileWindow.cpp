/*
 * Opens a player's profile by guid, from the cache when a record is there and otherwise through a
 * question to the server. In the second case the window opens in its loading state, and
 * waitingRequest, askedGuid and infoWait together remember which request is open, for whom, and
 * how long to wait. OnProfileInfo puts the record into that request, while OnProfileInfoResult
 * ends the wait and, on an error, takes the request back. The avatar's menu works on the shown
 * record and passes the chosen action to the chat, the friends panel or the ignore question.
 */
#include "profile/PlayerProfileWindow.h"

#include "chat/ChatWindow.h"
#include "core/ConfirmWindow.h"
#include "core/ContextMenuWindow.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/WindowsQueue.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Markup.h"
#include "friends/FriendsPartyPanel.h"
#include "friends/Invitations.h"
#include "net/ClientManager.h"
#include "net/MainPlayer.h"
#include "profile/CombatResultWindow.h"
#include "profile/ProfileWindow.h"

ENGINE_COMPONENT(PlayerProfileWindow)

using engine::GameObject;

engine::Ptr<PlayerProfileWindow> PlayerProfileWindow::Instance;

namespace {

WINDOW_SINGLETON(PlayerProfile, PlayerProfileWindow, PlayerProfileWindow::kTemplate);

bool IsInParty(int64_t guid) { return FriendsPartyPanel::IsInParty(guid); }
bool IsFriend(int64_t guid) { return FriendsPartyPanel::IsFriend(guid); }
bool CanAdd2Party(int64_t guid) { return FriendsPartyPanel::CanAdd2Party(guid, false); }

// The chat opens on its private room with the input addressed to the player.
void WritePersonalMessage(const ChatPlayerRef& player) {
    ChatWindow::WritePersonalMessage(player, static_cast<int>(ChatRoomType::Private));
}

}  // namespace

PlayerProfileWindow* PlayerProfileWindow::create() {
    // The created object is reached through Instance, which Awake sets, so the check after this
    // line tells whether the template really brought a window.
    if (!Instance) Helper::CreateChild(SceneManager::sceneSpecificRoot.Get(), kTemplate, true);
    if (!Instance) Log::error("PlayerProfileWindow - there is no window '{0}'", kTemplate);
    return Instance.Get();
}

void PlayerProfileWindow::Awake() {
    Instance = this;
    WindowBase::Awake();
    GameObject* bg = Helper::FindChild(GetGameObject(), "bg");
    // The statistics block is built from the own profile's template, which is why fill() can hand
    // it to ProfileWindow::SetProfileInfoData.
    InfoTab = Helper::CreateChild(bg, ProfileWindow::kInfoTabTemplate, false);
    if (InfoTab) InfoTab->SetActive(false);
    loadingLbl = Helper::FindChild(GetGameObject(), "Loading");
    if (loadingLbl) loadingLbl->SetActive(true);
    if (!bg || !InfoTab || !loadingLbl) Log::error("PlayerProfileWindow - the window lacks one of 'bg', 'Loading'");
    GameObject* avatar = Helper::FindChild(InfoTab.Get(), "AvatarBG");
    if (auto* button = avatar ? avatar->GetComponent<engine::ui::Button>() : nullptr) {
        // The handler keeps engine pointers instead of this and looks the window up at each click,
        // so a click after the window is gone does nothing.
        engine::Ptr<PlayerProfileWindow> self = this;
        engine::Ptr<GameObject> clicked = avatar;
        button->Clicked.Connect([self, clicked] {
            if (PlayerProfileWindow* w = self.Get()) w->OnShowContextMenu(clicked.Get());
        });
    }
}

void PlayerProfileWindow::OnDestroy() {
    AnswerDeadline::End(infoWait);
    // The pointer is cleared only if it still names this window; a newer one that has taken the
    // place keeps it.
    if (Instance.Get() == this) Instance = nullptr;
}

const ProfileInfoRecord* PlayerProfileWindow::CachedRecord(int64_t guid) const {
    auto it = profileInfoData.find(guid);
    // The pointer is borrowed from the cache. It lasts until the entry is replaced by a new record
    // or a platform change, or erased by RemoveInfo, unless someone else holds the record.
    return it == profileInfoData.end() ? nullptr : it->second.get();
}

PlayerProfileWindow::RecordRef PlayerProfileWindow::ShownRecord() const {
    const std::any* data = Data();
    // The pointer form of any_cast gives null for another type instead of throwing. It matches the
    // exact type, so the request's data has to be stored as a RecordRef.
    const RecordRef* rec = data ? std::any_cast<RecordRef>(data) : nullptr;
    return rec ? *rec : nullptr;
}

void PlayerProfileWindow::Show(int64_t pPlayerGuid) {
    PlayerProfileWindow* w = create();
    if (!w) return;
    auto it = w->profileInfoData.find(pPlayerGuid);
    if (it != w->profileInfoData.end()) {
        Show(it->second);
        return;
    }
    // The order matters: the guid and the waiting request are set before the question is sent, so
    // that the answer finds both. A wait left from an earlier player is ended first, as there is
    // one ticket for the window.
    w->askedGuid = pPlayerGuid;
    Show(RecordRef{});
    AnswerDeadline::End(w->infoWait);
    w->infoWait = AnswerDeadline::Begin("a player's profile");
    ClientManager::SendProfileInfo(pPlayerGuid);
}

void PlayerProfileWindow::Show(RecordRef pProfileInfo) {
    PlayerProfileWindow* w = create();
    if (!w) return;
    auto request = std::make_shared<WindowInfoParams>(WindowType::PlayerProfile, SceneTypeFlags::Lobby,
                                                      WindowInfoFlags::RemoveAfterChangeScene, 0, pProfileInfo,
                                                      WindowShowFlags::None);
    // The newest request replaces the one that waited. After a look at a cached player nothing
    // waits any more, and a late answer for the earlier player goes to the cache alone.
    w->waitingRequest = pProfileInfo ? nullptr : request;
    // The static Show overloads hide the base method of the same name, so it is called by its full
    // name.
    w->WindowBase::Show(request);
}

void PlayerProfileWindow::initData(const WindowInfoRef& request) {
    const RecordRef* rec = request ? std::any_cast<RecordRef>(&request->data) : nullptr;
    fill(rec ? *rec : nullptr);
}

void PlayerProfileWindow::fill(const RecordRef& record) {
    if (InfoTab) InfoTab->SetActive(record != nullptr);
    if (loadingLbl) loadingLbl->SetActive(record == nullptr);
    if (record) ProfileWindow::SetProfileInfoData(*record, InfoTab.Get());
}

void PlayerProfileWindow::OnProfileInfo(const ProfileInfoRecord& info) {
    // The window is created if needed, because the cache lives in it and an unasked record is kept
    // too.
    PlayerProfileWindow* w = create();
    if (!w) return;
    auto record = std::make_shared<const ProfileInfoRecord>(info);
    w->profileInfoData[info.guid] = record;
    // The friends' records learn the platform he plays on.
    if (GameFriendRef known = FriendsStorage::GetGameFriend(info.guid);
        known && known->platform != static_cast<int32_t>(info.platform)) {
        known->platform = static_cast<int32_t>(info.platform);
        FriendsPartyPanel::UpdateFriendsPage();
    }
    if (!w->waitingRequest || info.guid != w->askedGuid) return;  // kept for a later look only
    WindowInfoRef request = std::move(w->waitingRequest);
    w->waitingRequest = nullptr;
    AnswerDeadline::End(w->infoWait);
    w->infoWait = 0;
    request->data = RecordRef(record);
    // A request still in the queue needs nothing more than its data, since initData fills the
    // window when it opens. One already on the screen has passed initData and is filled here.
    if (w->IsShown() && w->WndInfoParams() == request) w->fill(record);
}

void PlayerProfileWindow::OnProfileInfoResult(int32_t code, int64_t guid) {
    PlayerProfileWindow* w = Instance.Get();
    if (!w) return;
    if (guid == w->askedGuid) {
        AnswerDeadline::End(w->infoWait);
        w->infoWait = 0;
    }
    // Code 0 ends the wait but leaves the request waiting, because the record itself comes through
    // OnProfileInfo. With an error there will be no record to fill the window, so the request is
    // taken back below: closed if it is shown, removed from the queue if it is not.
    if (code == 0 || guid != w->askedGuid || !w->waitingRequest) return;
    const WindowInfoRef request = std::move(w->waitingRequest);
    w->waitingRequest = nullptr;
    if (w->IsShown() && w->WndInfoParams() == request) w->Close(true);
    else WindowsQueue::RemoveWindow(WindowType::PlayerProfile);
    ConfirmWindow::ShowConfirmWindowKey(ConfirmBtnType::Ok, "ProfileWindow_InfoTitle", "ProfileWindow_Err", nullptr);
}

void PlayerProfileWindow::SetPlatformType(int64_t pGuid, PlatformType pType) {
    PlayerProfileWindow* w = Instance.Get();
    if (SceneManager::gameMode != GameMode::Lobby || !w) return;
    auto it = w->profileInfoData.find(pGuid);
    if (it == w->profileInfoData.end()) return;
    // Cached records are shared and constant, so the change is made on a copy that replaces the
    // entry. A window already showing the old record keeps it until the profile is shown again.
    auto changed = std::make_shared<ProfileInfoRecord>(*it->second);
    changed->platform = pType;
    it->second = changed;
}

void PlayerProfileWindow::ConnectFriends() {
    FriendsPartyPanel::Neighbours& n = FriendsPartyPanel::neighbours();
    n.dropProfile = &RemoveInfo;
    // The friends panel passes the platform as a plain int32, so a lambda converts it. The next
    // hook is a lambda because Show is overloaded.
    n.setProfilePlatform = [](int64_t guid, int32_t platform) { SetPlatformType(guid, static_cast<PlatformType>(platform)); };
    n.showProfile = [](int64_t guid) { Show(guid); };
    n.writePrivateMessage = &WritePersonalMessage;
    // The chat's combat line opens the results window beside the profile.
    CombatResultWindow::ConnectChat();
}

void PlayerProfileWindow::RemoveInfo(int64_t pGuid) {
    // The next Show for this guid asks the server again. A window showing the record keeps it,
    // since its request holds a share.
    if (PlayerProfileWindow* w = Instance.Get()) w->profileInfoData.erase(pGuid);
}

void PlayerProfileWindow::OnShowContextMenu(GameObject*) {
    const RecordRef record = ShownRecord();
    if (!record) return;
    const int64_t G = record->guid;
    // While the record is still loading, for the own profile, or for a guid of 0 or less, a click
    // opens no menu.
    if (G <= 0 || G == MainPlayer::Guid()) return;
    // A click while the menu is open closes it, so the avatar works as a switch.
    if (ContextMenuWindow* menu = ContextMenuWindow::Instance.Get(); menu && menu->IsShown()) {
        menu->OnClose(nullptr);
        return;
    }
    ChatPlayerRef player = ChatWindow::GetChatPlayer(G, record->name);
    if (ChatPlayer::IsNullOrEmpty(player)) return;
    const bool online = player->Online();
    const bool ignored = player->Ignored();
    engine::Ptr<PlayerProfileWindow> self = this;
    ContextMenuWindowInfoRef info = ContextMenuWindow::Show(
        engine::ui::EscapeMarkup(player->PlayerName()), Helper::Localize(online ? "PlayerState_Online" : "PlayerState_Offline"),
        [self](const WindowInfoRef& closed) {
            if (PlayerProfileWindow* w = self.Get()) w->OnContextMenuClickResult(closed);
        },
        1000);
    // The menu object is filled after Show has returned it. The ignore and private message entries
    // are listed in each case and carry their condition as a flag; the party and friend entries
    // are left out for someone who already is in the party or a friend. Each key needs its branch
    // in OnContextMenuClickResult.
    info->menuItemKeys.push_back({ignored ? "ChatMenu_RemoveFromIgnore" : "ChatMenu_AddToIgnore", !IsInParty(G), {}});
    info->menuItemKeys.push_back({"ChatMenu_WritePrivateMsg", online && !ignored, {}});
    if (!IsInParty(G)) info->menuItemKeys.push_back({"FriendMenu_InviteParty", online && !ignored && CanAdd2Party(G), {}});
    if (!IsFriend(G)) info->menuItemKeys.push_back({"FriendMenu_AddFriend", online && !ignored, {}});
    info->parent = GetGameObject();
    info->localPos = glm::vec3(44.f, -25.f, 0.f);
    // The click handler casts the data back to ChatPlayerRef, so it must be stored as exactly that
    // type.
    info->data = player;
}

void PlayerProfileWindow::OnContextMenuClickResult(const WindowInfoRef& pWndInfo) {
    // This comes before the early returns, so the controls are released even when the menu closes
    // without a choice.
    SceneManager::SetLockControls(false);
    auto* info = dynamic_cast<ContextMenuWindowInfo*>(pWndInfo.get());
    if (!info) return;
    const ChatPlayerRef* found = std::any_cast<ChatPlayerRef>(&info->data);
    const ChatPlayerRef player = found ? *found : ChatPlayer::EmptyPlayer();
    const std::string& key = info->result;
    if (key.empty()) return;
    if (ChatPlayer::IsNullOrEmpty(player)) return;
    if (key == "FriendMenu_AddFriend") {
        // The player may have gone offline while the menu was open, so the state is asked again.
        if (player->Online()) FriendsPartyPanel::OnInviteFriend(player);
    } else if (key == "FriendMenu_InviteParty") {
        if (player->Online()) FriendsPartyPanel::OnInviteParty(player);
    } else if (key == "ChatMenu_WritePrivateMsg") {
        // The chat and the ignore question replace the profile, so it closes first. The two
        // invitations leave it open.
        Close(false);
        WritePersonalMessage(player);
    } else if (key == "ChatMenu_RemoveFromIgnore") {
        Close(false);
        confirmIgnore(player, false);
    } else if (key == "ChatMenu_AddToIgnore") {
        Close(false);
        confirmIgnore(player, true);
    } else {
        Log::warning("PlayerProfileWindow.OnContextMenuClickResult - unknown behaviour for wndInfo.result='{0}'", key);
    }
}

void PlayerProfileWindow::confirmIgnore(const ChatPlayerRef& player, bool add) {
    const std::string title = Helper::Localize(add ? "IgnoreList_AddTitle" : "IgnoreList_RemoveTitle");
    // The name is escaped before the colour tags go around it, so brackets in a name show as text
    // and cannot break the colouring.
    const std::string name = "[affa00]" + engine::ui::EscapeMarkup(player->NameIdString()) + "[-]";
    const std::string text = Log::Format(Helper::Localize(add ? "IgnoreList_AddMsg" : "IgnoreList_RemoveMsg"), {name});
    // The answer comes after this method has returned and the profile has been closed, so the
    // callback holds copies of the player and the texts and does not touch the window.
    ConfirmWindow::ShowConfirmWindow(
        ConfirmBtnType::YesNo, title, text,
        [player, add, title, name](const WindowInfoRef& closed) {
            auto* ci = dynamic_cast<ConfirmWindowInfo*>(closed.get());
            if (!ci || ci->resultCode != ConfirmWindowControl::OkBtn) return;
            // The stored ignore list comes with the chat settings window; the chat's own record
            // carries the mark meanwhile. His open invitations are refused.
            player->Ignored(add);
            if (add) Invitations::OnPlayerIgnored(player);
            if (add)
                ConfirmWindow::ShowConfirmWindow(ConfirmBtnType::YesNo, title,
                                                 Log::Format(Helper::Localize("IgnoreList_AddedPlayer"), {name}),
                                                 nullptr, WindowShowFlags::None, 11);
        },
        WindowShowFlags::None, 11);
}
