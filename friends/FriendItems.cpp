/*
 * Draws the slots of the friends and party pages and runs the menu that opens on a click. Awake
 * finds the child widgets by name, Init binds a record through baseInit, and UpdateInfo redraws
 * the lamp and platform icon from that record. A click builds the menu text and entries through
 * virtual methods, and the chosen key comes back through OnItemClickResult to
 * processContextMenuResult, where a derived slot handles its own keys first and passes the rest to
 * the base. The actions go out through FriendsPartyPanel as server requests or hooks; the record
 * itself is not changed here.
 */
#include "friends/FriendItems.h"

#include "chat/ChatWindow.h"
#include "core/ConfirmWindow.h"
#include "core/Constants.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/render/Image.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Markup.h"
#include "engine/ui/Sprite.h"
#include "friends/FriendsPartyPanel.h"
#include "net/MainPlayer.h"

ENGINE_COMPONENT(FriendItem)
ENGINE_COMPONENT(PartyItem)

namespace {

using Value = engine::peer::Value;
using State = PrepareForBattleState;

// Scales byte channels from 0..255 to the 0..1 floats that SetColor is given: a channel of 51
// becomes 51 / 255 = 0.2.
glm::vec4 Colour(const glm::u8vec4& c) { return glm::vec4(c) / 255.f; }
const glm::vec4 kWhite{1.f, 1.f, 1.f, 1.f};

template <typename T>
T* ComponentOf(engine::GameObject* go) {
    // Accepts a null object, so a lookup that found no child yields a null widget instead of a
    // crash; the methods below test their widgets before use.
    return go ? go->GetComponent<T>() : nullptr;
}

// The name a slot shows: the first characters of a long one, cut on a character boundary.
std::string ShortName(const std::string& name, size_t chars) {
    size_t i = 0, n = 0;
    while (i < name.size() && n < chars) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // The lead byte of a UTF-8 character tells its length, so i moves by whole characters:
        // 0x41 moves it 1 byte, 0xD0 moves it 2, 0xE2 moves it 3 and 0xF0 moves it 4.
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++n;
    }
    // A name that ends in the middle of a character can push i past its end; the minimum keeps the
    // cut within the string.
    return name.substr(0, std::min(i, name.size()));
}

// Dereferences the record, so callers must have checked it for null first.
ChatPlayerRef ChatPlayerOf(const GameFriendRef& r) { return ChatWindow::GetChatPlayer(r->guid, r->playerName); }

bool Preparing() { return PrepareForBattleInfo::current.IsBattlePrepare(); }

}  // namespace

// ---- the base ----

engine::GameObject* FriendPartyBaseItem::find(std::string_view name) const {
    // Without a 'FriendInfo' child the search covers the whole slot, so a differently built prefab
    // still gets its widgets.
    engine::GameObject* under = friendInfoGO ? friendInfoGO.Get() : GetGameObject();
    return Helper::FindChild(under, name);
}

void FriendPartyBaseItem::Awake() {
    // Has to come first: find() searches under friendInfoGO, and the lookups through it below
    // would otherwise start from the slot itself.
    friendInfoGO = Helper::FindChild(GetGameObject(), "FriendInfo");
    // The avatar and the empty mark are looked up from the slot's root, not under 'FriendInfo',
    // because both can show while baseInit has that part switched off.
    avaIcon = ComponentOf<engine::ui::Sprite>(Helper::FindChild(GetGameObject(), "avaIcon"));
    emptyItem = Helper::FindChild(GetGameObject(), "emptyItem");
    nameLbl = ComponentOf<engine::ui::Label>(find("nameLbl"));
    photo = ComponentOf<engine::ui::Texture>(find("photo"));
    statusIcon = ComponentOf<engine::ui::Sprite>(find("statusIcon"));
    socNetworkIcon = ComponentOf<engine::ui::Sprite>(find("socNetworkIcon"));
    if (!friendInfoGO) Log::error("FriendPartyBaseItem - the item '{0}' lacks 'FriendInfo'", GetGameObject()->Name());
    if (auto* button = ComponentOf<engine::ui::Button>(friendInfoGO.Get())) {
        // The handler holds a Ptr and tests it at click time instead of capturing a bare this, so
        // a click that arrives after the slot is gone does nothing.
        engine::Ptr<FriendPartyBaseItem> self = this;
        button->Clicked.Connect([self] {
            if (FriendPartyBaseItem* item = self.Get()) item->OnItemClick();
        });
    }
}

