/*
 * Runs the editor for the selected tank's kit of consumables, together with the server answers
 * behind it. The window works on a draft: initData copies the tank's slot ids, clicks on cards
 * change the draft and the local stock counts, OK sends the draft, and closing gives its items
 * back. The answer handlers update the shared catalogue and tank records first and look the window
 * up through Instance, since none may be open. Throughout, a positive slot id is an owned item, a
 * negative one is an item still to be bought, and 0 is an empty slot.
 */
#include "lobby/ConsumesWindow.h"

#include <algorithm>
#include <cmath>

#include "core/ClientEvents.h"
#include "core/ConfirmWindow.h"
#include "core/Constants.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TextThemeController.h"
#include "core/WindowsQueue.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Widget.h"
#include "lobby/HangarCamera.h"
#include "lobby/ShopOperations.h"
#include "lobby/HangarItem.h"
#include "lobby/KitWaits.h"
#include "lobby/Lobby.h"
#include "lobby/ShopConsumeItem.h"
#include "lobby/SpecialOfferWindow.h"
#include "lobby/TankTypes.h"
#include "net/ClientManager.h"
#include "net/MainPlayer.h"

ENGINE_COMPONENT(ConsumesWindow)
ENGINE_COMPONENT(KitDragArea)

using engine::GameObject;
using engine::peer::Value;

engine::Ptr<ConsumesWindow> ConsumesWindow::Instance;
// No value means the shop's list has not arrived yet, while an empty vector is a list that arrived
// with nothing usable. initData asks the server only in the first case.
std::optional<std::vector<ConsumeInfoRef>> ConsumesWindow::shopConsumesInfo;
// Outlives the window: clearDataPrev stores the scroll height in y, and the next window's Awake
// starts its view there.
std::optional<glm::vec3> ConsumesWindow::consumesSavedPos;

namespace {

WINDOW_SINGLETON(Consumes, ConsumesWindow, "GUI/Lobby/ConsumesWindow");

// The position in this array is the slot index, the same one that battlefieldKit, battlefieldKitId
// and GoldBit use, so the order must not change.
constexpr ObjectProperty kSlotProps[ConsumesWindow::consumesKitSize] = {
    ObjectProperty::Consume1_id, ObjectProperty::Consume2_id, ObjectProperty::Consume3_id};
// The low four bits of a tank's Flags belong to the kit. The other bits must pass through the kit
// code unchanged.
constexpr int32_t kKitBits = 15;

// A missing column and a column of another type both give nothing, so callers need a single test.
std::optional<int32_t> IntAt(const engine::peer::Row& row, size_t i) {
    if (i >= row.size()) return std::nullopt;
    if (const int32_t* v = row[i].AsInt32()) return *v;
    return std::nullopt;
}

// The pointer is borrowed from the tank item, and it is null without a lobby, a selected tank or
// its record.
ObjectInfo* SelectedTankInfo() {
    Lobby* lobby = Lobby::Instance.Get();
    HangarItem* tank = lobby ? lobby->SelectedTank() : nullptr;
    return tank && tank->tankInfo ? tank->tankInfo.get() : nullptr;
}

// Gives 2, 4 and 8 for slots 0, 1 and 2, all inside kKitBits; bit 0 is not used by any slot.
int32_t GoldBit(int slot) { return 2 << slot; }

}  // namespace

// ---- The catalogue ----

std::unordered_map<int32_t, ConsumeInfoRef>& ConsumesWindow::consumesInfo() { return ConsumeInfo::Catalogue(); }

ConsumeInfoRef ConsumesWindow::GetConsumeInfo(int32_t pTemplId) { return ConsumeInfo::Get(pTemplId); }

bool ConsumesWindow::ExistConsumeInfo(int32_t pTemplId) { return ConsumeInfo::Exists(pTemplId); }

// pCount may be negative, as when revertConsumes takes an item out. The sum is formed in 64 bits
// because clamping after a 32-bit overflow would come too late.
void ConsumesWindow::AddConsumeToStock(int32_t pTemplateId, int32_t pCount) {
    // Counts come from the server (gifts, rewards): the sum is held to the 32-bit range.
    if (ConsumeInfoRef info = GetConsumeInfo(pTemplateId))
        info->inStockCount = static_cast<int32_t>(
            std::clamp<int64_t>(static_cast<int64_t>(info->inStockCount) + pCount, INT32_MIN, INT32_MAX));
}

// Queues the id and marks the record as requested in one step, so an id that appears twice, or in
// a second list before the answer, is not asked for again.
bool ConsumesWindow::CollectForRequest(ConsumeInfo& info, std::vector<int32_t>& ids) {
    if (info.modelId != ConsumeInfo::ModelUnknown) return false;
    info.modelId = ConsumeInfo::ModelRequested;
    ids.push_back(info.templateId);
    return true;
}

void ConsumesWindow::OnConsumesShop(const std::vector<int32_t>* list) {
    // Done before the null test, so that even a missing list counts as received and the window
    // stops asking for it.
    shopConsumesInfo.emplace();
    std::vector<int32_t> request;
    if (list) {
        for (int32_t id : *list) {
            ConsumeInfoRef info = GetConsumeInfo(id);
            if (!info) continue;
            CollectForRequest(*info, request);
            shopConsumesInfo->push_back(info);
        }
    }
    if (!request.empty()) {
        ClientManager::SendConsumeTemplateInfo(request);
        return;
    }
    // With no description to wait for, the common ending runs at once. The null tells it that no
    // new descriptions came, so the lobby and the offer window are not notified.
    OnTemplateInfoCallback(nullptr);
}

