/*
 * Runs the shop window with its four tabs, from the server's price lists to the purchase requests.
 * Show creates the window if needed and passes the wanted tab along as request data, and
 * OnTabChnged is where a tab is actually switched. The tank list lands in static data, is turned
 * into cards held in tanksStore, and the filter moves the matching ones into the grid under the
 * card camera. Update then ties scroll bar and camera together and finishes waiting cards a few
 * frames apart. Purchases go out through ShopOperations, whose lock is released again in
 * OnBuyShopItemResult.
 */
#include "lobby/ShopWindow.h"

#include <algorithm>
#include <cmath>

#include "core/AnswerDeadline.h"
#include "core/ClientEvents.h"
#include "core/ConfirmWindow.h"
#include "core/Constants.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TextThemeController.h"
#include "core/WindowsQueue.h"
#include "core/sound/SoundController.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Sprite.h"
#include "lobby/ClippedView.h"
#include "lobby/Lobby.h"
#include "lobby/ShopCamera.h"
#include "lobby/ShopOperations.h"
#include "lobby/TankInfoWindow.h"
#include "lobby/TanksShopItem.h"
#include "net/ClientManager.h"
#include "net/MainPlayer.h"

ENGINE_COMPONENT(ShopWindow)

using engine::GameObject;
using engine::peer::Value;

engine::Ptr<ShopWindow> ShopWindow::Instance;
// No value means the list has not arrived, which makes the tanks tab ask for it; an empty vector
// means the answer held no usable tank.
std::optional<std::vector<ObjectInfoRef>> ShopWindow::tanksShopInfo;
std::array<int32_t, ShopWindow::kPremiumItems> ShopWindow::premiumPrices{0, 0, 0, 0, 0};
int ShopWindow::premiumPricesCount = ShopWindow::kPremiumItems;
int32_t ShopWindow::SilverByGoldRate = 0;
// Outlives the window, so a new one starts where the player left the cards. The zero vector stands
// for nothing saved yet.
glm::vec3 ShopWindow::cameraTanksSavedPos{0.f};
int32_t ShopWindow::buySilverMaxGold = 200;

namespace {

WINDOW_SINGLETON(Shop, ShopWindow, ShopWindow::kTemplate);

constexpr const char* kTanksTab = "TanksTabChk";
constexpr const char* kPremiumTab = "PremiumTabChk";
constexpr const char* kMoneyTab = "MoneyTabChk";
constexpr const char* kBuySilverTab = "BuySilverTabChk";
constexpr const char* kTabNames[] = {kTanksTab, kPremiumTab, kMoneyTab, kBuySilverTab};
constexpr const char* kPremiumNameKeys[ShopWindow::kPremiumItems] = {
    "ShopWindow_Premium_1d", "ShopWindow_Premium_3d", "ShopWindow_Premium_7d", "ShopWindow_Premium_14d",
    "ShopWindow_Premium_30d"};
// The money panel is raised to the first depth while the shop is open and put back to the second
// in closeFinish.
constexpr int kMoneyPanelShopDepth = 11, kMoneyPanelDepth = 5;

// The wait for the tank price list, which the tanks tab asks for with the controls locked.
AnswerDeadline::Ticket gPricesWait = 0;

bool InLobby() { return SceneManager::gameMode == GameMode::Lobby; }

// Looks for this very record in the hangar list, not for an equal template id. Without a hangar
// list nothing counts as owned.
bool OwnsTank(const ObjectInfoRef& info) {
    return info && Lobby::hangarTanksInfo &&
           std::find(Lobby::hangarTanksInfo->begin(), Lobby::hangarTanksInfo->end(), info) != Lobby::hangarTanksInfo->end();
}

engine::ui::Label* LabelIn(GameObject* root, std::string_view name) {
    GameObject* go = Helper::FindChild(root, name);
    return go ? go->GetComponent<engine::ui::Label>() : nullptr;
}

// Adds the theme controller on first use, so layout labels need not carry one.
void SetTheme(engine::ui::Label* label, TextColorTheme theme) {
    if (!label) return;
    auto* controller = label->GetGameObject()->GetComponent<TextThemeController>();
    if (!controller) controller = label->GetGameObject()->AddComponent<TextThemeController>();
    controller->SetTextColorTheme(theme);
}

// A label without a controller reads as Custom. OnPremItemClick relies on this reading to tell
// whether a price was affordable, so the theme is more than a colour.
TextColorTheme ThemeOf(engine::ui::Label* label) {
    auto* controller = label ? label->GetGameObject()->GetComponent<TextThemeController>() : nullptr;
    return controller ? controller->GetTextColorTheme() : TextColorTheme::Custom;
}

void SetTabIcon(engine::ui::Toggle* toggle, bool on) {
    GameObject* icon = toggle ? Helper::FindChild(toggle->GetGameObject(), "TabIcon") : nullptr;
    if (auto* sprite = icon ? icon->GetComponent<engine::ui::Sprite>() : nullptr)
        sprite->SetColor(on ? glm::vec4(1.f) : Constants::disableColor);
}

// An int element of a row, when the row has it and it is one.
std::optional<int32_t> IntAt(const engine::peer::Row& row, size_t i) {
    if (i >= row.size()) return std::nullopt;
    if (const int32_t* v = row[i].AsInt32()) return *v;
    return std::nullopt;
}

}  // namespace

// ---- opening ----

void ShopWindow::Show(const std::string& pTab) {
    // An open window given a tab just switches to it and sends no new request. Without a tab, or
    // when not shown, the call goes on to the request below.
    ShopWindow* shown = Instance.Get();
    if (shown && shown->IsShown() && !pTab.empty()) {
        shown->switchTab(pTab);
        return;
    }
    // Creating the object is expected to run Awake, which sets Instance; the second test catches a
    // template that could not be made.
    if (!Instance) Helper::CreateChild(SceneManager::sceneSpecificRoot.Get(), kTemplate, true);
    if (!Instance) {
        Log::error("ShopWindow.Show - there is no shop window '{0}'", kTemplate);
        return;
    }
    // The tab name travels as the request's data, where requestedTab reads it back.
    auto request = std::make_shared<WindowInfoParams>(WindowType::Shop, SceneTypeFlags::Lobby,
                                                      WindowInfoFlags::RemoveAfterChangeScene,
                                                      pTab.empty() ? 0 : 1000, pTab);
    Instance->Show(request);
}

