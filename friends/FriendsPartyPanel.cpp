// The lobby's friends and party panel: FriendsPartyPanel's component half.
#include "friends/FriendsPartyPanel.h"

#include <algorithm>
#include <cmath>

#include "core/ContextMenuWindow.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/render/Image.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Widget.h"
#include "friends/FriendItems.h"
#include "friends/Invitations.h"
#include "friends/PhotoLoader.h"
#include "net/MainPlayer.h"

// Runs the lobby panel that switches between a paged list of friends and the current party. Awake
// looks up the widgets, connects the switch and page buttons and creates the photo loader; Start
// then builds the slots. Later changes mostly raise needUpdateFriendsPage or needUpdateParty, and
// Update turns these flags into one refresh per frame. A refresh binds friend records to slots,
// adds a placeholder record for a guid whose details are not there yet, and requests those details
// from the server. Photos arrive separately, through the loader that Update polls, and go to the
// slot still showing that record.
ENGINE_COMPONENT(FriendsPartyPanel)

namespace {

using engine::GameObject;

// Accepts a null object and passes the null on, so a part missing from the panel ends up as an
// empty field that later code tests, not as a crash during lookup.
template <typename T>
T* ComponentOf(GameObject* go) {
    return go ? go->GetComponent<T>() : nullptr;
}

// The bonus counts the members beyond the first: 3 members at 10 each give "+20", and a party of
// one gives "+0". The guard also covers an empty party, where the formula would yield a negative
// number behind the plus sign.
std::string BonusText(int32_t members, int32_t bonus) {
    if (members <= 0 || bonus <= 0) return "+0";
    return "+" + std::to_string((members - 1) * bonus);
}

}  // namespace

void FriendsPartyPanel::Awake() {
    Instance = this;
    GameObject* self = GetGameObject();
    friendsPartyChk = ComponentOf<engine::ui::Toggle>(Helper::FindChild(self, "FriendsPartyChk"));
    friendsPanel = Helper::FindChild(self, "FriendsPanel");
    partyPanel = Helper::FindChild(self, "PartyPanel");
    friendsPanelBg = Helper::FindChild(friendsPanel.Get(), "FriendsPanelBg");
    friendsLimit = ComponentOf<engine::ui::Widget>(Helper::FindChild(self, "FriendsPanelLimits"));
    friendItemsGrid = ComponentOf<engine::ui::Grid>(Helper::FindChild(friendsPanel.Get(), "FriendItemsGrid"));
    partyItemsGrid = ComponentOf<engine::ui::Grid>(Helper::FindChild(partyPanel.Get(), "PartyItemsGrid"));
    friendPrevBtn = ComponentOf<engine::ui::Button>(Helper::FindChild(friendsPanel.Get(), "FriendPrevBtn"));
    friendNextBtn = ComponentOf<engine::ui::Button>(Helper::FindChild(friendsPanel.Get(), "FriendNextBtn"));
    friendsPageLbl = ComponentOf<engine::ui::Label>(Helper::FindChild(friendsPanel.Get(), "PageLabel"));
    partyBonusExpVal = ComponentOf<engine::ui::Label>(Helper::FindChild(partyPanel.Get(), "partyBonusExpVal"));
    partyBonusSilverVal = ComponentOf<engine::ui::Label>(Helper::FindChild(partyPanel.Get(), "partyBonusSilverVal"));
    if (!friendsPartyChk || !friendsPanel || !partyPanel || !friendsLimit || !friendItemsGrid || !partyItemsGrid)
        Log::error("FriendsPartyPanel - the panel lacks one of its parts");

    // The callbacks capture this pointer instead of a bare this and test it on every call, because
    // the widgets and the loader may call back when the panel is no longer there.
    engine::Ptr<FriendsPartyPanel> me = this;
    if (friendsPartyChk) {
        // The switch is on for friends and off for the party, so a player already in a party
        // starts on the party page.
        friendsPartyChk->Set(!IsInParty());
        friendsPartyChk->Changed.Connect([me](bool) {
            if (FriendsPartyPanel* p = me.Get()) p->OnFriendPartyChkChanged();
        });
    }
    auto connect = [&](engine::ui::Button* b, void (FriendsPartyPanel::*click)()) {
        if (!b) return;
        // Both page buttons start disabled; updateFriendsPage enables them once it knows the page
        // count.
        Helper::SetEnableBtn(b, false, true);
        b->Clicked.Connect([me, click] {
            if (FriendsPartyPanel* p = me.Get()) (p->*click)();
        });
    };
    connect(friendPrevBtn.Get(), &FriendsPartyPanel::OnFriendPrevBtnClick);
    connect(friendNextBtn.Get(), &FriendsPartyPanel::OnFriendNextBtnClick);
    // Hidden only until Start, where OnFriendPartyChkChanged sets both pages from the switch.
    if (partyPanel) partyPanel->SetActive(false);
    engine::http::Settings settings = PhotoLoader::SettingsOverride().value_or(PhotoLoader::DefaultSettings());
    photoLoader = std::make_unique<PhotoLoader>(std::move(settings), [me](const GameFriendRef& record) {
        if (FriendsPartyPanel* p = me.Get()) p->OnDownloadPhoto(record);
    });
}