void ConsumesWindow::OnConsumeTemplateInfo(const Rows* pList) {
    if (!pList || pList->empty()) {
        Log::warning("ConsumesWindow.OnConsumeTemplateInfo - WTF? pList == null || pList.Length == 0");
        // The kit window took the control lock while it waited for these records: an empty
        // answer still ends that wait, so the window stays usable and closable.
        KitWaits::End(KitWaits::shopList);
        SceneManager::SetLockControls(false);
        return;
    }
    for (const Row& row : *pList) {
        std::optional<int32_t> f[6];
        // All six columns must be integers before the first one is stored, so a row that does not
        // fit leaves its record as it was.
        bool ok = row.size() >= 6;
        for (size_t i = 0; ok && i < 6; ++i) ok = (f[i] = IntAt(row, i)).has_value();
        if (!ok) {
            Log::warning("ConsumesWindow.OnConsumeTemplateInfo - a template row that does not fit is skipped");
            continue;
        }
        ConsumeInfoRef info = GetConsumeInfo(*f[0]);
        if (!info) continue;
        info->modelId = *f[1];
        info->consumeType = static_cast<ConsumeType>(*f[2]);
        info->Param = *f[3];
        info->silverPrice = *f[4];
        info->goldPrice = *f[5];
    }
    OnTemplateInfoCallback(pList);
}

// The common ending of a shop list: reached from OnConsumesShop when nothing had to be requested,
// and from OnConsumeTemplateInfo when the rows have arrived. The wait and the lock end first,
// whatever the scene, while the window and lobby are touched only in lobby mode. The grid is
// rebuilt before windowContentLoaded is emitted, so listeners find the cards in place.
void ConsumesWindow::OnTemplateInfoCallback(const Rows* pList) {
    KitWaits::End(KitWaits::shopList);
    SceneManager::SetLockControls(false);
    if (SceneManager::gameMode == GameMode::Lobby) {
        if (ConsumesWindow* window = Instance.Get(); window && window->IsShown()) {
            window->UpdateConsumesGrid();
            ClientEvents::windowContentLoaded.Emit(WindowType::Consumes);
        }
        if (pList) {
            if (Lobby* lobby = Lobby::Instance.Get()) lobby->OnConsumesTemplateInfoCallback();
            if (SpecialOfferWindow* offer = SpecialOfferWindow::Instance.Get(); offer && offer->IsShown())
                offer->OnConsumesTemplateInfoCallback();
        }
    }
    ClientEvents::consumesDescribed.Emit();
}

void ConsumesWindow::OnConsumesInStock(const Rows* pList) {
    // The list is taken as the full stock: an item it does not mention ends at 0, and a null list
    // empties everything.
    for (auto& [id, info] : consumesInfo()) info->inStockCount = 0;
    if (pList) {
        for (const Row& row : *pList) {
            const std::optional<int32_t> id = IntAt(row, 0), count = IntAt(row, 1);
            if (!id || !count) {
                Log::warning("ConsumesWindow.OnConsumesInStock - a stock row that does not fit is skipped");
                continue;
            }
            if (ConsumeInfoRef info = GetConsumeInfo(*id)) info->inStockCount = *count;
        }
    }
    if (SceneManager::gameMode == GameMode::Lobby)
        if (ConsumesWindow* window = Instance.Get(); window && window->IsShown()) window->UpdateConsumesGrid();
}

// ---- The kit's answers ----

std::optional<int> ConsumesWindow::SlotIndexOfName(std::string_view name) {
    if (name.empty()) return std::nullopt;
    const char last = name.back();
    // 'ConsumeItem_2' gives 2, while '3' as the last character is out of range for three slots.
    // Only one digit is read, so the scheme cannot name more than ten slots.
    if (last < '0' || last >= '0' + consumesKitSize) return std::nullopt;
    return last - '0';
}

// Undoes the draft's effect on the stock counts. Owned items of the given kit go back, then the
// owned items of the selected tank's stored kit are taken out again. If the tank stores 5 and the
// draft holds 7, the stock of 7 rises by one and that of 5 falls by one. Negative ids are skipped
// because they never took anything from stock.
void ConsumesWindow::revertConsumes(const std::vector<int32_t>& pConsumesId) {
    for (int32_t id : pConsumesId)
        if (id > 0) AddConsumeToStock(id, 1);
    if (ObjectInfo* tank = SelectedTankInfo())
        for (ObjectProperty prop : kSlotProps) {
            const int32_t id = tank->GetIntProperty(prop);
            if (id > 0) AddConsumeToStock(id, -1);
        }
}

void ConsumesWindow::OnTankCombatKitResult(int32_t code, int32_t tankId, int32_t tankSettings,
                                           const std::vector<int32_t>* consumes) {
    // The wait and the lock end before the code is examined, so a refusal frees the controls too.
    KitWaits::End(KitWaits::kit);
    SceneManager::SetLockControls(false);
    if (code != 0) {
        if (consumes) revertConsumes(*consumes);
        Log::warning("ConsumesWindow.OnTankCombatKitResult(code={0}, tankId={1})", code, tankId);
        return;
    }
    ObjectInfoRef info = Lobby::tanksInfo.contains(tankId) ? Lobby::GetTankInfo(tankId) : nullptr;
    const size_t length = consumes ? consumes->size() : 0;
    // The loop below reads one id per slot, so a shorter list has to be turned away here. Entries
    // beyond the kit size are ignored.
    if (!info || length < static_cast<size_t>(consumesKitSize)) {
        Log::error("ConsumesWindow.OnTankCombatKitResult - can't find tank with Id={0} consumes.Length={1} consumesKitSize={2}",
                   tankId, length, consumesKitSize);
        return;
    }
    // Only the kit bits are replaced: stored flags 0x35 with settings 0x0A give 0x30 | 0x0A =
    // 0x3A.
    const int32_t flags = (info->GetIntProperty(ObjectProperty::Flags) & ~kKitBits) | (tankSettings & kKitBits);
    info->SetProperty(ObjectProperty::Flags, Value::Int32(flags));
    bool toBuy = false;
    for (int i = 0; i < consumesKitSize; ++i) {
        const int32_t id = (*consumes)[static_cast<size_t>(i)];
        info->SetProperty(kSlotProps[i], Value::Int32(id));
        toBuy = toBuy || id < 0;
    }
    Lobby* lobby = Lobby::Instance.Get();
    // With something left to buy, the panel is not refreshed here. OnBuyConsumeResult does it once
    // the purchases are answered and the slot ids have turned positive.
    if (toBuy) Lobby::BuyConsumes(tankId);
    else if (lobby) lobby->UpdateConsumesPanel();
}