GameObject* ShopWindow::find(std::string_view name) const { return Helper::FindChild(GetGameObject(), name); }

void ShopWindow::Awake() {
    Instance = this;
    TanksTab = find("TanksTab");
    filterPanel = find("FilterPanel");
    // Cards that the filter leaves out are parked in the store, which is switched off just below.
    tanksStore = Helper::FindChild(TanksTab.Get(), "TanksStore");
    for (auto* go : {TanksTab.Get(), filterPanel.Get(), tanksStore.Get()})
        if (go) go->SetActive(false);
    tanksGridGO = Helper::FindChild(TanksTab.Get(), "TanksGrid");
    if (tanksGridGO) tanksGrid = tanksGridGO->GetComponent<engine::ui::Grid>();

    engine::Ptr<ShopWindow> self = this;
    if (GameObject* bar = find("ShopListScrollBar")) {
        shopScrollBar = bar->GetComponent<engine::ui::ScrollBar>();
        if (shopScrollBar) {
            // Every handler connected here goes through a Ptr to the window, so a report arriving
            // after its end is ignored.
            shopScrollBar->Changed.Connect([self](float v) {
                if (ShopWindow* w = self.Get()) w->OnScrollbarChanged(v);
            });
        }
        bar->SetActive(false);
    }

    // The card camera: a clipped view between the two border markers; the card grid moves
    // under it.
    glm::vec2 size{0.f};
    if (GameObject* cam = ClippedView::Create(find("ShopCameraBorders"), kCameraTemplate, tanksGridGO.Get(), size)) {
        shopCamera = cam->GetComponent<ShopCamera>();
        const float cell = tanksGrid ? tanksGrid->CellHeight() : 0.f;
        if (shopCamera) {
            // One wheel step moves by the height of one card; without a grid the camera keeps its
            // own default.
            if (cell > 0.f) shopCamera->scrollStep = cell;
            shopCamera->SetPosition({cameraPositionBounds.x, cameraPositionBounds.y, 0.f});
            // The grid's top position is half the view height less half a cell and a gap of 10: a
            // view of 600 with cells of 190 gives 300 - 95 - 10 = 195.
            shopCamera->SetContent(tanksGridGO.Get(), {0.f, size.y / 2.f - cell / 2.f - 10.f, 0.f}, cameraPositionBounds.y);
            shopCamera->SetPositionBounds(cameraPositionBounds);
        }
        if (SceneManager* m = SceneManager::Instance.Get()) m->AddCamera(CameraType::Shop_Camera, cam);
    }
    if (ShopCamera* cam = shopCamera.Get()) {
        // The first window stores the camera's starting place; later ones return to the saved one.
        // This comes after SetContent so that the restored position applies to the card grid.
        if (cameraTanksSavedPos == glm::vec3(0.f)) cameraTanksSavedPos = cam->Position();
        else cam->SetPosition(cameraTanksSavedPos);
        cam->GetGameObject()->SetActive(false);
    }

    MoneyTab = find("MoneyTab");
    BuySilverTab = find("BuySilverTab");
    PremiumTab = find("PremiumTab");
    tabLoadingStatus = find("TabLoadingStatus");
    if (GameObject* counter = Helper::FindChild(BuySilverTab.Get(), "Counter")) {
        buySilverCounter = counter->GetComponent<engine::ui::Slider>();
        if (buySilverCounter) {
            // Reset before connecting, so this does not run the amount handler during setup.
            buySilverCounter->SetValue(0.f);
            buySilverCounter->Changed.Connect([self](float v) {
                if (ShopWindow* w = self.Get()) w->OnBuySilverCounterChanged(v);
            });
        }
    }
    for (auto* go : {MoneyTab.Get(), BuySilverTab.Get(), PremiumTab.Get(), tabLoadingStatus.Get()})
        if (go) go->SetActive(false);

    // The controls the layout names: the tab and filter toggles, the buy-silver buttons.
    for (const char* name : kTabNames) {
        GameObject* go = find(name);
        auto* toggle = go ? go->GetComponent<engine::ui::Toggle>() : nullptr;
        if (!toggle) {
            // A missing toggle costs just that tab; the others are still connected.
            Log::warning("ShopWindow - the layout has no tab toggle '{0}'", name);
            continue;
        }
        engine::Ptr<engine::ui::Toggle> t = toggle;
        toggle->Changed.Connect([self, t](bool on) {
            if (ShopWindow* w = self.Get()) w->OnTabChnged(t.Get(), on);
        });
    }
    if (GameObject* filters = filterPanel.Get()) {
        // Filter toggles are connected whatever their names; OnTankFilterChnged maps the name to a
        // tank class.
        for (engine::Transform* child : filters->GetTransform().Children()) {
            auto* toggle = child->GetGameObject()->GetComponent<engine::ui::Toggle>();
            if (!toggle) continue;
            engine::Ptr<engine::ui::Toggle> t = toggle;
            toggle->Changed.Connect([self, t](bool on) {
                if (ShopWindow* w = self.Get()) w->OnTankFilterChnged(t.Get(), on);
            });
        }
    }
    // Connects a button to a member function and quietly skips a missing object or one without a
    // button.
    auto bind = [self](GameObject* go, void (ShopWindow::*handler)()) {
        auto* button = go ? go->GetComponent<engine::ui::Button>() : nullptr;
        if (!button) return;
        button->Clicked.Connect([self, handler] {
            if (ShopWindow* w = self.Get()) (w->*handler)();
        });
    };
    bind(Helper::FindChild(BuySilverTab.Get(), "PrevBtn"), &ShopWindow::OnBuySilverPrevBtn);
    bind(Helper::FindChild(BuySilverTab.Get(), "NextBtn"), &ShopWindow::OnBuySilverNextBtn);
    bind(Helper::FindChild(BuySilverTab.Get(), "BuyBtn"), &ShopWindow::OnBuySilver);

    WindowBase::Awake();
}

// ---- window hooks ----

std::string ShopWindow::requestedTab() const {
    // The pointer form of any_cast gives null for data of another type instead of throwing, so
    // such a request counts as having no tab.
    const std::any* data = Data();
    const std::string* tab = data ? std::any_cast<std::string>(data) : nullptr;
    return tab ? *tab : std::string();
}