void FriendPartyBaseItem::baseInit(const GameFriendRef& pRecord, std::shared_ptr<engine::render::Image> pPhoto) {
    // Set before SetPhoto, because UpdateAva at the end of that call picks the avatar and its tint
    // from friendInfo.
    friendInfo = pRecord;
    if (friendInfoGO) friendInfoGO->SetActive(pRecord != nullptr);
    if (emptyItem) emptyItem->SetActive(pRecord == nullptr);
    SetPhoto(std::move(pPhoto));
    // An empty slot keeps the previous name in its label; that does not show, as the label's
    // parent part has just been switched off.
    if (!pRecord) return;
    // Shortened first and escaped after, so the cut cannot split an escape sequence and the
    // characters added by escaping do not count towards NameLength.
    if (nameLbl) nameLbl->SetText(engine::ui::EscapeMarkup(ShortName(pRecord->playerName, NameLength)));
}

void FriendPartyBaseItem::SetPhoto(std::shared_ptr<engine::render::Image> pPhoto) {
    if (photo) {
        // The null test has to precede the move on the next line, which leaves pPhoto empty.
        photo->GetGameObject()->SetActive(pPhoto != nullptr);
        photo->SetImage(std::move(pPhoto));
    }
    UpdateAva();
}

void FriendPartyBaseItem::UpdateAva() {
    if (!avaIcon) return;
    // Picture and avatar exclude each other: the avatar gives way only when the picture widget
    // exists, is switched on and holds an image. ActiveSelf reads the widget's own flag, whatever
    // the state of its parents.
    const bool photoShown = photo && photo->GetGameObject()->ActiveSelf() && photo->GetImage();
    avaIcon->GetGameObject()->SetActive(!photoShown);
    if (photoShown) return;
    // An empty slot draws avatar 0 in the transparent tint, while a bound record draws its own
    // avatar at full white, for example "avatar_7" for avaId 7.
    avaIcon->SetColor(friendInfo ? kWhite : Colour(Constants::transparentWhiteColor));
    avaIcon->SetSpriteName("avatar_" + std::to_string(friendInfo ? friendInfo->avaId : 0));
}

std::string FriendPartyBaseItem::socialNetworkIconName(AccountSource pSource) {
    switch (pSource) {
        case AccountSource::Email: return "winPC";
        case AccountSource::VKontakte: return "vkontakte";
        case AccountSource::Facebook: return "facebook";
        case AccountSource::Kongregate: return "kong";
        case AccountSource::Steam: return "steam";
        case AccountSource::Google: return "googleplay";
        case AccountSource::Apple: return "apple";
        case AccountSource::Microsoft: return "microsoft";
        default:
            Log::warning("FriendPartyBaseItem.socialNetworkIconName - unknown behaviour for accSource={0}",
                         Helper::AccountSourceName(pSource));
            return {};
    }
}

void FriendPartyBaseItem::UpdateSocNetworkIcon() {
    if (!socNetworkIcon) return;
    engine::GameObject* icon = socNetworkIcon->GetGameObject();
    icon->SetActive(friendInfo != nullptr);
    if (!friendInfo) return;
    // The platform the player is on decides the icon first. When it maps to no account source
    // (Max), the source of the displayed social friend is used, and without one the icon is
    // hidden.
    AccountSource source = Helper::PlatformType2AccountSource(static_cast<PlatformType>(friendInfo->platform));
    if (source == AccountSource::Max) {
        const SocialFriendRef& social = friendInfo->DisplayedSocialFriend();
        icon->SetActive(social != nullptr);
        if (!social) return;
        source = social->accountSource;
    }
    socNetworkIcon->SetSpriteName(socialNetworkIconName(source));
}