void FriendsPartyPanel::Start() {
    OnFriendPartyChkChanged();
    resizeFriendsPage();
    if (partyItemsGrid) {
        for (int i = 0; i < maxPartySize; ++i) {
            GameObject* go = Helper::CreateChild(partyItemsGrid->GetGameObject(), "GUI/Lobby/PartyItem", false,
                                                 "PartyItem_" + std::to_string(i));
            // Only slots that really carry a PartyItem are kept, so partyItems can be shorter than
            // maxPartySize. Code that walks it must use its own size as the bound.
            if (auto* item = ComponentOf<PartyItem>(go)) partyItems.emplace_back(item);
        }
        partyItemsGrid->Reposition();
    }
    needUpdateParty = true;
}

void FriendsPartyPanel::OnDestroy() {
    // Cleared only while it still points here, so a panel that registered itself later keeps its
    // place.
    if (Instance.Get() == this) Instance = nullptr;
    photoLoader.reset();
}

void FriendsPartyPanel::Update() {
    // The limits follow the screen's width: a change resizes the page.
    if (friendsLimit && static_cast<float>(friendsLimit->Width()) != lastLimitWidth) {
        lastLimitWidth = static_cast<float>(friendsLimit->Width());
        needUpdateFriendsPage = true;
    }
    // Runs after the width check, so a new width is applied in the same frame. updateFriendsPage
    // clears the flag itself.
    if (needUpdateFriendsPage) updateFriendsPage();
    if (needUpdateParty) UpdateParty();
    // The player's own invitations run out while the lobby is shown.
    Invitations::Tick();
    if (photoLoader) photoLoader->Poll();
}

// ---- the pages ----

void FriendsPartyPanel::SwitchFriendPartyPanel(bool pFriendsMode) {
    // The explicit call below brings the pages in line even if Set raises no Changed event. A
    // second run does no harm, since the handler only reapplies the switch's current value.
    if (friendsPartyChk) friendsPartyChk->Set(pFriendsMode);
    OnFriendPartyChkChanged();
}

void FriendsPartyPanel::OnFriendPartyChkChanged() {
    if (ContextMenuWindow* menu = ContextMenuWindow::Instance.Get(); menu && menu->IsShown()) menu->Close(true);
    // Without a switch the panel falls back to the friends page.
    const bool friendsMode = !friendsPartyChk || friendsPartyChk->Value();
    if (friendsPanel) friendsPanel->SetActive(friendsMode);
    if (partyPanel) partyPanel->SetActive(!friendsMode);
    // The switch names the page it leads to.
    if (friendsPartyChk) {
        if (GameObject* to = Helper::FindChild(friendsPartyChk->GetGameObject(), "ToPartyLbl")) to->SetActive(friendsMode);
        if (GameObject* to = Helper::FindChild(friendsPartyChk->GetGameObject(), "ToFriendsLbl")) to->SetActive(!friendsMode);
    }
}

void FriendsPartyPanel::OnFriendPrevBtnClick() {
    if (SceneManager::LockControls()) return;
    curPage = std::max(1, curPage - 1);
    updateFriendsPage();
}

void FriendsPartyPanel::OnFriendNextBtnClick() {
    if (SceneManager::LockControls()) return;
    // pagesCount comes from the last refresh; updateFriendsPage recounts and clamps again, in case
    // the list has shrunk since.
    curPage = std::min(pagesCount, curPage + 1);
    updateFriendsPage();
}