void ConsumesWindow::OnBuyConsumeResult(int32_t code, int32_t itemType, int32_t id, int32_t currencyType, int32_t param) {
    // Waits are kept per item id, and the lock below carries the id in its name, so several
    // purchases can be open at once and each answer ends only its own.
    if (auto it = KitWaits::buys.find(id); it != KitWaits::buys.end()) {
        AnswerDeadline::End(it->second);
        KitWaits::buys.erase(it);
    }
    SceneManager::SetLockControls("BuyConsume_" + std::to_string(id), false);
    if (code != 0) {
        Log::error("ConsumesWindow.OnBuyConsumeResult code={0} itemType={1} id={2} currencyType={3} param={4}", code,
                   itemType, id, currencyType, param);
        ConfirmWindow::ShowConfirmWindowKey(ConfirmBtnType::Ok, "ShopBuyWindow_Title", "ShopWindow_Err", 1000, nullptr,
                                            WindowShowFlags::DontCloseOther | WindowShowFlags::DontUseQueue, 21);
        return;
    }
    // param is used as the id of the tank the item was bought for.
    ObjectInfoRef info = Lobby::tanksInfo.contains(param) ? Lobby::GetTankInfo(param) : nullptr;
    if (!info) {
        Log::error("ConsumesWindow.OnBuyConsumeResult info==null for param={0}", param);
        return;
    }
    for (ObjectProperty prop : kSlotProps) {
        // One answer settles one slot, the first that holds the negated id: a kit of {-5, 8, -9}
        // becomes {5, 8, -9} for id 5. Leaving after the first match keeps a second slot with the
        // same id waiting for its own answer.
        if (info->GetIntProperty(prop) != -id) continue;
        info->SetProperty(prop, Value::Int32(id));
        Lobby* lobby = Lobby::Instance.Get();
        HangarItem* selected = lobby ? lobby->SelectedTank() : nullptr;
        // While another purchase still holds the lock, the refresh is left to its answer. The
        // panel also stays as it is when the player has meanwhile selected a different tank.
        if (SceneManager::gameMode == GameMode::Lobby && selected && selected->TemplateId() == param &&
            !SceneManager::LockControlsCause().starts_with("BuyConsume_"))
            lobby->UpdateConsumesPanel();
        return;
    }
}

// ---- The window ----

void ConsumesWindow::Show(const std::string& pSelectedSlotName) {
    if (!Instance) Helper::CreateChild(SceneManager::sceneSpecificRoot.Get(), "GUI/Lobby/ConsumesWindow", true);
    // The slot name travels as the request's data and is read back by applyData, which expects a
    // std::string there.
    auto request = std::make_shared<WindowInfoParams>(WindowType::Consumes, SceneTypeFlags::Lobby,
                                                      WindowInfoFlags::RemoveAfterChangeScene, 0, pSelectedSlotName);
    WindowsQueue::AddWindow(request);
}

GameObject* ConsumesWindow::find(std::string_view name) const { return Helper::FindChild(GetGameObject(), name); }