// The colour is applied only when the lamp is switched on; a hidden lamp keeps its old colour, so
// LampColor means something only together with LampShown.
void FriendPartyBaseItem::setStatusIconState(bool pState, const glm::vec4& pColor) {
    if (!statusIcon) return;
    statusIcon->GetGameObject()->SetActive(pState);
    if (pState) statusIcon->SetColor(pColor);
}

bool FriendPartyBaseItem::LampShown() const { return statusIcon && statusIcon->GetGameObject()->ActiveSelf(); }
glm::vec4 FriendPartyBaseItem::LampColor() const { return statusIcon ? statusIcon->Color() : glm::vec4(0.f); }

// The white lamp is the offline look; the derived slots call this version for a player who is not
// online, and PartyItem also for one in combat.
void FriendPartyBaseItem::UpdateInfo() { setStatusIconState(true, kWhite); }

// Dereferences friendInfo without a test, as do the overrides; OnItemClick returns before this
// point when the slot is empty.
std::string FriendPartyBaseItem::contextMenuTopString(bool) const {
    return Log::Format("id: {0}\n{1}", {std::to_string(friendInfo->guid), Helper::Localize("PlayerState_Offline")});
}

// Adds nothing: OnItemClick itself appends the profile entry after this call, so that entry stays
// last in every slot's menu.
void FriendPartyBaseItem::initContextMenu(ContextMenuWindowInfo&, bool, bool) {}

void FriendPartyBaseItem::OnItemClick() {
    if (!friendInfo) return;
    if (ContextMenuWindow* menu = ContextMenuWindow::Instance.Get(); menu && menu->IsShown()) {
        const std::any* data = menu->Data();
        // The pointer form of any_cast gives null when the window carries data of another type, so
        // a menu opened by something else is not taken for this slot's.
        const GameFriendRef* shown = data ? std::any_cast<GameFriendRef>(data) : nullptr;
        // A second click on the same player closes his menu instead of opening it again; a click
        // on another slot goes on to open a new one.
        if (shown && *shown == friendInfo) {
            menu->OnClose(nullptr);
            return;
        }
    }
    const bool online = friendInfo->CheckPlayerState(PlayerState::Online);
    const bool inIgnore = ChatPlayerOf(friendInfo)->Ignored();
    engine::Ptr<FriendPartyBaseItem> self = this;
    ContextMenuWindowInfoRef info = ContextMenuWindow::Show(
        engine::ui::EscapeMarkup(friendInfo->playerName), contextMenuTopString(online),
        [self](const WindowInfoRef& closed) {
            if (FriendPartyBaseItem* item = self.Get()) item->OnItemClickResult(closed);
        },
        1000);
    initContextMenu(*info, online, inIgnore);
    // The profile can be opened only for an online player. Added before localPos is worked out,
    // since the height counts this entry too: five entries give 120 + 60 * 5 = 420.
    info->menuItemKeys.push_back({"Menu_Profile", online, {}});
    info->parent = GetGameObject();
    // The panel lies along the bottom of the screen: the menu rises above the slot, by its items.
    info->localPos = glm::vec3(0.f, 120.f + 60.f * static_cast<float>(info->menuItemKeys.size()), 0.f);
    // Stores the record the menu belongs to, which the next click compares with its own to tell
    // whether to close the menu.
    info->data = friendInfo;
}

void FriendPartyBaseItem::OnItemClickResult(const WindowInfoRef& pInfo) {
    // Frees the controls before the result is looked at, so they are released also when the menu
    // closes without a choice.
    SceneManager::SetLockControls(false);
    auto* info = dynamic_cast<ContextMenuWindowInfo*>(pInfo.get());
    // A window info of another type gives an empty result, which ends in the base handler without
    // any action.
    processContextMenuResult(info ? info->result : std::string());
}