// Matches the number of friend slots to the width and the friend count. It returns early when the
// number is already right, so updateFriendsPage can call it on every refresh without losing the
// current page.
void FriendsPartyPanel::resizeFriendsPage() {
    if (!friendItemsGrid || !friendsLimit) return;
    const float cell = friendItemsGrid->CellWidth();
    // A narrow panel, or a grid without a cell width, still keeps one slot: a page of none would
    // divide the friends by nothing.
    int32_t fits = cell > 0.f ? static_cast<int32_t>((static_cast<float>(friendsLimit->Width()) - friendsPanelBordersWidth) / cell)
                              : 1;
    fits = std::max(1, fits);
    // At least minFriendsInPage slots are wanted, more if there are more friends, but never more
    // than fit. With a minimum of 4 and room for 6, 2 friends give 4 slots, 5 give 5 and 20 give
    // 6.
    const int32_t wanted = std::min(std::max(minFriendsInPage, FriendsCount()), fits);
    const int32_t have = static_cast<int32_t>(friendPageItems.size());
    if (wanted == have) return;
    // Slots leave and join only at the end, so the index in a slot's name stays equal to its
    // position.
    while (static_cast<int32_t>(friendPageItems.size()) > wanted) {
        if (FriendItem* item = friendPageItems.back().Get()) {
            GameObject* go = item->GetGameObject();
            go->SetActive(false);
            go->GetWorld().Destroy(go);
        }
        friendPageItems.pop_back();
    }
    while (static_cast<int32_t>(friendPageItems.size()) < wanted) {
        GameObject* go = Helper::CreateChild(friendItemsGrid->GetGameObject(), "GUI/Lobby/FriendItem", false,
                                             "FriendItem_" + std::to_string(friendPageItems.size()));
        FriendItem* item = ComponentOf<FriendItem>(go);
        // Stops on a failed creation; otherwise the size would never reach wanted and the loop
        // would not end.
        if (!item) break;
        friendPageItems.emplace_back(item);
    }
    // The background spans the slots plus the same border width that was subtracted when counting
    // them: 6 slots of 100 with borders of 40 make 640.
    if (auto* bg = ComponentOf<engine::ui::Widget>(friendsPanelBg.Get()))
        bg->SetWidth(static_cast<int>(cell * static_cast<float>(friendPageItems.size())) +
                     static_cast<int>(friendsPanelBordersWidth));
    friendItemsGrid->Reposition();
    // With another page size the old page number would point at different friends, so paging
    // restarts.
    curPage = 1;
    needUpdateFriendsPage = true;
}

void FriendsPartyPanel::updateFriendsPage() {
    resizeFriendsPage();
    // Must follow the resize, which raises this flag itself; cleared earlier, it would cause a
    // second refresh on the next frame.
    needUpdateFriendsPage = false;
    const int32_t n = FriendsCount();
    const int32_t s = static_cast<int32_t>(friendPageItems.size());
    // No slots exist if the grid or the limits widget is missing or creation failed, and the page
    // count below divides by s.
    if (s == 0) return;
    // Rounds up, so 13 friends on pages of 5 give (13 + 4) / 5 = 3 pages. An empty list still
    // counts as one page, which keeps curPage at 1 or above.
    pagesCount = std::max(1, (n + s - 1) / s);
    curPage = std::min(curPage, pagesCount);
    std::vector<int64_t> ask;
    for (int32_t i = 0; i < s; ++i) {
        FriendItem* item = friendPageItems[static_cast<size_t>(i)].Get();
        if (!item) continue;
        // Index of the friend in the whole list: slot 3 of page 2, with 5 slots per page, shows
        // friend 8, counting from zero.
        const int32_t k = (curPage - 1) * s + i;
        if (k < n) {
            const int64_t guid = (*friendsList)[static_cast<size_t>(k)];
            GameFriendRef record = FriendsStorage::GetGameFriend(guid);
            if (!record || !record->Inited()) {
                ask.push_back(guid);
                // The slot is bound to the added record at once, while the guid is queued for the
                // request below.
                record = FriendsStorage::AddGameFriend(guid);
            }
            item->Init(record, getPhoto(record));
        } else {
            item->Init(nullptr, nullptr);
        }
    }
    // A page can be refreshed many times before an answer comes, so the guids are filtered first
    // and nothing is sent when none remain.
    ask = notAskedYet(ask);
    if (!ask.empty()) SendFriendsOperation(FriendsOperationCode::GetFriendsInfo, Value::Int64Array(ask), true);
    Helper::SetEnableBtn(friendPrevBtn.Get(), curPage > 1, true);
    Helper::SetEnableBtn(friendNextBtn.Get(), curPage < pagesCount, true);
    if (friendsPageLbl) friendsPageLbl->SetText(std::to_string(curPage) + "/" + std::to_string(pagesCount));
}