void ConsumesWindow::Awake() {
    Instance = this;
    // The callbacks below capture this handle instead of the raw pointer and look the window up on
    // each call, doing nothing when it yields null.
    engine::Ptr<ConsumesWindow> self = this;
    for (int i = 0; i < consumesKitSize; ++i) {
        GameObject* slot = find("ConsumeItem_" + std::to_string(i));
        auto* toggle = slot ? slot->GetComponent<engine::ui::Toggle>() : nullptr;
        if (!toggle) {
            Log::error("ConsumesWindow.Awake - no slot toggle 'ConsumeItem_{0}'", i);
            continue;
        }
        slotToggles[static_cast<size_t>(i)] = toggle;
        GameObject* icon = Helper::FindChild(slot, "icon");
        battlefieldKitIcons[static_cast<size_t>(i)] = icon ? icon->GetComponent<engine::ui::Sprite>() : nullptr;
        // The slot index is the last character of the toggle's name, checked to be a slot.
        const std::optional<int> index = SlotIndexOfName(slot->Name());
        if (!index) {
            Log::error("ConsumesWindow.Awake - the slot '{0}' names no slot 0..2", slot->Name());
            continue;
        }
        toggle->Changed.Connect([self, index](bool on) {
            if (ConsumesWindow* w = self.Get()) w->OnConsumeItemSlotChanged(*index, on);
        });
    }
    if (GameObject* go = find("AutoRechargeChk")) autoRechargeChk = go->GetComponent<engine::ui::Toggle>();
    if (GameObject* go = find("silverTotal")) totalSilverLbl = go->GetComponent<engine::ui::Label>();
    if (GameObject* go = find("goldTotal")) totalGoldLbl = go->GetComponent<engine::ui::Label>();
    if (GameObject* go = find("TankNameTitleLbl")) tankNameTitleLbl = go->GetComponent<engine::ui::Label>();
    if (GameObject* go = find("ConsumesListGrid")) consumesListGrid = go->GetComponent<engine::ui::Grid>();
    consumesListScrollBar = find("ConsumesListScrollBar");
    if (auto* bar = consumesListScrollBar ? consumesListScrollBar->GetComponent<engine::ui::ScrollBar>() : nullptr)
        bar->Changed.Connect([self](float value) {
            if (ConsumesWindow* w = self.Get()) w->OnScrollbarChanged(value);
        });
    if (GameObject* go = find("OkBtn")) {
        okBtn = go->GetComponent<engine::ui::Button>();
        if (okBtn)
            okBtn->Clicked.Connect([self] {
                if (ConsumesWindow* w = self.Get()) w->OnOkClick();
            });
    }
    loadingStatus = find("LoadingStatus");

    // The list view: a clipped panel between the two border markers, the grid moving under it.
    GameObject* borders = find("ConsumesCameraBorders");
    GameObject* topLeft = Helper::FindChild(borders, "TopLeftBorder");
    GameObject* bottomRight = Helper::FindChild(borders, "BottomRightBorder");
    if (borders && topLeft && bottomRight && consumesListGrid) {
        // The view lives under the interface root, outside the window's animated container, and is
        // switched on only while the window is fully shown.
        GameObject* parent = SceneManager::UIRoot2DGO ? SceneManager::UIRoot2DGO.Get() : borders->GetTransform().Parent()->GetGameObject();
        GameObject* cam = Helper::CreateChild(parent, "GUI/Lobby/Consumes_Camera", false);
        if (cam) {
            const engine::Transform& p = parent->GetTransform();
            // The markers and the view have different parents, so each marker's origin goes
            // through world space into the space of the view's parent. The midpoint becomes the
            // view's position and the differences its size: x of -200 and 200 give centre 0 and
            // width 400.
            const glm::vec3 a = p.InverseTransformPoint(topLeft->GetTransform().TransformPoint(glm::vec3(0.f)));
            const glm::vec3 b = p.InverseTransformPoint(bottomRight->GetTransform().TransformPoint(glm::vec3(0.f)));
            cam->GetTransform().SetLocalPosition({(a.x + b.x) / 2.f, (a.y + b.y) / 2.f, 0.f});
            const glm::vec2 size{std::abs(b.x - a.x), std::abs(a.y - b.y)};
            if (auto* panel = cam->GetComponent<engine::ui::Panel>()) panel->SetClipRegion({0.f, 0.f}, size);
            if (auto* collider = cam->GetComponent<engine::ui::Collider>()) collider->SetSize(size);
            consumesCamera = cam->GetComponent<HangarCamera>();
            GameObject* grid = consumesListGrid->GetGameObject();
            grid->GetTransform().SetParent(&cam->GetTransform(), engine::Placement::KeepLocal);
            // Centre of the first card, placed so that its upper edge meets the upper edge of the
            // view. A view 400 high with cells of 100 gives 200 - 50 = 150.
            const glm::vec3 top{0.f, size.y / 2.f - CellHeight() / 2.f, 0.f};
            if (HangarCamera* c = consumesCamera.Get()) {
                c->SetContent(grid, top, cameraPositionBounds[1]);
                c->scrollStep = CellHeight();
                // Drags on the view go through DragView, so they meet the same verticalDrag test
                // and limits as drags on the window's background.
                c->dragOverride = [self](glm::vec2 delta) {
                    if (ConsumesWindow* w = self.Get()) w->DragView(-delta.y);
                };
                // The very first window records the height the camera starts with; later ones
                // return to the height saved when the previous window was hidden.
                if (!consumesSavedPos) consumesSavedPos = glm::vec3(cameraPositionBounds[0], c->Height(), 0.f);
                else c->SetHeight(consumesSavedPos->y);
            }
            if (SceneManager* m = SceneManager::Instance.Get()) m->AddCamera(CameraType::Consumes_Camera, cam);
            cam->SetActive(false);
        }
    }
    if (GameObject* bg = find("ConsumesWindow_bg"))
        if (auto* area = bg->GetComponent<KitDragArea>()) area->window = this;
    WindowBase::Awake();
}

void ConsumesWindow::OnDestroy() {
    // Only the registered window clears the pointer, so destroying an older one cannot unregister
    // its successor.
    if (Instance.Get() == this) Instance = nullptr;
}

float ConsumesWindow::CellHeight() const { return consumesListGrid ? consumesListGrid->CellHeight() : 0.f; }
float ConsumesWindow::ViewPosition() const { return consumesCamera ? consumesCamera->Height() : cameraPositionBounds[1]; }

void ConsumesWindow::setViewPosition(float y) {
    // Index 1 is the upper limit and index 3 the lower one. std::clamp requires them in that
    // order, which repositionList keeps by setting the lower limit at or below the upper.
    y = std::clamp(y, cameraPositionBounds[3], cameraPositionBounds[1]);
    if (HangarCamera* c = consumesCamera.Get()) c->SetHeight(y);
}

void ConsumesWindow::DragView(float deltaY) {
    // verticalDrag is set by repositionList and stays false while the cards fit the view without
    // scrolling.
    if (!consumesCamera || !verticalDrag) return;
    setViewPosition(ViewPosition() + deltaY);
}