void ShopWindow::clearRequestedTab() {
    // A tab request has to be used up: while it stands, OnTabChnged turns away every other tab
    // being switched on.
    if (wndInfoParams) wndInfoParams->data = std::string();
}

void ShopWindow::setMoneyPanelDepth(int depth) {
    // The panel belongs to the scene, not to this window, hence the search from the scene root.
    GameObject* money = Helper::FindChild(SceneManager::sceneSpecificRoot.Get(), "MoneyPanel");
    if (auto* panel = money ? money->GetComponent<engine::ui::Panel>() : nullptr) panel->SetDepth(depth);
}

void ShopWindow::initData(const WindowInfoRef&) {
    setMoneyPanelDepth(kMoneyPanelShopDepth);
    finishInitStep = 0;
}

// Both branches are meant to end in OnTabChnged, either directly or through the toggle's change
// report.
void ShopWindow::switchTab(const std::string& name) {
    GameObject* go = find(name);
    auto* toggle = go ? go->GetComponent<engine::ui::Toggle>() : nullptr;
    if (!toggle) {
        Log::warning("ShopWindow.Show - unknown behaviour for tab name '{0}'", name);
        return;
    }
    // The layout's default tab is on from the start without a change report: switching to it
    // chooses it all the same.
    if (toggle->Value() && checkedTab.Get() != toggle) OnTabChnged(toggle, true);
    else toggle->Set(true);
}

void ShopWindow::applyData(const WindowInfoRef&) {
    const std::string tab = requestedTab();
    if (!tab.empty()) {
        switchTab(tab);
        return;
    }
    // Without a tab of its own the window opens on the layout's default tab.
    for (const char* name : kTabNames) {
        GameObject* go = find(name);
        auto* toggle = go ? go->GetComponent<engine::ui::Toggle>() : nullptr;
        if (toggle && toggle->Value()) {
            // A window reopened on the tab it had before skips the handler; applyDataFinish then
            // brings back the camera and makes up for a missed card update.
            if (checkedTab.Get() != toggle) OnTabChnged(toggle, true);
            break;
        }
    }
}

void ShopWindow::applyDataFinish(const WindowInfoRef&) {
    engine::ui::Toggle* checked = checkedTab.Get();
    if (checked && checked->GetGameObject()->Name() == kTanksTab) {
        // clearDataPrev switched the camera off. EnableShopCamera checks the tab, the cards and
        // IsShown again before turning it on.
        if (tanksGridGO && tanksGridGO->GetTransform().ChildCount() > 0) EnableShopCamera(true);
        if (needUpdateTanksTab) UpdateTanksShopTab();
    }
    // Normally OnTabChnged has used up the request; this covers a request for the tab that was
    // already chosen.
    if (checked && requestedTab() == checked->GetGameObject()->Name()) clearRequestedTab();
}

bool ShopWindow::Lock() const { return WindowBase::Lock(); }

void ShopWindow::clearDataPrev() {
    engine::ui::Toggle* checked = checkedTab.Get();
    // The position is saved only while the tanks tab is chosen, and before the camera is switched
    // off.
    if (checked && checked->GetGameObject()->Name() == kTanksTab)
        if (ShopCamera* cam = shopCamera.Get()) cameraTanksSavedPos = cam->Position();
    if (ShopCamera* cam = shopCamera.Get()) cam->GetGameObject()->SetActive(false);
}

void ShopWindow::closeFinish() { setMoneyPanelDepth(kMoneyPanelDepth); }

void ShopWindow::EnableShopCamera(bool pState) {
    ShopCamera* cam = shopCamera.Get();
    if (!cam) return;
    // The card camera belongs to the tanks tab: shown again only there, and only with cards.
    engine::ui::Toggle* checked = checkedTab.Get();
    const bool onTanks = checked && checked->GetGameObject()->Name() == kTanksTab;
    const bool hasCards = tanksGridGO && tanksGridGO->GetTransform().ChildCount() > 0;
    // Dialog callbacks can pass true without looking at what changed meanwhile, because these
    // conditions decide.
    cam->GetGameObject()->SetActive(pState && onTanks && hasCards && IsShown());
}

// ---- tabs ----

void ShopWindow::OnTabChnged(engine::ui::Toggle* toggle, bool state) {
    if (!toggle) return;
    const std::string name = toggle->GetGameObject()->Name();
    if (state) {
        // While a tab is requested, other toggles reporting on are ignored, so the layout's
        // default tab cannot take its place. The matching report uses the request up. Reports of a
        // toggle going off are not filtered.
        const std::string requested = requestedTab();
        if (!requested.empty()) {
            if (requested != name) return;
            clearRequestedTab();
        }
    }
    // With the controls locked, the new tab is turned back and the chosen one restored. These Set
    // calls can report into this method again: the Value test keeps the rejected toggle from being
    // reset twice, and the chosen tab passes because it equals checkedTab. IsShown lets the first
    // tab through while the window is still opening.
    if (SceneManager::LockControls() && IsShown() && toggle != checkedTab.Get()) {
        if (toggle->Value()) toggle->Set(false);
        if (engine::ui::Toggle* checked = checkedTab.Get()) checked->Set(true);
        SetTabIcon(toggle, false);
        return;
    }
    SetTabIcon(toggle, state);
    // Changed only by a tab going on, so the last choice stays known while its toggle reports off.
    if (state) checkedTab = toggle;

    if (name == kTanksTab) {
        for (auto* go : {TanksTab.Get(), filterPanel.Get()})
            if (go) go->SetActive(state);
        // Two cards need no scrolling; repositionViewCamera uses the same limit for the bar and
        // for dragging.
        if (shopScrollBar) shopScrollBar->GetGameObject()->SetActive(state && tanksGridGO &&
                                                                     tanksGridGO->GetTransform().ChildCount() > 2);
        if (ShopCamera* cam = shopCamera.Get()) {
            cam->GetGameObject()->SetActive(state && tanksGridGO && tanksGridGO->GetTransform().ChildCount() > 0);
        }
        if (state) {
            if (!tanksShopInfo) {
                if (tabLoadingStatus) tabLoadingStatus->SetActive(true);
                // Coming back to the tab during the wait keeps the running deadline, though the
                // request is sent again. OnTanksTemplateInfoCallback ends the wait.
                if (!AnswerDeadline::IsWaiting(gPricesWait)) gPricesWait = AnswerDeadline::Begin("TanksPrices");
                ClientManager::SendTanksPrices();
            } else if (needUpdateTanksTab) {
                UpdateTanksShopTab();
            }
        }
    } else if (name == kPremiumTab) {
        if (PremiumTab) PremiumTab->SetActive(state);
        if (state) initPremiumTab();
    } else if (name == kMoneyTab) {
        if (MoneyTab) MoneyTab->SetActive(state);
    } else if (name == kBuySilverTab) {
        // Without a positive exchange rate there is nothing to sell, so the panel stays hidden.
        if (BuySilverTab) BuySilverTab->SetActive(state && SilverByGoldRate > 0);
        if (state) updateBuySilverTabInfo();
    } else {
        Log::warning("ShopWindow.OnTabChnged - unknown behaviour for tab name '{0}'", name);
    }
}

