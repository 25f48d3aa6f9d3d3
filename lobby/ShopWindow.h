#pragma once
// The shop window: the lobby's store, with four tabs chosen by toggles - the tanks on sale,
// premium days, silver bought for gold, and the money tab other screens open when gold is short.
// One window object per lobby scene, made from "GUI/Lobby/ShopWindow" on the first Show.
//
// The tanks tab holds one card (TanksShopItem) per tank the player can buy and does not own, in
// the order of the price list, filtered by class. The cards lie in a grid under the card camera
// (ShopCamera), a clipped view that scrolls vertically with its scroll bar; only the cards in
// the band around the view are active, and their models are put on one every third frame
// while the tab is shown, so that opening the shop does not stall.
//
// The price state lives for the process: the tanks on sale (forgotten when the login scene
// starts), the premium prices and the silver per gold.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/WindowBase.h"
#include "engine/peer/Value.h"
#include "lobby/ShopItemType.h"
#include "lobby/TankTypes.h"
#include "net/ObjectInfo.h"

class ShopCamera;
class TanksShopItem;
namespace engine::ui {
class Grid;
class Label;
class ScrollBar;
class Slider;
class Toggle;
}  // namespace engine::ui

class ShopWindow : public WindowBase {
public:
    ENGINE_TYPE_NAME(ShopWindow)
    using Rows = std::vector<engine::peer::Row>;

    static engine::Ptr<ShopWindow> Instance;
    static constexpr const char* kTemplate = "GUI/Lobby/ShopWindow";
    static constexpr const char* kCardTemplate = "GUI/Lobby/TanksShopItem";
    static constexpr const char* kCameraTemplate = "GUI/Lobby/Shop_Camera";
    static constexpr int kPremiumItems = 5;
    static constexpr int kPremiumDays[kPremiumItems] = {1, 3, 7, 14, 30};
    // The visibility band around the camera's offset from its top bound.
    static constexpr float kBandBelow = 530.f, kBandAbove = 250.f;
    // What the view shows below the third card when the list scrolls to its end.
    static constexpr float kScrollTail = 213.f;

    // ---- process-wide price state ----
    // The tanks on sale in the price list's order; none until the first price list.
    static std::optional<std::vector<ObjectInfoRef>> tanksShopInfo;
    static std::array<int32_t, kPremiumItems> premiumPrices;
    // How many of premiumPrices the server gave: the items beyond have no price.
    static int premiumPricesCount;
    static int32_t SilverByGoldRate;
    static glm::vec3 cameraTanksSavedPos;
    static int32_t buySilverMaxGold;

    // Opens the shop, on the tab whose toggle is named pTab ("TanksTabChk", "PremiumTabChk",
    // "MoneyTabChk", "BuySilverTabChk"); empty opens the layout's default tab. While the shop is
    // shown, a named tab is only switched on.
    static void Show(const std::string& pTab);
    using WindowBase::Show;

    // ---- the server's price information ----
    // The login scene starts: the tanks on sale are asked for again after the next log-in.
    static void OnStartInit();
    static void OnTanksShopList(const Rows* rows);
    static void OnTanksTemplateInfoCallback();
    static void OnPremiumInfo(const std::vector<int32_t>* prices, int32_t secondsLeft);
    static void OnMoneyPriceList(int32_t silverByGoldRate);
    // The shop's share of a buy answer (tanks, premium, silver). True when it showed the failure
    // dialog itself.
    static bool OnBuyShopItemResult(int32_t code, int32_t itemType, int32_t id, int32_t currencyType, int32_t param);

    // ---- refreshes ----
    static void UpdateShopTanks();
    void RemoveShopItem(ShopItemType itemType, int32_t id);
    static void UpdateMoney(ObjectProperty prop, const engine::peer::Value& prevValue, ObjectInfo& info);
    void updateBuySilverTabInfo();
    void EnableShopCamera(bool pState);

    // ---- controls ----
    void OnTabChnged(engine::ui::Toggle* toggle, bool state);
    void OnTankFilterChnged(engine::ui::Toggle* toggle, bool state);
    void OnScrollbarChanged(float value);
    void OnPremItemClick(engine::GameObject* item);
    void OnBuySilverCounterChanged(float position);
    void OnBuySilverPrevBtn();
    void OnBuySilverNextBtn();
    void OnBuySilver();
    void OnTankBuy(bool forReal, const ObjectInfoRef& tankInfo);

    bool Lock() const override;

    // ---- what tests and the tutorial read ----
    engine::ui::Toggle* CheckedTab() const { return checkedTab.Get(); }
    ShopCamera* GetShopCamera() const { return shopCamera.Get(); }
    engine::GameObject* TanksGrid() const { return tanksGridGO.Get(); }
    // The cards in the grid, in its order.
    std::vector<TanksShopItem*> GridCards() const;
    TanksShopItem* Card(int32_t templateId) const;
    bool HasCardIndex() const { return tanksShopItems.has_value(); }
    const std::vector<int32_t>& FinishInitList() const { return finishInitList; }
    TankClass TankFilter() const { return tankFilter; }
    int32_t BuySilverCurGold() const { return buySilverCurGold; }
    bool NeedUpdateTanksTab() const { return needUpdateTanksTab; }
    // The camera's scroll range: its top (y) and bottom (w) heights.
    glm::vec4 CameraPositionBounds() const { return cameraPositionBounds; }

protected:
    void Awake() override;
    void Update() override;
    void initData(const WindowInfoRef& request) override;
    void applyData(const WindowInfoRef& request) override;
    void applyDataFinish(const WindowInfoRef& request) override;
    void clearDataPrev() override;
    void closeFinish() override;

private:
    void UpdateTanksShopTab();
    void UpdateTanksShopFilter();
    void discardCards();
    void checkVisualArea();
    engine::Routine repositionViewCamera();
    void switchTab(const std::string& name);
    std::string requestedTab() const;
    void clearRequestedTab();
    void setMoneyPanelDepth(int depth);
    void initPremiumTab();
    void stepBuySilver(int delta);
    engine::GameObject* find(std::string_view name) const;

    engine::Ptr<engine::ui::Toggle> checkedTab;
    engine::Ptr<engine::GameObject> TanksTab, PremiumTab, MoneyTab, BuySilverTab;
    engine::Ptr<engine::GameObject> filterPanel;
    engine::Ptr<engine::GameObject> tanksStore;
    engine::Ptr<engine::GameObject> tanksGridGO;
    engine::Ptr<engine::ui::Grid> tanksGrid;
    engine::Ptr<ShopCamera> shopCamera;
    glm::vec4 cameraPositionBounds{6000.f, 9841.f, 6000.f, 9842.f};
    std::optional<std::map<int32_t, engine::Ptr<TanksShopItem>>> tanksShopItems;
    std::vector<int32_t> finishInitList;
    int finishInitStep = 0;
    bool needUpdateTanksTab = true;
    TankClass tankFilter = TankClass::None;
    engine::Ptr<engine::ui::ScrollBar> shopScrollBar;
    bool needUpdateScrollbar = true;
    bool needCheckVisualArea = false;
    engine::Ptr<engine::GameObject> tabLoadingStatus;
    std::optional<std::array<engine::Ptr<engine::ui::Label>, kPremiumItems>> priceLabels;
    int32_t buySilverCurGold = 1;
    engine::Ptr<engine::ui::Slider> buySilverCounter;
    engine::RoutineHandle repositionRoutine;
};