void ConsumesWindow::initData(const WindowInfoRef&) {
    const bool listCached = shopConsumesInfo.has_value();
    if (!listCached) {
        // The earlier wait is ended before its handle is overwritten; otherwise nothing could end
        // it any more. The kit waits below follow the same order.
        KitWaits::End(KitWaits::shopList);
        KitWaits::shopList = AnswerDeadline::Begin("ConsumesShop");
        if (GameObject* go = loadingStatus.Get()) go->SetActive(true);
        ClientManager::SendConsumesShop();
    } else if (GameObject* go = loadingStatus.Get()) {
        go->SetActive(false);
    }
    ObjectInfo* tank = SelectedTankInfo();
    tankTemplateId = tank ? tank->TemplateId() : 0;
    for (int i = 0; i < consumesKitSize; ++i) {
        const int32_t id = tank ? tank->GetIntProperty(kSlotProps[i]) : 0;
        // The raw id must be stored before the call, because init mode reads the slot's id instead
        // of being told it. The catalogue is keyed by the positive id, hence the std::abs.
        battlefieldKitId[static_cast<size_t>(i)] = id;
        battlefieldKit[static_cast<size_t>(i)] = nullptr;
        SetBattlefieldKitItemInfo(i, GetConsumeInfo(std::abs(id)), true);
    }
    // Must come after the slots are filled: ClearConsumesPanel looks at their ids to decide
    // whether there is anything to clear and send.
    if (ClientQueries::IsTutorial()) ClearConsumesPanel();
    else if (Lobby* lobby = Lobby::Instance.Get()) lobby->SetMoneyPanelDepth(11);
    if (tankNameTitleLbl) tankNameTitleLbl->SetText(tank ? tank->GetStringProperty(ObjectProperty::Name) : std::string());
    if (okBtn) okBtn->GetGameObject()->SetActive(!Lobby::PrepareBattleInfo.IsWaitingForFight());
    if (autoRechargeChk)
        autoRechargeChk->Set(tank && (tank->GetIntProperty(ObjectProperty::Flags) & FlagBits(TankSettings::AutoRefill)) != 0);
    UpdateConsumesGrid();
    // With the shop's list kept from before no answer comes: the cards are filled now.
    if (listCached) ClientEvents::windowContentLoaded.Emit(WindowType::Consumes);
}

void ConsumesWindow::applyData(const WindowInfoRef& request) {
    // The pointer form of any_cast yields null instead of throwing when the request carries no
    // string, and then no slot is preselected.
    const std::string* name = request ? std::any_cast<std::string>(&request->data) : nullptr;
    for (auto& toggle : slotToggles) {
        engine::ui::Toggle* t = toggle.Get();
        if (!t) continue;
        if (name && !name->empty() && *name == t->GetGameObject()->Name()) t->Set(true);
        Helper::SetEnableChk(t, !ClientQueries::IsTutorial());
    }
}

void ConsumesWindow::applyDataFinish(const WindowInfoRef&) {
    // If the cards are not there yet, the view stays off, and repositionList switches it on after
    // the list has arrived.
    if (consumesCamera && consumesListGrid && !consumesListGrid->ChildList().empty())
        consumesCamera->GetGameObject()->SetActive(true);
}

void ConsumesWindow::clearDataPrev() {
    if (HangarCamera* c = consumesCamera.Get()) {
        // The height is read before the view is hidden, so that the next window can open at the
        // same place.
        consumesSavedPos = glm::vec3(cameraPositionBounds[0], c->Height(), 0.f);
        c->GetGameObject()->SetActive(false);
    }
}

void ConsumesWindow::closeFinish() {
    if (Lobby* lobby = Lobby::Instance.Get()) lobby->SetMoneyPanelDepth(3);
}

// Puts pInfo into a slot, or empties the slot when it is null, and keeps the stock counts in step.
// With initMode the caller has already stored the tank's own id in the slot; without it, the id is
// worked out here from the stock.
void ConsumesWindow::SetBattlefieldKitItemInfo(int pSlotIndex, const ConsumeInfoRef& pInfo, bool initMode) {
    const size_t i = static_cast<size_t>(pSlotIndex);
    // An owned item that leaves the slot returns to stock. One with a negative id took nothing, so
    // nothing is given back.
    if (!initMode && battlefieldKit[i] && battlefieldKitId[i] > 0) battlefieldKit[i]->inStockCount += 1;
    engine::ui::Sprite* icon = battlefieldKitIcons[i].Get();
    if (!pInfo) {
        if (icon) icon->GetGameObject()->SetActive(false);
        battlefieldKit[i] = nullptr;
        battlefieldKitId[i] = 0;
        return;
    }
    if (icon) {
        icon->GetGameObject()->SetActive(true);
        icon->SetSpriteName(pInfo->ConsumeIconName());
    }
    battlefieldKit[i] = pInfo;
    int32_t& id = battlefieldKitId[i];
    if (initMode) {
        // An item stored as still to be bought is served from stock if some has turned up since:
        // id -7 with 2 in stock becomes id 7 with 1 left. A positive id changes nothing, because
        // the stock counts do not include items already in a kit.
        if (id < 0 && pInfo->inStockCount > 0) {
            pInfo->inStockCount -= 1;
            id = -id;
        }
        return;
    }
    id = pInfo->templateId;
    pInfo->inStockCount -= 1;
    // Going below zero shows that there was nothing to take, so the count returns to 0 and the id
    // turns negative. Template 7 with 1 in stock gives id 7 and stock 0; with none in stock it
    // gives id -7 and stock 0.
    if (pInfo->inStockCount < 0) {
        pInfo->inStockCount = 0;
        id = -id;
    }
}

ConsumeInfo* ConsumesWindow::SelectedItemInfo() const { return battlefieldKit[static_cast<size_t>(battlefieldKitSlotindex)].get(); }

ShopConsumeItem* ConsumesWindow::GetShopConsumeItem(int32_t templId) const {
    auto it = shopConsumeItems.find(templId);
    return it == shopConsumeItems.end() ? nullptr : it->second.Get();
}

void ConsumesWindow::updateCards() {
    for (auto& [id, card] : shopConsumeItems)
        if (ShopConsumeItem* c = card.Get()) c->UpdateData();
}

void ConsumesWindow::OnConsumeItemSlotChanged(int pSlotIndex, bool on) {
    // A toggle also reports being switched off, which must not move the selection.
    if (!on) return;
    battlefieldKitSlotindex = pSlotIndex;
    updateCards();
    setCameraToItem();
}

void ConsumesWindow::setCameraToItem() {
    if (ConsumeInfo* info = SelectedItemInfo()) ScrollCameraToItem(info->templateId);
}

