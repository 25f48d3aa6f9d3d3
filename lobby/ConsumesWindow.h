#pragma once
// ConsumesWindow: the combat kit window of the selected hangar tank, and the lobby's way to the
// process-wide consumables catalogue (ConsumeInfo's template records by id) and the keeper of
// the list on sale.
//
// The list on sale, like the catalogue, is static state made on first use and never cleared: it
// survives scene changes and a new log-in, and the server's later events overwrite what it
// holds.
//
// The window edits a copy of the tank's three slot ids (battlefieldKitId): a positive id is a
// unit taken from stock, a negative id a consumable still to buy, 0 an empty slot. Stock counts
// move while the kit is edited; OK sends the kit (the server's answer stores it), closing
// without OK gives every moved unit back.
//
// Main thread only.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "core/ConsumeInfo.h"
#include "core/WindowBase.h"
#include "engine/peer/Value.h"
#include "engine/ui/EventSystem.h"

class ShopConsumeItem;
class HangarCamera;
namespace engine::ui {
class Button;
class Grid;
class Label;
class Sprite;
class Toggle;
}  // namespace engine::ui

class ConsumesWindow : public WindowBase {
public:
    ENGINE_TYPE_NAME(ConsumesWindow)
    using Row = engine::peer::Row;
    using Rows = std::vector<Row>;

    // The number of kit slots of a tank.
    static constexpr int consumesKitSize = 3;
    // Cards in view at once; the list scrolls above this.
    static constexpr int visibleCards = 5;

    static engine::Ptr<ConsumesWindow> Instance;

    // ---- The catalogue ----
    // The record of a template id, made on first use; null for an id of 0 or less (ConsumeInfo::Get).
    static ConsumeInfoRef GetConsumeInfo(int32_t pTemplId);
    static bool ExistConsumeInfo(int32_t pTemplId);
    // Rewards, gifts and the kit put units into stock through this; it refreshes nothing.
    static void AddConsumeToStock(int32_t pTemplateId, int32_t pCount);

    static const std::unordered_map<int32_t, ConsumeInfoRef>& ConsumesInfo() { return consumesInfo(); }
    // Absent until the first shop list arrives.
    static const std::optional<std::vector<ConsumeInfoRef>>& ShopConsumesInfo() { return shopConsumesInfo; }

    // The server's events: the list on sale (174), template records (173), the stock (172).
    static void OnConsumesShop(const std::vector<int32_t>* list);
    static void OnConsumeTemplateInfo(const Rows* pList);
    static void OnConsumesInStock(const Rows* pList);
    // The refresh that follows template records (null when the shop list needed no request).
    static void OnTemplateInfoCallback(const Rows* pList);

    // The batching rule: a record not yet requested (model -1) is marked requested and joins the
    // one request of this pass; returns whether it joined.
    static bool CollectForRequest(ConsumeInfo& info, std::vector<int32_t>& ids);

    // ---- The kit's answers ----
    static void OnTankCombatKitResult(int32_t code, int32_t tankId, int32_t tankSettings, const std::vector<int32_t>* consumes);
    static void OnBuyConsumeResult(int32_t code, int32_t itemType, int32_t id, int32_t currencyType, int32_t param);
    // Undoes the stock moves of an edited kit that was not stored.
    static void revertConsumes(const std::vector<int32_t>& pConsumesId);
    // The slot index of a slot object's name ("ConsumeItem_2" -> 2); none unless it is 0..2.
    static std::optional<int> SlotIndexOfName(std::string_view name);

    // ---- The window ----
    // pSelectedSlotName: the slot to select ("ConsumeItem_0".."ConsumeItem_2"), or empty.
    static void Show(const std::string& pSelectedSlotName);

    void OnClose(engine::GameObject* go) override;
    void OnOkClick();
    void OnItemClick(ShopConsumeItem* pItem);
    void OnConsumeItemSlotChanged(int pSlotIndex, bool on);
    void UpdateConsumesGrid();
    void ClearConsumesPanel();
    void MarkCostChanged() { needUpdateBattlefieldKitCost = true; }
    void ScrollCameraToItem(ShopConsumeItem* pItem);
    void ScrollCameraToItem(int32_t pTemplId);
    void OnScrollbarChanged(float value);