void ShopWindow::initPremiumTab() {
    const int32_t gold = ShopOperations::PlayerGold();
    // Done on the first opening only, so that each item gets one click handler however often the
    // tab is opened.
    if (!priceLabels) {
        priceLabels.emplace();
        engine::Ptr<ShopWindow> self = this;
        for (int i = 0; i < kPremiumItems; ++i) {
            GameObject* item = Helper::FindChild(PremiumTab.Get(), "PremItem_" + std::to_string(i));
            if (!item) continue;
            (*priceLabels)[static_cast<size_t>(i)] = LabelIn(item, "item_price");
            if (auto* button = item->GetComponent<engine::ui::Button>()) {
                engine::Ptr<GameObject> it = item;
                button->Clicked.Connect([self, it] {
                    if (ShopWindow* w = self.Get()) w->OnPremItemClick(it.Get());
                });
            }
        }
    }
    // The prices are written each time the tab opens, so prices that arrived after the first
    // opening are the ones shown; an item the server gave no price for cannot be bought.
    for (int i = 0; i < kPremiumItems; ++i) {
        engine::ui::Label* label = (*priceLabels)[static_cast<size_t>(i)].Get();
        const bool priced = i < premiumPricesCount;
        const int32_t price = premiumPrices[static_cast<size_t>(i)];
        if (label) {
            label->SetText(priced ? std::to_string(price) : "-");
            // The theme written here is read back by OnPremItemClick, where red sends the player
            // to the money tab.
            SetTheme(label, priced && gold >= price ? TextColorTheme::Gold : TextColorTheme::RedText);
        }
        if (GameObject* item = Helper::FindChild(PremiumTab.Get(), "PremItem_" + std::to_string(i)))
            Helper::SetEnableBtn(item, priced);
    }
}

void ShopWindow::OnTankFilterChnged(engine::ui::Toggle* toggle, bool state) {
    // The filter going off is ignored; the one going on does the work.
    if (!toggle || !state) return;
    static const std::pair<const char*, TankClass> filters[] = {
        {"AllTanks", TankClass::None},   {"LightTanks", TankClass::Light}, {"MediumTanks", TankClass::Medium},
        {"HeavyTanks", TankClass::Heavy}, {"TDs", TankClass::Destroyer},    {"SPGs", TankClass::SPG}};
    const std::string& name = toggle->GetGameObject()->Name();
    auto it = std::find_if(std::begin(filters), std::end(filters), [&](const auto& f) { return name == f.first; });
    // An unknown name keeps the previous class, and the cards are still filtered by it below.
    if (it == std::end(filters)) Log::warning("ShopWindow.OnTankFilterChnged - unknown behaviour for filter name '{0}'", name);
    else tankFilter = it->second;
    UpdateTanksShopFilter();
}

// ---- the tanks tab ----

void ShopWindow::UpdateShopTanks() {
    ShopWindow* shop = Instance.Get();
    if (!InLobby() || !shop || !shop->checkedTab) return;
    // When the tab is out of view the work is put off: the flag is picked up by OnTabChnged or
    // applyDataFinish.
    if (shop->checkedTab->GetGameObject()->Name() == kTanksTab && shop->IsShown()) shop->UpdateTanksShopTab();
    else shop->needUpdateTanksTab = true;
}

// Null covers both a tank that has no card and a card that has since been destroyed.
TanksShopItem* ShopWindow::Card(int32_t templateId) const {
    if (!tanksShopItems) return nullptr;
    auto it = tanksShopItems->find(templateId);
    return it != tanksShopItems->end() ? it->second.Get() : nullptr;
}

// Returns the cards now in the grid, in display order; those parked in the store are not among
// them.
std::vector<TanksShopItem*> ShopWindow::GridCards() const {
    std::vector<TanksShopItem*> out;
    if (!tanksGridGO) return out;
    for (engine::Transform* child : tanksGridGO->GetTransform().Children())
        if (auto* card = child->GetGameObject()->GetComponent<TanksShopItem>()) out.push_back(card);
    return out;
}

// Adds cards for listed tanks that have none and leaves existing ones alone, so it can be
// repeated. Changed prices reach existing cards only after discardCards has removed them.
void ShopWindow::UpdateTanksShopTab() {
    needUpdateTanksTab = false;
    if (!tanksShopInfo) return;
    if (tabLoadingStatus) tabLoadingStatus->SetActive(false);
    const int32_t gold = ShopOperations::PlayerGold(), silver = ShopOperations::PlayerSilver();
    if (!tanksShopItems) tanksShopItems.emplace();
    // Cards of an earlier build still waiting for their model keep their turn.
    std::vector<int32_t> waiting;
    // Ids whose card is gone or already finished drop out of the queue here.
    for (int32_t id : finishInitList)
        if (TanksShopItem* card = Card(id); card && !card->IsInitFinished()) waiting.push_back(id);
    finishInitList = std::move(waiting);
    for (const ObjectInfoRef& record : *tanksShopInfo) {
        // A negative ModelId means the tank's template is not known yet. OnTanksShopList asks for
        // those, and the pass after their arrival builds the card.
        if (!record || record->GetIntProperty(ObjectProperty::ModelId) < 0) continue;
        const int32_t id = record->TemplateId();
        // Skips tanks that already have a card, and those in the hangar, which are not for sale.
        if (Card(id) || OwnsTank(record)) continue;
        GameObject* go = Helper::CreateChild(tanksStore.Get(), kCardTemplate, false);
        auto* card = go ? go->GetComponent<TanksShopItem>() : nullptr;
        if (!card) continue;
        // Cost follows Init, since the card needs its record before the player's gold and silver
        // can be held against it.
        card->Init(record, shopCamera.Get());
        card->UpdateCost(ObjectProperty::Gold, gold);
        card->UpdateCost(ObjectProperty::Silver, silver);
        (*tanksShopItems)[id] = card;
        // The card's remaining setup is queued for Update rather than done here for the whole list
        // at once.
        finishInitList.push_back(id);
    }
    UpdateTanksShopFilter();
}