void FriendPartyBaseItem::processContextMenuResult(const std::string& pResult) {
    if (pResult.empty() || !friendInfo) return;
    if (pResult == "ChatMenu_WritePrivateMsg") {
        // The hooks may be unset; the choice then has no effect, and no warning is logged for it.
        if (FriendsPartyPanel::neighbours().writePrivateMessage)
            FriendsPartyPanel::neighbours().writePrivateMessage(ChatPlayerOf(friendInfo));
    } else if (pResult == "Menu_Profile") {
        if (FriendsPartyPanel::neighbours().showProfile) FriendsPartyPanel::neighbours().showProfile(friendInfo->guid);
    } else {
        Log::warning("FriendPartyBaseItem.OnFriendClickResult - unknown behaviour for wndInfo.result='{0}'", pResult);
    }
}

// ---- a friend ----

void FriendItem::Awake() {
    FriendPartyBaseItem::Awake();
    favoriteIcon = find("favoriteIcon");
}

void FriendItem::Init(const GameFriendRef& pRecord, std::shared_ptr<engine::render::Image> pPhoto) {
    baseInit(pRecord, std::move(pPhoto));
    // Without a record baseInit has already hidden the player part, so the favourite mark and the
    // lamp need no update.
    if (pRecord) {
        if (favoriteIcon) favoriteIcon->SetActive(pRecord->isFavorite);
        UpdateInfo();
    }
}

void FriendItem::UpdateInfo() {
    if (!friendInfo) return;
    UpdateSocNetworkIcon();
    if (!friendInfo->CheckPlayerState(PlayerState::Online)) {
        FriendPartyBaseItem::UpdateInfo();
        return;
    }
    // The green lamp means the friend is free to be invited: an online friend who is in a party or
    // in combat shows no lamp at all, and an offline one shows the white lamp.
    const bool busy = friendInfo->CheckPlayerState(PlayerState::InParty) || friendInfo->CheckPlayerState(PlayerState::InCombat);
    setStatusIconState(!busy, Colour(Constants::greenLampColor));
}

// Offline gives the id and the time of absence; online gives the id and "Online", followed by the
// party and combat states when they hold, each after a comma.
std::string FriendItem::contextMenuTopString(bool pOnline) const {
    std::string text = Log::Format("id: {0}\n", {std::to_string(friendInfo->guid)});
    if (!pOnline) return text + friendInfo->OfflineTimeString();
    text += Helper::Localize("PlayerState_Online");
    if (friendInfo->CheckPlayerState(PlayerState::InParty)) text += ", " + Helper::Localize("PlayerState_InParty");
    if (friendInfo->CheckPlayerState(PlayerState::InCombat)) text += ", " + Helper::Localize("PlayerState_InCombat");
    return text;
}

void FriendItem::initContextMenu(ContextMenuWindowInfo& pInfo, bool pOnline, bool pInIgnore) {
    // Entries that need the other side to answer are enabled only when he is online and not on the
    // ignore list; the disabled ones are still listed.
    const bool w = pOnline && !pInIgnore;
    const bool photoShown = photo && photo->GetGameObject()->ActiveSelf();
    const bool busy = friendInfo->CheckPlayerState(PlayerState::InParty) || friendInfo->CheckPlayerState(PlayerState::InCombat);
    pInfo.menuItemKeys.push_back({"ChatMenu_WritePrivateMsg", w, {}});
    pInfo.menuItemKeys.push_back(
        {friendInfo->isFavorite ? "FriendMenu_RemoveFromFavorites" : "FriendMenu_AddToFavorites", true, {}});
    // A friend matched on a social platform (the one whose picture shows) is a friend there too.
    pInfo.menuItemKeys.push_back({"FriendMenu_RemoveFriend", !photoShown, {}});
    // Passing false makes CanAdd2Party refuse a friend who already has an invitation pending, so
    // the entry is disabled until that one is answered or dropped.
    pInfo.menuItemKeys.push_back(
        {"FriendMenu_InviteParty", w && FriendsPartyPanel::CanAdd2Party(friendInfo->guid, false) && !busy, {}});
}

