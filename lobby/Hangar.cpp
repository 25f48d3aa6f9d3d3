// The hangar strip of the lobby: the sorted rebuild of the tank cards, the selection and the
// scrolling camera (the selected tank's model holder is LobbyTankModel.cpp).
#include <algorithm>

#include "core/GlobalSettings.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "friends/FriendsPartyPanel.h"
#include "lobby/HangarCamera.h"
#include "lobby/HangarItem.h"
#include "lobby/Lobby.h"
#include "lobby/PlayerInfoPanel.h"
#include "lobby/TankInfoWindow.h"

using engine::GameObject;

HangarItem* Lobby::SelectedTank() const { return selectedTank.Get(); }

float Lobby::HangarCameraHeight() const {
    HangarCamera* cam = hangarCamera.Get();
    return cam ? cam->Height() : cameraTopLimit;
}

// Destroys the cards and drops the selection directly rather than through
// SelectHangarItem(nullptr), which would also remove the saved SelectedTankId. The next rebuild
// can therefore select the same tank again.
void Lobby::destroyCards() {
    for (auto& [id, card] : hangarTanksItems)
        if (HangarItem* item = card.Get()) engine::Destroy(item->GetGameObject());
    hangarTanksItems.clear();
    selectedTank = nullptr;
}

// Rebuilds the strip from hangarTanksInfo. The cards are detached from the grid first and then
// attached again in sorted order, because the child order decides the layout and
// setCameraToSelectedTank takes a card's index from it. Cards already made for a template id are
// reused, so their Init does not run a second time.
void Lobby::updateHangar() {
    needUpdateHangar = false;
    GameObject* grid = hangarItemsGridGO.Get();
    engine::Transform& gridT = grid->GetTransform();
    while (gridT.ChildCount() > 0) gridT.GetChild(gridT.ChildCount() - 1)->SetParent(nullptr);
    std::stable_sort(hangarTanksInfo->begin(), hangarTanksInfo->end(), ObjectInfo::TankOrder{});
    // Without any card the function returns early below, and these three buttons then stay
    // disabled.
    Helper::SetEnableBtn(playBtn.Get(), false);
    Helper::SetEnableBtn(hangarPrevBtn.Get(), false);
    Helper::SetEnableBtn(hangarNextBtn.Get(), false);
    size_t cards = 0;
    for (const ObjectInfoRef& info : *hangarTanksInfo) {
        // A record with a negative model id gets no card and does not count towards the scroll
        // range.
        if (info->GetIntProperty(ObjectProperty::ModelId) < 0) continue;
        const int32_t id = info->TemplateId();
        auto it = hangarTanksItems.find(id);
        HangarItem* card = it != hangarTanksItems.end() ? it->second.Get() : nullptr;
        if (card) {
            card->GetTransform().SetParent(&gridT, engine::Placement::KeepLocal);
        } else {
            GameObject* go = Helper::CreateChild(grid, "GUI/Lobby/HangarItem", false);
            card = go ? go->GetComponent<HangarItem>() : nullptr;
            if (!card) continue;
            hangarTanksItems[id] = card;
            card->Init(info, hangarCamera.Get());
        }
        ++cards;
    }
    if (auto* g = grid->GetComponent<engine::ui::Grid>()) g->Reposition();
    if (cards > 4) {
        // Four cards are visible at once, so the range grows by one card height for each card
        // beyond the fourth: six cards put the bottom limit two heights below the top.
        cameraBottomLimit = cameraTopLimit - hangarItemHeight * static_cast<float>(cards - 4);
        Helper::SetEnableBtn(hangarNextBtn.Get(), true);
    } else {
        // Four cards fill the strip: after a sale down to four the strip no longer scrolls.
        cameraBottomLimit = cameraTopLimit;
    }
    if (HangarCamera* cam = hangarCamera.Get()) cam->GetGameObject()->SetActive(cards > 0);
    if (cards == 0) return;
    // The saved tank is preferred while it has a card, otherwise the first record in sort order is
    // taken. SelectHangarItem runs even when that card is already selected, which brings the
    // buttons, the model and the camera in line with the rebuilt strip.
    const int32_t stored = GlobalSettings::GetInt("SelectedTankId", 0);
    int32_t toSelect = hangarTanksInfo->front()->TemplateId();
    if (auto it = hangarTanksItems.find(stored); it != hangarTanksItems.end() && it->second) toSelect = stored;
    if (auto it = hangarTanksItems.find(toSelect); it != hangarTanksItems.end())
        if (HangarItem* card = it->second.Get()) SelectHangarItem(card);
}

// Besides choosing another card, this accepts null to clear the selection and the current card to
// refresh it, as HangarItem::UpdateTankState does.
void Lobby::SelectHangarItem(HangarItem* hItem) {
    if (HangarItem* prev = selectedTank.Get()) {
        if (GameObject* sel = Helper::FindChild(prev->GetGameObject(), "selIcon")) sel->SetActive(false);
        Helper::DestroyChildren(tankModel.Get(), "Unit", true);
    }
    // The calls below read selectedTank instead of taking the card as a parameter, so it has to be
    // set before them and after the old card's mark is removed.
    selectedTank = hItem;
    GameObject* talents = find("Menu_talents");
    if (!hItem) {
        GlobalSettings::RemoveParam("SelectedTankId");
        Helper::SetEnableBtn(talents, false);
        if (PlayerInfoPanel* panel = PlayerInfoPanel::Instance.Get()) panel->UpdateLevelExpInfo(nullptr);
    } else {
        GlobalSettings::SetInt("SelectedTankId", hItem->TemplateId());
        Helper::SetEnableBtn(talents, true);
        if (GameObject* sel = Helper::FindChild(hItem->GetGameObject(), "selIcon")) sel->SetActive(true);
        ShowTankModel(true, true);
        UpdateSelectedTankActions();
        putSelectedModel(hItem);
        needUpdateTankInfo = true;
    }
    UpdatePlayBtnState();
    TankInfoWindow::Close(-1, false);
    // The refill comes before the panel update because it may lower a consumable's stock count,
    // and the panel reads the same records.
    if (hItem) AutoRechargeTankConsumes(hItem->TemplateId());
    UpdateConsumesPanel();
    FriendsPartyPanel::SetMainPlayerTank();
    setCameraToSelectedTank();
}