void ConsumesWindow::OnItemClick(ShopConsumeItem* pItem) {
    if (SceneManager::LockControls() || !pItem || !pItem->Info()) return;
    const ConsumeInfoRef& c = pItem->Info();
    bool placed = false;
    // Looks for a slot the click applies to. The same item there is taken out, and a different
    // item of the same type is replaced, so a click does not put a second item of one type beside
    // the first.
    for (int i = 0; i < consumesKitSize && !placed; ++i) {
        const ConsumeInfoRef& slot = battlefieldKit[static_cast<size_t>(i)];
        if (!slot) continue;
        if (slot == c) {
            SetBattlefieldKitItemInfo(i, nullptr, false);
            placed = true;
        } else if (slot->consumeType == c->consumeType) {
            // slot refers into battlefieldKit, so it is null after this call and must not be read
            // again. c belongs to the card and stays valid.
            SetBattlefieldKitItemInfo(i, nullptr, false);
            SetBattlefieldKitItemInfo(i, c, false);
            placed = true;
        }
    }
    if (!placed) {
        // With no related item in the kit, the selected slot takes the new one, even when that
        // means pushing out an item of another type.
        if (battlefieldKit[static_cast<size_t>(battlefieldKitSlotindex)])
            SetBattlefieldKitItemInfo(battlefieldKitSlotindex, nullptr, false);
        SetBattlefieldKitItemInfo(battlefieldKitSlotindex, c, false);
    }
    selectEmptySlot();
    updateCards();
    MarkCostChanged();
    // Looked up again after the change, because the same click may have put the item in or taken
    // it out.
    const bool inKit = std::any_of(battlefieldKit.begin(), battlefieldKit.end(), [&](const ConsumeInfoRef& s) { return s == c; });
    ClientEvents::kitConsumeSelected.Emit(c->templateId, inKit);
}

// Moves the selection to a slot that can take the next item: the current one if it is empty,
// otherwise the first empty one. A full kit leaves it where it is. With slot 0 selected and only
// slots 1 and 2 empty, slot 1 is chosen.
void ConsumesWindow::selectEmptySlot() {
    int target = -1;
    if (!battlefieldKit[static_cast<size_t>(battlefieldKitSlotindex)]) target = battlefieldKitSlotindex;
    for (int i = 0; target < 0 && i < consumesKitSize; ++i)
        if (!battlefieldKit[static_cast<size_t>(i)]) target = i;
    if (target < 0) return;
    if (engine::ui::Toggle* t = slotToggles[static_cast<size_t>(target)].Get()) {
        // Switching a toggle on is expected to reach OnConsumeItemSlotChanged, which stores the
        // index. A toggle that is already on has no change to report, so the index is written
        // directly.
        if (t->Value()) battlefieldKitSlotindex = target;
        else t->Set(true);
    } else {
        battlefieldKitSlotindex = target;
    }
}

void ConsumesWindow::UpdateBattlefieldKitCost() {
    int64_t silverSum = 0, goldSum = 0;  // sums of server prices: 64 bits cannot wrap
    bool anySlot = false;
    for (int i = 0; i < consumesKitSize; ++i) {
        const ConsumeInfoRef& info = battlefieldKit[static_cast<size_t>(i)];
        anySlot = anySlot || info;
        // Only items still to be bought cost anything. With ids {4, -7, -9}, item 7 at 300 silver
        // and item 9 bought for 20 gold, the totals are 300 and 20.
        if (!info || battlefieldKitId[static_cast<size_t>(i)] >= 0) continue;
        ShopConsumeItem* card = GetShopConsumeItem(info->templateId);
        if (!card) continue;
        // A price of -1 means "not sold in that currency": it is never summed.
        if (card->GoldBuy()) {
            if (info->goldPrice >= 0) goldSum += info->goldPrice;
        } else if (info->silverPrice >= 0) {
            silverSum += info->silverPrice;
        }
    }
    silverTotal = ShopOperations::ClampPrice(silverSum);
    goldTotal = ShopOperations::ClampPrice(goldSum);
    if (engine::ui::Toggle* chk = autoRechargeChk.Get()) {
        Helper::SetEnableChk(chk, anySlot);
        for (const char* part : {"Checkmark", "LampOff"})
            if (GameObject* go = Helper::FindChild(chk->GetGameObject(), part))
                if (auto* s = go->GetComponent<engine::ui::Sprite>()) s->SetColor(anySlot ? glm::vec4(1.f) : Constants::disableColor);
    }
    ObjectInfoRef player = MainPlayer::MainPlayerInfo();
    // Without a player record both balances count as 0, so a kit that costs anything turns its
    // total red and disables the OK button.
    const int32_t silver = player ? player->GetIntProperty(ObjectProperty::Silver) : 0;
    const int32_t gold = player ? player->GetIntProperty(ObjectProperty::Gold) : 0;
    if (engine::ui::Label* l = totalSilverLbl.Get()) {
        l->SetText(std::to_string(silverTotal));
        l->SetColor(TextThemeController::GetColorTheme(silver < silverTotal ? TextColorTheme::RedText : TextColorTheme::Violet));
    }
    if (engine::ui::Label* l = totalGoldLbl.Get()) {
        l->SetText(std::to_string(goldTotal));
        l->SetColor(TextThemeController::GetColorTheme(gold < goldTotal ? TextColorTheme::RedText : TextColorTheme::Gold));
    }
    Helper::SetEnableBtn(okBtn.Get(), silver >= silverTotal && gold >= goldTotal);
}