void FriendItem::processContextMenuResult(const std::string& pResult) {
    if (!friendInfo) return;
    const int64_t id = friendInfo->guid;
    // One branch serves both keys: the key itself says which state to ask for, true for adding and
    // false for removing. The record changes only when the server's answer reaches
    // OnFriendsOperationResult.
    if (pResult == "FriendMenu_AddToFavorites" || pResult == "FriendMenu_RemoveFromFavorites") {
        FriendsPartyPanel::SendFriendsOperation(
            FriendsOperationCode::SetFavorite,
            Value::MakeRow({Value::Int64(id), Value::Bool(pResult == "FriendMenu_AddToFavorites")}), true);
    } else if (pResult == "FriendMenu_RemoveFriend") {
        const std::string name = engine::ui::EscapeMarkup(friendInfo->playerName);
        ConfirmWindow::ShowConfirmWindow(
            ConfirmBtnType::YesNo, Helper::Localize("FriendMenu_RemoveFriend"),
            Log::Format(Helper::Localize("RemoveFriend_Ask"), {name}),
            [id](const WindowInfoRef& closed) {
                // The handler works with the id taken when the question was asked, not with the
                // slot, which may show another friend by then. A close by other means than the OK
                // button sends nothing.
                auto* ci = dynamic_cast<ConfirmWindowInfo*>(closed.get());
                if (!ci || ci->resultCode != ConfirmWindowControl::OkBtn) return;
                FriendsPartyPanel::SendFriendsOperation(FriendsOperationCode::RemoveFriend, Value::Int64(id), true);
            },
            WindowShowFlags::None, 11);
    } else if (pResult == "FriendMenu_InviteParty") {
        FriendsPartyPanel::OnInviteParty(ChatPlayerOf(friendInfo));
    } else {
        // Keys shared with the party slot, and the empty result, are left to the base.
        FriendPartyBaseItem::processContextMenuResult(pResult);
    }
}

// ---- a party member ----

void PartyItem::Awake() {
    FriendPartyBaseItem::Awake();
    levelLbl = ComponentOf<engine::ui::Label>(find("levelLbl"));
    tankName = ComponentOf<engine::ui::Label>(find("tankName"));
    lavrIconGO = find("lavrIcon");
    // The leader mark starts hidden, so a slot shows none until Init says that its player leads
    // the party.
    if (lavrIconGO) lavrIconGO->SetActive(false);
}

void PartyItem::Init(const GameFriendRef& pRecord, std::shared_ptr<engine::render::Image> pPhoto, bool pLeader,
                     int32_t pTankId, int32_t pTankLevel) {
    baseInit(pRecord, std::move(pPhoto));
    if (lavrIconGO) lavrIconGO->SetActive(pLeader);
    const auto& names = FriendsPartyPanel::neighbours().tankShortName;
    // Tank id 0 stands for no tank and clears both labels. Without the name hook the name stays
    // blank, but the level still shows, so tank 12 of level 5 reads as "|5" in TankText.
    if (tankName) tankName->SetText(pTankId != 0 && names ? engine::ui::EscapeMarkup(names(pTankId)) : std::string());
    if (levelLbl) levelLbl->SetText(pTankId != 0 ? std::to_string(pTankLevel) : std::string());
    if (pRecord) UpdateInfo();
}

bool PartyItem::Leader() const { return lavrIconGO && lavrIconGO->ActiveSelf(); }

std::string PartyItem::TankText() const {
    return (tankName ? tankName->Text() : std::string()) + "|" + (levelLbl ? levelLbl->Text() : std::string());
}