void Lobby::UpdateSelectedTankActions() {
    HangarItem* selected = selectedTank.Get();
    if (!selected) return;
    const bool waitingForFight = PrepareBattleInfo.IsWaitingForFight();
    // A tank in combat or a pending fight request blocks the actions; adding a level also needs a
    // level below tankMaxLevel.
    const bool canAct = !selected->InCombat() && !waitingForFight;
    const bool canAddLevel = canAct && selected->Level() < tankMaxLevel;
    if (PlayerInfoPanel* panel = PlayerInfoPanel::Instance.Get()) panel->EnableAddTankLevelBtn(canAddLevel);
    const bool skillPoints = selected->tankInfo && selected->tankInfo->GetIntProperty(ObjectProperty::SkillPoints) > 0;
    EnableBlinkingSprite("Menu_talents", canAct && skillPoints);
    // Only the wait for a fight locks the other cards. When the selected tank is merely in combat
    // they stay selectable, so the player can switch to another tank.
    LockHangar(waitingForFight);
    for (auto& icon : consumeItems) {
        if (engine::ui::Sprite* sprite = icon.Get())
            if (engine::Transform* slot = sprite->GetTransform().Parent()) Helper::SetEnableBtn(slot->GetGameObject(), canAct);
    }
}

void Lobby::UpdateTankInfo() {
    // The flag is cleared before the selection is checked, so a request made without a selected
    // tank is dropped and not repeated.
    needUpdateTankInfo = false;
    HangarItem* selected = selectedTank.Get();
    if (!selected) return;
    TankInfoWindow::UpdateInfo(selected->tankInfo);
    if (PlayerInfoPanel* panel = PlayerInfoPanel::Instance.Get()) panel->UpdateLevelExpInfo(selected);
}

// The selected card is passed over both when locking and when unlocking. Without a tank list the
// call is just logged.
void Lobby::LockHangar(bool pState) {
    if (!hangarTanksInfo) {
        Log::warning("Lobby.LockHangar pState={0}", pState ? "True" : "False");
        return;
    }
    for (auto& [id, card] : hangarTanksItems)
        if (HangarItem* item = card.Get(); item && item != selectedTank.Get()) item->LockItem(pState);
}

// Clamps the height, moves the camera and sets the arrows. A higher y shows earlier cards, so Prev
// adds a card height and Next subtracts one.
void Lobby::updateHangarCameraPos(float y) {
    HangarCamera* cam = hangarCamera.Get();
    if (y >= cameraTopLimit) y = cameraTopLimit;
    else if (y <= cameraBottomLimit) y = cameraBottomLimit;
    if (cam) cam->SetHeight(y);
    if (hangarTanksItems.size() > 4) {
        // The margin of one unit keeps an arrow from staying enabled for a tiny remainder. With
        // limits 300 and 100 and y at 299.5, Prev is disabled because 300.5 is not below 300,
        // while Next is enabled because 100 is below 298.5.
        Helper::SetEnableBtn(hangarPrevBtn.Get(), y + 1.f < cameraTopLimit);
        Helper::SetEnableBtn(hangarNextBtn.Get(), cameraBottomLimit < y - 1.f);
    }
}

void Lobby::OnHangarPrevBtnClick() { updateHangarCameraPos(HangarCameraHeight() + hangarItemHeight); }
void Lobby::OnHangarNextBtnClick() { updateHangarCameraPos(HangarCameraHeight() - hangarItemHeight); }

// Scrolls just far enough to show the selected card, and leaves the camera alone when the card is
// already in view or when fewer than five cards make scrolling pointless.
void Lobby::setCameraToSelectedTank() {
    HangarItem* selected = selectedTank.Get();
    GameObject* grid = hangarItemsGridGO.Get();
    if (!selected || !grid || grid->GetTransform().ChildCount() < 5) return;
    const auto& children = grid->GetTransform().Children();
    auto it = std::find(children.begin(), children.end(), &selected->GetTransform());
    if (it == children.end()) return;
    const float h = hangarItemHeight;
    // This is the height at which the selected card stands at the top of the view.
    const float target = cameraTopLimit - h * static_cast<float>(it - children.begin());
    const float c = HangarCameraHeight();
    // Take h = 100, a top limit of 0 and c = 0. Card index 3 has target -300, inside the range
    // from -350 to 50, so nothing moves. Index 4 has target -400, outside it, and y becomes -400 +
    // 300 = -100, which makes it the last of the four visible cards. A card above the view goes to
    // the top instead.
    if (c - 3.5f * h < target && target < c + 0.5f * h) return;
    const float y = target > c ? target : target + 3.f * h;
    updateHangarCameraPos(std::clamp(y, cameraBottomLimit, cameraTopLimit));
}