void ConsumesWindow::OnOkClick() {
    if (Lock()) return;
    ObjectInfo* tank = SelectedTankInfo();
    if (tank) {
        const int32_t stored = tank->GetIntProperty(ObjectProperty::Flags);
        // Starts from the flags outside the kit and builds the kit bits anew, so a gold choice
        // that was dropped does not linger. Slots 0 and 2 bought for gold add 2 | 8 = 10.
        int32_t s = stored & ~kKitBits;
        for (int i = 0; i < consumesKitSize; ++i) {
            const ConsumeInfoRef& info = battlefieldKit[static_cast<size_t>(i)];
            if (!info) continue;
            ShopConsumeItem* card = GetShopConsumeItem(info->templateId);
            if (!card) {
                Log::error("ConsumesWindow.OnOkClick in shopConsumeItems no value for battlefieldKit[i].templateId={0}",
                           info->templateId);
                continue;
            }
            if (card->GoldBuy()) s |= GoldBit(i);
        }
        bool changed = false;
        for (int i = 0; i < consumesKitSize; ++i) {
            const int32_t id = battlefieldKitId[static_cast<size_t>(i)];
            // An id still to be bought counts as a change even if the tank stores the same one,
            // because it is the answer to this request that starts the purchase.
            changed = changed || id < 0 || id != tank->GetIntProperty(kSlotProps[i]);
        }
        if (autoRechargeChk && autoRechargeChk->Value()) s |= FlagBits(TankSettings::AutoRefill);
        if (changed || s != stored) {
            KitWaits::End(KitWaits::kit);
            KitWaits::kit = AnswerDeadline::Begin("TankCombatKit");
            ClientManager::SendTankCombatKit(tank->TemplateId(), s,
                                             std::vector<int32_t>(battlefieldKitId.begin(), battlefieldKitId.end()));
        }
    }
    // Confirming and closing happen even when nothing had to be sent.
    ClientEvents::kitConfirmed.Emit();
    Close(false);
}

void ConsumesWindow::OnClose(GameObject*) {
    if (Lock()) return;
    // The draft is dropped, so its items return to stock before the window goes. OnOkClick does
    // not do this, since there the draft becomes the requested kit.
    revertConsumes(std::vector<int32_t>(battlefieldKitId.begin(), battlefieldKitId.end()));
    Close(false);
}

void ConsumesWindow::ClearConsumesPanel() {
    bool emptied = false;
    for (int i = 0; i < consumesKitSize; ++i) {
        // Empty slots are skipped so that a kit with nothing in it leaves emptied false and sends
        // no request.
        if (battlefieldKitId[static_cast<size_t>(i)] == 0) continue;
        SetBattlefieldKitItemInfo(i, nullptr, false);
        emptied = true;
    }
    ObjectInfo* tank = SelectedTankInfo();
    if (!emptied || !tank) return;
    KitWaits::End(KitWaits::kit);
    KitWaits::kit = AnswerDeadline::Begin("TankCombatKit");
    // The stored flags go back unchanged; only the ids are zeroed.
    ClientManager::SendTankCombatKit(tank->TemplateId(), tank->GetIntProperty(ObjectProperty::Flags),
                                     std::vector<int32_t>(consumesKitSize, 0));
}

void ConsumesWindow::UpdateConsumesGrid() {
    // Before the shop's list has arrived there is nothing to lay out. OnTemplateInfoCallback calls
    // this method again when it has.
    if (!shopConsumesInfo || !consumesListGrid) return;
    GameObject* grid = consumesListGrid->GetGameObject();
    if (GameObject* go = loadingStatus.Get()) go->SetActive(false);
    grid->SetActive(true);
    // The sort is stable, so items that compare equal keep their places from one rebuild to the
    // next.
    std::stable_sort(shopConsumesInfo->begin(), shopConsumesInfo->end(), [](const ConsumeInfoRef& a, const ConsumeInfoRef& b) {
        return ConsumeInfo::CompareConsume(a.get(), b.get()) < 0;
    });
    // Cards are kept for the window's life; taking them out of the grid parks them under the window.
    for (auto& [id, card] : shopConsumeItems)
        if (ShopConsumeItem* c = card.Get()) {
            c->GetGameObject()->GetTransform().SetParent(&GetGameObject()->GetTransform(), engine::Placement::KeepLocal);
            c->GetGameObject()->SetActive(false);
        }
    for (const ConsumeInfoRef& info : *shopConsumesInfo) {
        // A negative modelId marks a record whose description has not come yet. One such record
        // hides the whole grid behind the loading sign until the next rebuild.
        if (info->modelId < 0) {
            if (GameObject* go = loadingStatus.Get()) go->SetActive(true);
            grid->SetActive(false);
            break;
        }
        ShopConsumeItem* card = GetShopConsumeItem(info->templateId);
        // A card is created and initialised once per template id; on later rebuilds it is only put
        // back into the grid. The cards are parented in sorted order.
        if (card) {
            card->GetGameObject()->GetTransform().SetParent(&grid->GetTransform(), engine::Placement::KeepLocal);
            card->GetGameObject()->SetActive(true);
        } else {
            GameObject* go = Helper::CreateChild(grid, "GUI/Lobby/ShopConsumeItem", false,
                                                 "ShopConsumeItem_" + std::to_string(info->templateId));
            card = go ? go->GetComponent<ShopConsumeItem>() : nullptr;
            if (!card) continue;
            shopConsumeItems[info->templateId] = card;
            card->Init(info);
        }
        card->UpdateData();
    }
    consumesListGrid->Reposition();
    // The slots' icons follow the descriptions that have arrived since they were filled.
    for (int i = 0; i < consumesKitSize; ++i)
        if (const ConsumeInfoRef& info = battlefieldKit[static_cast<size_t>(i)])
            if (engine::ui::Sprite* icon = battlefieldKitIcons[static_cast<size_t>(i)].Get()) icon->SetSpriteName(info->ConsumeIconName());
    ObjectInfo* tank = SelectedTankInfo();
    const int32_t flags = tank ? tank->GetIntProperty(ObjectProperty::Flags) : 0;
    // The currency shown on a kit item's card comes from the tank's stored flags: a value of 4
    // marks slot 1 as bought for gold, since 2 << 1 = 4.
    for (int i = 0; i < consumesKitSize; ++i)
        if (const ConsumeInfoRef& info = battlefieldKit[static_cast<size_t>(i)])
            if (ShopConsumeItem* card = GetShopConsumeItem(info->templateId)) card->SetGoldBuy((flags & GoldBit(i)) != 0);
    StartRoutine("repositionList", repositionList());
    MarkCostChanged();
}