void ShopWindow::UpdateTanksShopFilter() {
    if (!tanksShopItems || !tanksGridGO || !tanksStore) return;
    // The grid is emptied back into the store first, taking the last child each time, and then
    // refilled. Cards are moved between the two, not rebuilt.
    engine::Transform& grid = tanksGridGO->GetTransform();
    while (grid.ChildCount() > 0) grid.GetChild(grid.ChildCount() - 1)->SetParent(&tanksStore->GetTransform(), engine::Placement::KeepLocal);
    if (tanksShopInfo) {
        // Refilling in list order makes the grid follow the order of the price list.
        for (const ObjectInfoRef& record : *tanksShopInfo) {
            TanksShopItem* card = record ? Card(record->TemplateId()) : nullptr;
            if (!card) continue;
            const bool classOut = tankFilter != TankClass::None &&
                                  record->GetIntProperty(ObjectProperty::Class) != static_cast<int32_t>(tankFilter);
            if (classOut || OwnsTank(record)) continue;
            // checkVisualArea may have switched the card off when it was last in the grid.
            card->GetGameObject()->SetActive(true);
            card->GetTransform().SetParent(&grid, engine::Placement::KeepLocal);
        }
    }
    if (tanksGrid) tanksGrid->Reposition();
    if (IsShown()) {
        // A pass still waiting for its next frame is stopped, so two of them do not move the
        // camera in turn.
        if (repositionRoutine) StopRoutine(repositionRoutine);
        repositionRoutine = StartRoutine(repositionViewCamera());
    }
}

void ShopWindow::RemoveShopItem(ShopItemType itemType, int32_t id) {
    if (itemType != ShopItemType::Tank || !tanksShopItems) return;
    auto it = tanksShopItems->find(id);
    if (it == tanksShopItems->end()) return;
    if (TanksShopItem* card = it->second.Get()) {
        // Detached before the filter runs, so the card no longer counts as a child of the grid or
        // the store.
        card->GetTransform().SetParent(nullptr);
        engine::Destroy(card->GetGameObject());
    }
    // Without the entry, Card finds nothing for this id and a later listing of the tank can get a
    // new card.
    tanksShopItems->erase(it);
    UpdateTanksShopFilter();
}

void ShopWindow::discardCards() {
    // A card is in the store or in the grid depending on the filter, so both are emptied.
    for (GameObject* holder : {tanksStore.Get(), tanksGridGO.Get()}) {
        if (!holder) continue;
        engine::Transform& t = holder->GetTransform();
        while (t.ChildCount() > 0) {
            GameObject* card = t.GetChild(t.ChildCount() - 1)->GetGameObject();
            card->SetActive(false);
            // Detaching lowers ChildCount and so ends the loop, whenever Destroy actually removes
            // the object.
            card->GetTransform().SetParent(nullptr);
            engine::Destroy(card);
        }
    }
    // With the map empty, the next UpdateTanksShopTab builds every card from the new records.
    if (tanksShopItems) tanksShopItems->clear();
}

// Recomputes the scroll range for the cards now in the grid and puts the camera back as near as
// possible to where it was. It runs over three frames with the camera off, and after each wait the
// camera is fetched again because it may be gone by then.
engine::Routine ShopWindow::repositionViewCamera() {
    ShopCamera* cam = shopCamera.Get();
    if (!cam) co_return;
    cam->StopMotion();
    cam->GetGameObject()->SetActive(false);
    co_await engine::NextFrame{};
    cam = shopCamera.Get();
    if (!cam || !tanksGridGO) co_return;
    const size_t n = tanksGridGO->GetTransform().ChildCount();
    if (shopScrollBar) shopScrollBar->GetGameObject()->SetActive(n > 2);
    // Fewer than three cards cannot be dragged; more can be dragged vertically but not sideways.
    cam->SetDragScale(n < 3 ? glm::vec2(0.f, 0.f) : glm::vec2(0.f, 1.f));
    if (n == 0) co_return;
    const float y = cameraPositionBounds.y;
    // The height is noted now because resetting the scroll bar below may move the camera to the
    // top.
    glm::vec3 remembered{cameraPositionBounds.x, cam->Height(), 0.f};
    cam->SetPosition(remembered);
    const float cell = tanksGrid ? tanksGrid->CellHeight() : 0.f;
    // The lower bound drops by one cell for each card beyond the third, plus the tail: five cards
    // of height 190 give y - 380 - kScrollTail. With fewer than three it is y + 1, which keeps the
    // two bounds apart.
    cameraPositionBounds.w = n >= 3 ? y - cell * static_cast<float>(n - 3) - kScrollTail : y + 1.f;
    // A change report from this goes through OnScrollbarChanged, where 0 means the top height.
    if (shopScrollBar) shopScrollBar->SetValue(0.f);
    co_await engine::NextFrame{};
    cam = shopCamera.Get();
    if (!cam) co_return;
    const float w = cameraPositionBounds.w;
    // A shorter list can leave the old height outside the new range, so it is brought back to the
    // nearer bound.
    if (remembered.y > y) remembered.y = y;
    else if (remembered.y < w) remembered.y = w;
    cam->SetPosition(remembered);
    cam->SetPositionBounds(cameraPositionBounds);
    // If the window is not fully shown yet, the camera is left for applyDataFinish to switch on.
    if (processState == WindowProcessState::Shown) cam->GetGameObject()->SetActive(true);
    needCheckVisualArea = true;
}