void FriendsPartyPanel::UpdateParty() {
    needUpdateParty = false;
    if (!MainPlayer::Instance) return;
    const int32_t n = PartyCount();
    // Missing details are requested by two different operations, one for friends and one for other
    // party members, so the guids are collected apart.
    std::vector<int64_t> friendsToAsk, playersToAsk;
    for (size_t i = 0; i < partyItems.size(); ++i) {
        PartyItem* item = partyItems[i].Get();
        if (!item) continue;
        if (static_cast<int32_t>(i) < n) {
            const PartyMemberInfo& member = partyList[i];
            GameFriendRef record = FriendsStorage::GetGameFriend(member.guid);
            if (!record || !record->Inited()) {
                (IsFriend(member.guid) ? friendsToAsk : playersToAsk).push_back(member.guid);
                record = FriendsStorage::AddGameFriend(member.guid);
            }
            item->Init(record, getPhoto(record), member.guid == partyLeaderGuid, member.tankId, member.tankLevel);
        } else {
            // Slots past the last member are emptied, which removes those who have left.
            item->Init(nullptr, nullptr, false, 0, 0);
        }
    }
    if (partyBonusExpVal) partyBonusExpVal->SetText(BonusText(n, partyExpBonus));
    if (partyBonusSilverVal) partyBonusSilverVal->SetText(BonusText(n, partySilverBonus));
    friendsToAsk = notAskedYet(friendsToAsk);
    playersToAsk = notAskedYet(playersToAsk);
    if (!friendsToAsk.empty())
        SendFriendsOperation(FriendsOperationCode::GetFriendsInfo, Value::Int64Array(friendsToAsk), true);
    if (!playersToAsk.empty())
        SendPartyOperation(PartyOperationCode::GetPlayersInfo, 0, Value::Int64Array(playersToAsk), true);
    // Called last, when the slots already show the new party.
    if (neighbours().partyChanged) neighbours().partyChanged();
}

// ---- slots and pictures ----

PartyItem* FriendsPartyPanel::GetPartyFriendItem(int64_t pGuid) {
    const size_t n = std::min(partyItems.size(), partyList.size());
    for (size_t i = 0; i < n; ++i) {
        PartyItem* item = partyItems[i].Get();
        // Compares with the record the slot is showing, not with partyList, as the two can differ
        // until UpdateParty has run. Empty slots have no record, hence the null test.
        if (item && item->Record() && item->Record()->guid == pGuid) return item;
    }
    return nullptr;
}

void FriendsPartyPanel::UpdatePartyMemberReadyState(int64_t pGuid) {
    if (PartyItem* item = GetPartyFriendItem(pGuid)) item->UpdateInfo();
}

void FriendsPartyPanel::UpdatePartyMembersInfo() {
    const size_t n = std::min(partyItems.size(), partyList.size());
    for (size_t i = 0; i < n; ++i)
        if (PartyItem* item = partyItems[i].Get()) item->UpdateInfo();
}

void FriendsPartyPanel::RefreshPlayerItems(int64_t pGuid) {
    // A player can be both a friend and a party member, so both lists are searched; each break
    // ends only its own loop.
    for (const auto& slot : friendPageItems) {
        FriendItem* item = slot.Get();
        if (item && item->Record() && item->Record()->guid == pGuid) {
            item->UpdateInfo();
            break;
        }
    }
    for (const auto& slot : partyItems) {
        PartyItem* item = slot.Get();
        if (item && item->Record() && item->Record()->guid == pGuid) {
            item->UpdateInfo();
            break;
        }
    }
}

std::shared_ptr<engine::render::Image> FriendsPartyPanel::getPhoto(const GameFriendRef& pRecord) {
    return photoLoader ? photoLoader->Get(pRecord) : nullptr;
}

void FriendsPartyPanel::OnDownloadPhoto(const GameFriendRef& pRecord) {
    // The callback delivers only the record, so the picture is taken from the loader's cache.
    auto image = photoLoader ? photoLoader->Cached(pRecord->guid) : nullptr;
    if (!image) return;
    for (const auto& slot : friendPageItems) {
        FriendItem* item = slot.Get();
        // Slots may have been bound to other players during the download, so the picture goes only
        // to a slot that still holds this record. If none does, nothing is shown now, and getPhoto
        // asks the loader again at the next binding.
        if (item && item->Record() == pRecord) {
            item->SetPhoto(image);
            return;
        }
    }
    for (const auto& slot : partyItems) {
        PartyItem* item = slot.Get();
        if (item && item->Record() == pRecord) {
            item->SetPhoto(image);
            return;
        }
    }
}