// Works out the scroll range over two frames after a rebuild, with the view hidden meanwhile. The
// camera and the bar are looked up again after each pause instead of being kept across it.
engine::Routine ConsumesWindow::repositionList() {
    if (HangarCamera* c = consumesCamera.Get()) c->GetGameObject()->SetActive(false);
    co_await engine::NextFrame{};
    const int n = consumesListGrid ? static_cast<int>(consumesListGrid->ChildList().size()) : 0;
    const bool scroll = n > visibleCards;
    if (GameObject* bar = consumesListScrollBar.Get()) bar->SetActive(scroll);
    verticalDrag = scroll;
    if (n == 0) co_return;
    // Taken before the limits change and before the bar is set to 0, because a change reported by
    // the bar would move the view to the top. It is put back after the next pause, clamped to the
    // new range.
    const float kept = ViewPosition();
    const float y = cameraPositionBounds[1];
    // The lower limit lies one cell further down for each card that does not fit, plus a margin of
    // 8. Three extra cards of height 100 below an upper limit of 0 give -308. When the cards all
    // fit, both limits are equal and the view cannot move.
    cameraPositionBounds[3] = scroll ? y - CellHeight() * static_cast<float>(n - visibleCards) - 8.f : y;
    if (GameObject* bar = consumesListScrollBar.Get())
        if (auto* slider = bar->GetComponent<engine::ui::ScrollBar>()) slider->SetValue(0.f);
    co_await engine::NextFrame{};
    setViewPosition(kept);
    // If the window is still opening, the view stays off here and applyDataFinish switches it on.
    if (HangarCamera* c = consumesCamera.Get()) c->GetGameObject()->SetActive(processState == WindowProcessState::Shown);
    setCameraToItem();
}

void ConsumesWindow::ScrollCameraToItem(ShopConsumeItem* pItem) {
    if (pItem && pItem->Info()) ScrollCameraToItem(pItem->Info()->templateId);
}

void ConsumesWindow::ScrollCameraToItem(int32_t pTemplId) {
    if (!consumesListGrid) return;
    const std::vector<engine::Transform*> cards = consumesListGrid->ChildList();
    if (static_cast<int>(cards.size()) <= visibleCards) return;
    for (size_t k = 0; k < cards.size(); ++k) {
        auto* card = cards[k]->GetGameObject()->GetComponent<ShopConsumeItem>();
        if (!card || !card->Info() || card->Info()->templateId != pTemplId) continue;
        // Aims two cells above the card, so that it appears below the top of the view. With cells
        // of 100 and an upper limit of 0, card 5 gives -300; card 0 gives 200, which
        // setViewPosition clamps back to 0.
        setViewPosition(cameraPositionBounds[1] - CellHeight() * (static_cast<float>(k) - 2.f));
        return;
    }
}

void ConsumesWindow::OnScrollbarChanged(float value) {
    // A cleared flag means that Update has just moved the bar to match the view. That one change
    // is swallowed and the flag set again, so the bar and the view do not drive each other.
    if (!needUpdateScrollbar) {
        needUpdateScrollbar = true;
        return;
    }
    const float y = cameraPositionBounds[1], w = cameraPositionBounds[3];
    // Value 0 is the top of the list and 1 the bottom. With limits 0 and -308, a value of 0.25
    // gives -308 + 308 * 0.75 = -77.
    setViewPosition(w + (y - w) * (1.f - value));
}

void ConsumesWindow::Update() {
    WindowBase::Update();
    if (!GetGameObject()->ActiveInHierarchy()) return;
    // Enter acts as a click on OK, so it needs the button to be enabled and visible, which keeps
    // an unaffordable kit from being confirmed by key.
    if ((engine::Input::GetKeyDown(engine::KeyCode::Return) || engine::Input::GetKeyDown(engine::KeyCode::KeypadEnter)) &&
        okBtn && okBtn->IsEnabled() && okBtn->GetGameObject()->ActiveInHierarchy() && CanProcessKeyClick())
        OnOkClick();
    if (GameObject* bar = consumesListScrollBar.Get(); bar && bar->ActiveSelf())
        if (auto* slider = bar->GetComponent<engine::ui::ScrollBar>()) {
            const float y = cameraPositionBounds[1], w = cameraPositionBounds[3];
            // The inverse of OnScrollbarChanged: a view at -77 between 0 and -308 gives 1 - 231 /
            // 308 = 0.25. Equal limits would divide by zero, so they give 0.
            const float value = y > w ? std::clamp(1.f - (ViewPosition() - w) / (y - w), 0.f, 1.f) : 0.f;
            // The tolerance keeps rounding differences from rewriting the bar on every frame.
            if (std::abs(slider->Value() - value) > 1e-4f) {
                // Following the view is not a move by the player: the bar's change is skipped once.
                needUpdateScrollbar = false;
                slider->SetValue(value);
                // Set again here in case the bar reported no change; otherwise the player's next
                // move would be the one that is skipped.
                needUpdateScrollbar = true;
            }
        }
    // Changes only mark the cost as outdated, so several in one frame lead to a single
    // calculation.
    if (needUpdateBattlefieldKitCost) {
        needUpdateBattlefieldKitCost = false;
        UpdateBattlefieldKitCost();
    }
}

// ---- The list view ----

bool KitDragArea::OnDrag(glm::vec2 delta) {
    // The sign is flipped just as in the view's own dragOverride, so dragging the background and
    // dragging the cards move the list the same way.
    if (ConsumesWindow* w = window.Get()) w->DragView(-delta.y);
    return true;
}