void ShopWindow::OnScrollbarChanged(float value) {
    // Update lowers this flag when it moves the bar itself. That one report is swallowed and the
    // flag raised again, so the bar following the camera does not push the camera in return.
    if (!needUpdateScrollbar) {
        needUpdateScrollbar = true;
        return;
    }
    ShopCamera* cam = shopCamera.Get();
    if (!cam) return;
    const float y = cameraPositionBounds.y, w = cameraPositionBounds.w;
    // Value 0 is the top bound and 1 the lowest. With y = 1000 and w = 400, a value of 0.25 gives
    // 400 + 600 * 0.75 = 850.
    cam->SetHeight(w + (y - w) * (1.f - value));
    needCheckVisualArea = true;
}

void ShopWindow::checkVisualArea() {
    needCheckVisualArea = false;
    engine::ui::Toggle* checked = checkedTab.Get();
    ShopCamera* cam = shopCamera.Get();
    if (!checked || checked->GetGameObject()->Name() != kTanksTab || !cam || !tanksGridGO) return;
    // The offset is 0 at the top height and negative below it, on the same scale as the cards'
    // local heights. With the camera 400 lower it is -400, and cards stay on between -400 -
    // kBandBelow and -400 + kBandAbove; the rest are switched off.
    const float offset = cam->Height() - cameraPositionBounds.y;
    for (engine::Transform* child : tanksGridGO->GetTransform().Children()) {
        const float h = child->LocalPosition().y;
        child->GetGameObject()->SetActive(offset - kBandBelow < h && h < offset + kBandAbove);
    }
}

void ShopWindow::Update() {
    // The shop stands still while the tank details are shown, base window processing included.
    if (TankInfoWindow::IsTankInfoShown()) return;
    WindowBase::Update();
    if (tanksGridGO) {
        engine::ui::ScrollBar* bar = shopScrollBar.Get();
        ShopCamera* cam = shopCamera.Get();
        if (bar && cam && bar->GetGameObject()->ActiveSelf()) {
            const float y = cameraPositionBounds.y, w = cameraPositionBounds.w;
            // The inverse of OnScrollbarChanged: with bounds 1000 and 400, height 850 gives 1 -
            // 450 / 600 = 0.25. The test for equal bounds avoids a division by zero, and the clamp
            // absorbs a camera outside them.
            const float t = y != w ? std::clamp(1.f - (cam->Height() - w) / (y - w), 0.f, 1.f) : 0.f;
            if (bar->Value() != t) {
                needUpdateScrollbar = false;
                bar->SetValue(t);
                // Raised again here as well, in case SetValue made no report; otherwise the
                // player's next move of the bar would be lost.
                needUpdateScrollbar = true;
                needCheckVisualArea = true;
            }
        }
        if (TanksTab && TanksTab->ActiveSelf() && !finishInitList.empty() &&
            processState == WindowProcessState::Shown && tanksShopItems) {
            // One card is finished on every third frame that gets here, which spreads the work
            // over time. The queue rests while the tab is hidden or the window is not fully shown.
            if (++finishInitStep > 2) {
                finishInitStep = 0;
                const int32_t id = finishInitList.front();
                // Removed before the lookup, so the id of a discarded card cannot block the queue.
                finishInitList.erase(finishInitList.begin());
                if (TanksShopItem* card = Card(id); card && !card->IsInitFinished()) card->FinishInit();
            }
        }
    }
    // Comes last, so that it sees the camera and bar as this frame left them.
    if (needCheckVisualArea) checkVisualArea();
}

// ---- purchases ----

void ShopWindow::OnTankBuy(bool forReal, const ObjectInfoRef& tankInfo) {
    // forReal chooses gold, otherwise silver is paid. The dialog opens over the shop, and the
    // purchase is sent from its close callback.
    if (Lock() || !tankInfo) return;
    engine::Ptr<ShopWindow> self = this;
    auto onClose = [self](const WindowInfoRef& info) {
        ShopWindow* shop = self.Get();
        // The card view comes back whatever the answer was, so this stands before the checks that
        // return early.
        if (shop) shop->EnableShopCamera(true);
        auto* dialog = dynamic_cast<ConfirmWindowInfo*>(info.get());
        // The notice about an awaited battle has just an Ok button and shares this callback;
        // closing it must not buy anything.
        if (!dialog || dialog->resultCode != ConfirmWindowControl::OkBtn || dialog->confirmBtnType == ConfirmBtnType::Ok) return;
        // The types and their order must match the Params set after the dialog is opened: a bool,
        // then an int32_t. With any other type any_cast gives null and nothing is sent.
        const bool* gold = dialog->Params.size() > 1 ? std::any_cast<bool>(&dialog->Params[0]) : nullptr;
        const int32_t* id = dialog->Params.size() > 1 ? std::any_cast<int32_t>(&dialog->Params[1]) : nullptr;
        if (!gold || !id) return;
        // A gold price the player's gold no longer covers goes to the money tab, not to the server.
        ObjectInfoRef record = Lobby::tanksInfo.count(*id) ? Lobby::tanksInfo[*id] : nullptr;
        // Compared when the dialog closes, because the player's gold may have changed while it was
        // open. A silver price is not compared here.
        if (*gold && record && ShopOperations::PlayerGold() < record->GetIntProperty(ObjectProperty::Gold)) {
            ShopWindow::Show(kMoneyTab);
            return;
        }
        ShopOperations::SendBuy(ShopItemType::Tank, *id, *gold ? ShopCurrency::Gold : ShopCurrency::Silver, 0);
    };
    const auto flags = WindowShowFlags::DontCloseOther | WindowShowFlags::DontUseQueue;
    if (ShopOperations::WaitingForFight()) {
        ConfirmWindow::ShowConfirmWindowKey(ConfirmBtnType::Ok, "ShopBuyWindow_Title", "ShopBuyWindow_IsWaitingForFight", 0,
                                            onClose, flags, 21);
    } else {
        const std::string text =
            Log::FormatArgs("{0} {1}\n\n'{2}'", Helper::Localize("Buy"),
                            Helper::Localize("TankClass_" + std::to_string(tankInfo->GetIntProperty(ObjectProperty::Class))),
                            tankInfo->GetStringProperty(ObjectProperty::Name));
        ConfirmWindowInfoRef dialog = ConfirmWindow::ShowConfirmWindow(
            ConfirmBtnType::YesNo, Helper::Localize("ShopBuyWindow_Title"), text, 0, onClose, flags, 21);
        // Filled in after the dialog is made; the callback reads them from the dialog when it
        // closes.
        dialog->Params = {forReal, tankInfo->TemplateId()};
        dialog->textPos = {0.f, 63.f, 0.f};
        const int32_t price = tankInfo->GetIntProperty(forReal ? ObjectProperty::Gold : ObjectProperty::Silver);
        ShopOperations::AddPriceLine(*dialog, forReal ? "icon_gold" : "icon_silver", ShopOperations::PlainPriceText(price),
                                     {85.f, -25.f, 0.f});
    }
    // The card view stays off while either dialog is open, until onClose gives it back.
    if (ShopCamera* cam = shopCamera.Get()) cam->GetGameObject()->SetActive(false);
}