void PartyItem::UpdateInfo() {
    if (!friendInfo) return;
    UpdateSocNetworkIcon();
    // A member in combat gets the same white lamp as an offline one, and the readiness test below
    // is not reached for him.
    if (!friendInfo->CheckPlayerState(PlayerState::Online) || friendInfo->CheckPlayerState(PlayerState::InCombat)) {
        FriendPartyBaseItem::UpdateInfo();
        return;
    }
    // Green means ready for battle here, unlike on the friends page. Outside a preparation, or
    // before the member is ready, the lamp is off.
    setStatusIconState(Preparing() && PrepareForBattleInfo::current.IsReady(friendInfo->guid),
                       Colour(Constants::greenLampColor));
}

// While a battle is being prepared, an online member's text tells his readiness instead of his
// state: green with tank and level when ready, red when not ready or not listed among the members.
std::string PartyItem::contextMenuTopString(bool pOnline) const {
    const std::string head = Log::Format("id: {0}\n", {std::to_string(friendInfo->guid)});
    if (!pOnline) return head + Helper::Localize("PlayerState_Offline");
    if (!Preparing()) {
        std::string text = head + Helper::Localize("PlayerState_Online");
        if (friendInfo->CheckPlayerState(PlayerState::InCombat)) text += ", " + Helper::Localize("PlayerState_InCombat");
        return text;
    }
    const auto& members = PrepareForBattleInfo::current.membersInfo;
    auto it = members.find(friendInfo->guid);
    if (it != members.end() && it->second.readyState) {
        const auto& names = FriendsPartyPanel::neighbours().tankName;
        // The name is escaped because the text around it carries colour markup; a bracket in a
        // tank's name would otherwise be read as a tag.
        const std::string tank = names ? engine::ui::EscapeMarkup(names(it->second.tankId)) : std::string();
        return head + Log::Format("{0}\n[00ff00]{1} {2} {3}[-]", {Helper::Localize("PlayerPartyState_Ready"), tank,
                                                                  std::to_string(it->second.tankLevel), Helper::Localize("Lvl")});
    }
    return head + Log::Format("[ff0000]{0}[-]", {Helper::Localize("PlayerPartyState_NotReady")});
}

void PartyItem::initContextMenu(ContextMenuWindowInfo& pInfo, bool pOnline, bool pInIgnore) {
    // On his own slot the player can only leave; the profile entry still follows from OnItemClick.
    if (friendInfo->guid == MainPlayer::Guid()) {
        pInfo.menuItemKeys.push_back({"FriendMenu_LeaveParty", true, {}});
        return;
    }
    const bool w = pOnline && !pInIgnore;
    pInfo.menuItemKeys.push_back({"ChatMenu_WritePrivateMsg", w, {}});
    if (!FriendsPartyPanel::IsFriend(friendInfo->guid)) pInfo.menuItemKeys.push_back({"FriendMenu_AddFriend", w, {}});
    if (FriendsPartyPanel::IsPartyLeader()) {
        pInfo.menuItemKeys.push_back({"FriendMenu_RemoveFromParty", true, {}});
        // Leadership can be handed over only while no battle is being prepared, and only to an
        // online member; removing a member has no such limits.
        pInfo.menuItemKeys.push_back(
            {"FriendMenu_SetLeader", pOnline && PrepareForBattleInfo::current.prepareBattleState == State::None, {}});
    }
}

void PartyItem::processContextMenuResult(const std::string& pResult) {
    if (!friendInfo) return;
    const int64_t id = friendInfo->guid;
    // Leaving and removing are the same operation; the guid tells them apart, being the player's
    // own for leaving and the member's for a removal by the leader.
    if (pResult == "FriendMenu_LeaveParty" || pResult == "FriendMenu_RemoveFromParty") {
        FriendsPartyPanel::SendPartyOperation(PartyOperationCode::LeaveParty, id, Value::Null(), true);
    } else if (pResult == "FriendMenu_SetLeader") {
        FriendsPartyPanel::SendPartyOperation(PartyOperationCode::SetPartyLeader, id, Value::Null(), true);
    } else if (pResult == "FriendMenu_AddFriend") {
        FriendsPartyPanel::OnInviteFriend(ChatPlayerOf(friendInfo));
    } else {
        FriendPartyBaseItem::processContextMenuResult(pResult);
    }
}