    ConsumeInfo* SelectedItemInfo() const;
    ShopConsumeItem* GetShopConsumeItem(int32_t templId) const;
    const ConsumeInfoRef& SlotInfo(int i) const { return battlefieldKit[static_cast<size_t>(i)]; }
    const std::array<int32_t, consumesKitSize>& KitIds() const { return battlefieldKitId; }
    int SelectedSlot() const { return battlefieldKitSlotindex; }
    int32_t SilverTotal() const { return silverTotal; }
    int32_t GoldTotal() const { return goldTotal; }
    // The list view's vertical position, its top (y) and its lowest position (w).
    float ViewPosition() const;
    float ViewTop() const { return cameraPositionBounds[1]; }
    float ViewBottom() const { return cameraPositionBounds[3]; }
    // Moves the view within its bounds (drag and wheel of the list).
    void DragView(float deltaY);
    float CellHeight() const;

    static std::optional<glm::vec3> consumesSavedPos;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void initData(const WindowInfoRef& request) override;
    void applyData(const WindowInfoRef& request) override;
    void applyDataFinish(const WindowInfoRef& request) override;
    void clearDataPrev() override;
    void closeFinish() override;

private:
    static std::unordered_map<int32_t, ConsumeInfoRef>& consumesInfo();
    static std::optional<std::vector<ConsumeInfoRef>> shopConsumesInfo;

    void SetBattlefieldKitItemInfo(int pSlotIndex, const ConsumeInfoRef& pInfo, bool initMode);
    void UpdateBattlefieldKitCost();
    void selectEmptySlot();
    void updateCards();
    void setCameraToItem();
    void setViewPosition(float y);
    engine::Routine repositionList();
    engine::GameObject* find(std::string_view name) const;

    std::array<ConsumeInfoRef, consumesKitSize> battlefieldKit{};
    std::array<int32_t, consumesKitSize> battlefieldKitId{};
    std::array<engine::Ptr<engine::ui::Sprite>, consumesKitSize> battlefieldKitIcons{};
    std::array<engine::Ptr<engine::ui::Toggle>, consumesKitSize> slotToggles{};
    int battlefieldKitSlotindex = 0;
    std::unordered_map<int32_t, engine::Ptr<ShopConsumeItem>> shopConsumeItems;
    engine::Ptr<engine::ui::Toggle> autoRechargeChk;
    engine::Ptr<engine::ui::Label> totalSilverLbl;
    engine::Ptr<engine::ui::Label> totalGoldLbl;
    engine::Ptr<engine::ui::Label> tankNameTitleLbl;
    engine::Ptr<engine::ui::Button> okBtn;
    engine::Ptr<engine::ui::Grid> consumesListGrid;
    engine::Ptr<engine::GameObject> consumesListScrollBar;
    engine::Ptr<HangarCamera> consumesCamera;
    bool verticalDrag = false;
    engine::Ptr<engine::GameObject> loadingStatus;
    // The view's drag bounds: x = z, the fixed horizontal position; y the top; w the lowest.
    float cameraPositionBounds[4] = {3000.f, 9843.f, 3000.f, 9843.f};
    bool needUpdateScrollbar = true;
    bool needUpdateBattlefieldKitCost = false;
    int32_t silverTotal = 0;
    int32_t goldTotal = 0;
    int32_t tankTemplateId = 0;
};

// The window's background: dragging it scrolls the list.
class KitDragArea : public engine::Component, public engine::ui::EventHandler {
public:
    ENGINE_TYPE_NAME(KitDragArea)
    engine::Ptr<ConsumesWindow> window;
    bool OnDragStart() override { return true; }
    bool OnDrag(glm::vec2 delta) override;
    bool OnDragEnd() override { return true; }
};