void ShopWindow::OnPremItemClick(GameObject* item) {
    if (Lock() || !item || !priceLabels) return;
    const std::string& name = item->Name();
    int index = -1;
    for (int i = 0; i < kPremiumItems; ++i)
        if (name == "PremItem_" + std::to_string(i)) index = i;
    // Rejects objects with other names and items beyond the prices the server sent.
    if (index < 0 || index >= premiumPricesCount) return;
    // The theme set by initPremiumTab decides: a price in red leads to the money tab instead of a
    // dialog.
    if (ThemeOf(LabelIn(item, "item_price")) == TextColorTheme::RedText) {
        switchTab(kMoneyTab);
        return;
    }
    // Premium time is ordered by its number of days, not by the item's index.
    const int32_t days = kPremiumDays[index];
    const int32_t price = premiumPrices[static_cast<size_t>(index)];
    const std::string text = Log::FormatArgs(Helper::Localize("BuyPremiumText"), Helper::Localize(kPremiumNameKeys[index]));
    ConfirmWindowInfoRef dialog = ConfirmWindow::ShowConfirmWindow(
        ConfirmBtnType::YesNo, Helper::Localize("ShopBuyWindow_Title"), text, 0,
        [days](const WindowInfoRef& info) {
            auto* d = dynamic_cast<ConfirmWindowInfo*>(info.get());
            if (d && d->resultCode == ConfirmWindowControl::OkBtn)
                ShopOperations::SendBuy(ShopItemType::Premium, days, ShopCurrency::Gold, 0);
        },
        WindowShowFlags::DontCloseOther | WindowShowFlags::DontUseQueue, 21);
    dialog->textPos = {0.f, 45.f, 0.f};
    ShopOperations::AddPriceLine(*dialog, "icon_gold", ShopOperations::PlainPriceText(price));
}

void ShopWindow::UpdateMoney(ObjectProperty prop, const Value&, ObjectInfo& info) {
    ShopWindow* shop = Instance.Get();
    if (!InLobby() || !shop) return;
    // The amount is read from the player's record; the value passed along is not used.
    const int32_t amount = info.GetIntProperty(prop);
    if (shop->tanksShopItems)
        for (auto& [id, card] : *shop->tanksShopItems)
            if (TanksShopItem* c = card.Get()) c->UpdateCost(prop, amount);
    // The exchange tab shows whether the gold suffices, so it is refreshed with the cards.
    shop->updateBuySilverTabInfo();
}

void ShopWindow::updateBuySilverTabInfo() {
    GameObject* tab = BuySilverTab.Get();
    if (!tab) return;
    Helper::SetEnableBtn(Helper::FindChild(tab, "PrevBtn"), buySilverCurGold > 1);
    Helper::SetEnableBtn(Helper::FindChild(tab, "NextBtn"), buySilverCurGold < buySilverMaxGold);
    // Multiplied in 64 bits: 200 gold at a rate of 20000000 makes 4000000000, which does not fit
    // in an int32_t.
    if (engine::ui::Label* silver = LabelIn(tab, "silver_count"))
        silver->SetText(std::to_string(static_cast<int64_t>(buySilverCurGold) * SilverByGoldRate));
    engine::ui::Label* goldLbl = LabelIn(tab, "gold_count");
    if (goldLbl) goldLbl->SetText(std::to_string(buySilverCurGold));
    const bool shortOfGold = ShopOperations::PlayerGold() < buySilverCurGold;
    if (GameObject* lamp = Helper::FindChild(tab, "Lamp"))
        if (auto* sprite = lamp->GetComponent<engine::ui::Sprite>())
            sprite->SetColor(shortOfGold ? glm::vec4(1.f) : glm::vec4(glm::vec3(Constants::greenLampColor) / 255.f, 1.f));
    SetTheme(goldLbl, shortOfGold ? TextColorTheme::RedText : TextColorTheme::Gold);
}

void ShopWindow::OnBuySilverCounterChanged(float position) {
    if (Lock()) return;
    // The amount whose slider position this is; a position set by a step lands on its amount.
    const float amount = 1.f + static_cast<float>(buySilverMaxGold - 1) * std::clamp(position, 0.f, 1.f);
    // Rounded up after taking off a small tolerance. With a maximum of 200, position 0.5 is 100.5
    // and gives 101. A step to 50 sets 49 / 199, which may come back as 50.00001; without the
    // tolerance that would become 51.
    buySilverCurGold = std::clamp(static_cast<int32_t>(std::ceil(amount - 1e-3f)), 1, buySilverMaxGold);
    updateBuySilverTabInfo();
}

void ShopWindow::stepBuySilver(int delta) {
    if (Lock()) return;
    buySilverCurGold = std::clamp(buySilverCurGold + delta, 1, buySilverMaxGold);
    // Amount 1 sits at position 0 and the maximum at 1. A maximum of 1 leaves no range to divide
    // by.
    const float position = buySilverMaxGold > 1 ? static_cast<float>(buySilverCurGold - 1) /
                                                      static_cast<float>(buySilverMaxGold - 1)
                                                : 0.f;
    // The slider may report this to OnBuySilverCounterChanged, which arrives at the same amount.
    if (engine::ui::Slider* slider = buySilverCounter.Get()) slider->SetValue(std::clamp(position, 0.f, 1.f));
    updateBuySilverTabInfo();
}

void ShopWindow::OnBuySilverPrevBtn() { stepBuySilver(-1); }
void ShopWindow::OnBuySilverNextBtn() { stepBuySilver(1); }

void ShopWindow::OnBuySilver() {
    if (Lock()) return;
    // Too little gold leads to the money tab and sends nothing.
    if (ShopOperations::PlayerGold() < buySilverCurGold) {
        switchTab(kMoneyTab);
        return;
    }
    // For this kind of purchase the id argument carries the amount of gold to exchange.
    ShopOperations::SendBuy(ShopItemType::BuySilver, buySilverCurGold, ShopCurrency::Gold, 0);
}

// ---- the server's information ----

void ShopWindow::OnStartInit() { tanksShopInfo.reset(); }

void ShopWindow::OnTanksShopList(const Rows* rows) {
    // Filled even when no rows came, so the tab does not take an empty answer for a missing one.
    tanksShopInfo.emplace();
    std::vector<ObjectInfoRef> unknown;
    if (rows) {
        for (const engine::peer::Row& row : *rows) {
            const std::optional<int32_t> id = IntAt(row, 0);
            if (!id) {
                Log::warning("ShopWindow.OnTanksShopList - a price row without its tank is skipped");
                continue;
            }
            ObjectInfoRef record = Lobby::GetTankInfo(*id);
            // Tanks the lobby has no record of are left out of the list.
            if (!record) continue;
            // A row is read as far as it goes: a price it lacks means the tank is not sold for it.
            record->SetProperty(ObjectProperty::Gold, Value::Int32(IntAt(row, 1).value_or(-1)));
            record->SetProperty(ObjectProperty::Silver, Value::Int32(IntAt(row, 2).value_or(-1)));
            // When the row is too short for these two, the record keeps the values it had, unlike
            // the prices above.
            if (auto v = IntAt(row, 3)) record->SetProperty(ObjectProperty::MinLevel, Value::Int32(*v));
            if (auto v = IntAt(row, 4)) record->SetProperty(ObjectProperty::FullPrice, Value::Int32(*v));
            // Added to the flags already set. Lobby::OnShopSellOperationResult tests it to decide
            // whether a sold tank should return to the shop.
            record->SetProperty(ObjectProperty::ClientFlags,
                                Value::Int32(record->GetIntProperty(ObjectProperty::ClientFlags) |
                                             static_cast<int32_t>(TankClientFlags::ShopItem)));
            // The tank joins the list even without its template; UpdateTanksShopTab passes over it
            // until the ModelId is known.
            if (record->GetIntProperty(ObjectProperty::ModelId) < 0 && !OwnsTank(record)) unknown.push_back(record);
            tanksShopInfo->push_back(record);
        }
    }
    ShopWindow* shop = Instance.Get();
    // Old cards were built from earlier prices, so they go before the new list is shown.
    if (InLobby() && shop && shop->checkedTab) shop->discardCards();
    // With no templates to fetch, the step that follows their arrival is run directly.
    if (!unknown.empty()) Lobby::RequestTemplates(unknown);
    else OnTanksTemplateInfoCallback();
}

void ShopWindow::OnTanksTemplateInfoCallback() {
    // The wait covers both the price list and the templates, so it ends here and not when the list
    // arrives. Zero means that no wait is running.
    if (gPricesWait) {
        AnswerDeadline::End(gPricesWait);
        gPricesWait = 0;
    }
    // The cards are updated before the signal, so its listeners find them in place.
    UpdateShopTanks();
    ClientEvents::tankTemplatesArrived.Emit();
}

void ShopWindow::OnPremiumInfo(const std::vector<int32_t>* prices, int32_t secondsLeft) {
    // The server sends the time left, which is stored as an end point on the RealTime clock. Zero
    // stays zero and stands for no premium time.
    Lobby::SetPremiumEndTime(secondsLeft != 0
                                 ? static_cast<float>(engine::Time::RealTime()) + static_cast<float>(secondsLeft)
                                 : 0.f);
    // An answer without prices still updates the premium time and keeps the earlier prices.
    if (!prices) return;
    // A shorter price array prices only the first items; the others cannot be bought.
    premiumPricesCount = static_cast<int>(std::min<size_t>(prices->size(), kPremiumItems));
    for (int i = 0; i < kPremiumItems; ++i)
        premiumPrices[static_cast<size_t>(i)] = i < premiumPricesCount ? (*prices)[static_cast<size_t>(i)] : 0;
}

void ShopWindow::OnMoneyPriceList(int32_t silverByGoldRate) {
    SilverByGoldRate = silverByGoldRate;
    // The new rate changes the silver shown for the chosen amount.
    if (ShopWindow* shop = Instance.Get()) shop->updateBuySilverTabInfo();
}

bool ShopWindow::OnBuyShopItemResult(int32_t code, int32_t itemType, int32_t id, int32_t currencyType, int32_t param) {
    const auto type = static_cast<ShopItemType>(itemType);
    // Released before anything else, so success and failure both free the controls.
    ShopOperations::ReleaseBuy(type, id);
    ShopWindow* shop = Instance.Get();
    const bool shownInLobby = InLobby() && shop && shop->IsShown();
    if (code == 0) {
        switch (type) {
            case ShopItemType::BuySilver:
                if (shownInLobby) shop->Close(false);
                break;
            case ShopItemType::Premium:
                if (shownInLobby) {
                    if (Orvan::Sound::SoundController* sound = Orvan::Sound::SoundController::Instance())
                        sound->PlayJingle(Orvan::Sound::SoundEffectJingle::Premium, 0.6f);
                    shop->Close(false);
                }
                break;
            case ShopItemType::Tank:
                // AddTank also removes the tank's card from an existing shop window. The call
                // after it opens the offer only for a tank of level 1 or lower with a positive
                // sell price.
                Lobby::AddTank(id);
                if (InLobby()) Lobby::OnTankOfferClick(id);
                break;
            default: break;
        }
        // False tells the lobby that no failure dialog was shown here.
        return false;
    }
    Log::error("ShopWindow.OnBuyShopItemResult code={0} itemType={1} id={2} currencyType={3} param={4}", code, itemType,
               id, currencyType, param);
    // With the shop not on screen the failure is left to the lobby, which shows its own dialog on
    // false.
    if (!shownInLobby) return false;
    // The card view is hidden behind the failure dialog and given back when that closes, if the
    // window still exists.
    if (ShopCamera* cam = shop->shopCamera.Get()) cam->GetGameObject()->SetActive(false);
    engine::Ptr<ShopWindow> self = shop;
    ShopOperations::ShowBuyError([self] {
        if (ShopWindow* w = self.Get()) w->EnableShopCamera(true);
    });
    return true;
}
