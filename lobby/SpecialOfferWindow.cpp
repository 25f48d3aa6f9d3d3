/*
 * Keeps the server's special offer in static fields and draws it in the lobby window when one
 * exists. An incoming row is parsed into a complete record, copied to the statics and drawn by
 * Init, which fills the three slots and asks the server for templates it still lacks. The replies
 * come back through the two template callbacks, which add the tooltips and the tank picture. A
 * time of zero drops the offer and closes a shown window; a negative time is turned positive when
 * the window gets its data.
 */
#include "lobby/SpecialOfferWindow.h"

#include <cmath>

#include "battle/Unit.h"
#include "core/ClientEvents.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TextColorTheme.h"
#include "core/TooltipController.h"
#include "core/WindowsQueue.h"
#include "core/sound/SoundController.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Resources.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/system/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Sprite.h"
#include "lobby/ConsumesWindow.h"
#include "lobby/KitWaits.h"
#include "lobby/Lobby.h"
#include "lobby/HangarItem.h"
#include "lobby/ShopConsumeItem.h"
#include "lobby/TankInfoWindow.h"
#include "lobby/TankModels.h"
#include "net/ClientManager.h"
#include "net/MainPlayer.h"

ENGINE_COMPONENT(SpecialOfferWindow)

using engine::GameObject;
using engine::peer::Value;

engine::Ptr<SpecialOfferWindow> SpecialOfferWindow::Instance;
// Zero stands for no offer. A negative value still counts as an offer, and initData turns its
// sign.
int32_t SpecialOfferWindow::timeLeft = 0;
int32_t SpecialOfferWindow::offerLevel = 0;
int32_t SpecialOfferWindow::tankId = 0;
// A point on the engine::Time::RealTime clock, not a duration; 0 when there is no offer.
float SpecialOfferWindow::specialOfferEndTime = 0.f;
// Empty when there is no offer, so Init and the consumables callback test it before they index the
// bundles.
std::optional<std::array<OfferSet, 4>> SpecialOfferWindow::offers;

namespace {

WINDOW_SINGLETON(SpecialOffer, SpecialOfferWindow, "GUI/Lobby/SpecialOfferWindow");

constexpr const char* kAtlas = "Kit";

// Four ints, from an int array or a row of ints.
std::optional<std::array<int32_t, 4>> FourInts(const Value& v) {
    std::array<int32_t, 4> out{};
    if (const auto* a = v.AsInt32Array()) {
        // The size is tested before the copy because the target has exactly four places.
        if (a->size() != 4) return std::nullopt;
        std::copy(a->begin(), a->end(), out.begin());
        return out;
    }
    const auto* row = v.AsRow();
    if (!row || row->size() != 4) return std::nullopt;
    for (size_t i = 0; i < 4; ++i) {
        // A row can mix types, so its elements are tested one by one, and a single one that is not
        // an int fails the whole group.
        const int32_t* x = (*row)[i].AsInt32();
        if (!x) return std::nullopt;
        out[i] = *x;
    }
    return out;
}

// One bundle's consumable rows: each an int pair (template id, count).
std::optional<std::vector<std::pair<int32_t, int32_t>>> ConsumeRows(const Value& v) {
    std::vector<const Value*> items;
    if (const auto* row = v.AsRow()) {
        // These pointers refer into v, which stays unchanged until the loop below has read them.
        for (const Value& x : *row) items.push_back(&x);
    } else if (const auto* rows = v.AsRowArray()) {
        // Here the entries are rows already, so this form is converted directly and skips the
        // per-element type test below.
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const auto& r : *rows) {
            if (r.size() != 2 || !r[0].AsInt32() || !r[1].AsInt32()) return std::nullopt;
            out.emplace_back(*r[0].AsInt32(), *r[1].AsInt32());
        }
        return out;
    } else if (!v.IsNull()) {
        // A null value passes this test and ends as an empty list, meaning a bundle without
        // consumables; other types are refused.
        return std::nullopt;
    }
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const Value* x : items) {
        std::optional<std::pair<int32_t, int32_t>> pair;
        // A pair may come as a packed int array or as a row of two ints. Both forms give the same
        // (template id, count).
        if (const auto* a = x->AsInt32Array(); a && a->size() == 2) pair = std::pair{(*a)[0], (*a)[1]};
        else if (const auto* r = x->AsRow(); r && r->size() == 2 && (*r)[0].AsInt32() && (*r)[1].AsInt32())
            pair = std::pair{*(*r)[0].AsInt32(), *(*r)[1].AsInt32()};
        if (!pair) return std::nullopt;
        out.push_back(*pair);
    }
    return out;
}

}  // namespace

// The row holds level, time, gold, silver, consumable lists and tank id, in that order. Values go
// into a local record that is returned after the last check, so a failure halfway leaves nothing
// half filled for the caller.
std::optional<SpecialOfferRecord> SpecialOfferRecord::Read(const engine::peer::Row& pInfo) {
    auto reject = [](const char* why) {
        Log::warning("SpecialOfferWindow.OnUpdateSpecialOffer - the offer is rejected: {0}", why);
        return std::nullopt;
    };
    // This comes before the indexing below. Elements after the sixth are ignored, so a longer row
    // is accepted.
    if (pInfo.size() < 6) return reject("fewer than six elements");
    const int32_t* level = pInfo[0].AsInt32();
    const int32_t* left = pInfo[1].AsInt32();
    const int32_t* tank = pInfo[5].AsInt32();
    if (!level || !left || !tank) return reject("the level, the time or the tank is not an int");
    const auto gold = FourInts(pInfo[2]);
    const auto silver = FourInts(pInfo[3]);
    if (!gold || !silver) return reject("gold and silver are not four ints each");
    const auto* sets = pInfo[4].AsRow();
    const auto* setRows = pInfo[4].AsRowArray();
    // The lists arrive as a row or as an array of rows; anything else counts as 0 and is refused
    // by the next test.
    const size_t count = sets ? sets->size() : setRows ? setRows->size() : 0;
    if (count != 4) return reject("there are not four consumable lists");
    SpecialOfferRecord rec;
    rec.offerLevel = *level;
    rec.timeLeft = *left;
    rec.tankId = *tank;
    for (size_t i = 0; i < 4; ++i) {
        // An element of a row array is wrapped into a Value so that ConsumeRows can handle both
        // forms.
        const Value set = sets ? (*sets)[i] : Value::MakeRow((*setRows)[i]);
        auto rows = ConsumeRows(set);
        if (!rows) return reject("a consumable list is not rows of (template id, count)");
        rec.offers[i].gold = (*gold)[i];
        rec.offers[i].silver = (*silver)[i];
        rec.offers[i].consumes = std::move(*rows);
    }
    return rec;
}

void SpecialOfferWindow::StaticInit() {
    // Puts the statics into the same state as having no offer. A window that exists is not touched
    // here.
    timeLeft = 0;
    offerLevel = 0;
    tankId = 0;
    specialOfferEndTime = 0.f;
    offers.reset();
}

void SpecialOfferWindow::OnUpdateSpecialOffer(const engine::peer::Row& pInfo) {
    std::optional<SpecialOfferRecord> rec = SpecialOfferRecord::Read(pInfo);
    if (!rec) return;
    // All the statics are replaced before the window is redrawn, because Init reads tankId and
    // offers from them.
    offerLevel = rec->offerLevel;
    timeLeft = rec->timeLeft;
    tankId = rec->tankId;
    offers = rec->offers;
    if (SceneManager::gameMode == GameMode::Lobby)
        if (SpecialOfferWindow* w = Instance.Get()) {
            if (w->IsShown()) w->Close(true);
            // With a time of 0 a redraw would be wasted, since the call at the end of this method
            // drops the offer.
            if (timeLeft != 0) w->Init();
        }
    // The sign does not affect the end: -3600 and 3600 both give a moment 3600 after now. For 0
    // the call below sets the end to 0.
    if (timeLeft != 0) specialOfferEndTime = static_cast<float>(engine::Time::RealTime()) + static_cast<float>(std::abs(timeLeft));
    OnUpdateSpecialOfferTime(timeLeft);
}

void SpecialOfferWindow::OnUpdateSpecialOfferTime(int32_t pTimeLeft) {
    // A nonzero time leaves specialOfferEndTime alone; that is set when the offer itself arrives.
    timeLeft = pTimeLeft;
    if (pTimeLeft == 0) {
        offers.reset();
        specialOfferEndTime = 0.f;
    }
    // The statics above are updated in any game mode, while the lobby button and the window matter
    // in the lobby alone.
    if (SceneManager::gameMode != GameMode::Lobby) return;
    if (Lobby* lobby = Lobby::Instance.Get()) lobby->UpdateSpecialOffer();
    if (pTimeLeft == 0)
        if (SpecialOfferWindow* w = Instance.Get(); w && w->IsShown()) w->Close(false);
}

std::string SpecialOfferWindow::RewardLineKey(int32_t pOfferIndex) {
    // Indexes 0, 1 and 2 give SpecialOffer_1, _2 and _3; an index outside that range, such as 3 or
    // -1, gives SpecialOffer_2.
    return "SpecialOffer_" + std::to_string(pOfferIndex >= 0 && pOfferIndex <= 2 ? pOfferIndex + 1 : 2);
}

int SpecialOfferWindow::RewardLineTheme(int32_t pOfferIndex) {
    if (pOfferIndex == 0) return static_cast<int>(TextColorTheme::LightGreenText);
    if (pOfferIndex == 1) return static_cast<int>(TextColorTheme::LightBlueText2);
    // Index 2 and all indexes not handled above share this theme.
    return static_cast<int>(TextColorTheme::Violet);
}

void SpecialOfferWindow::OnOfferReward(int32_t pOfferIndex, const Rows* pReward) {
    // A null reward is sent as an empty list, so listeners receive a valid list either way.
    ClientEvents::specialOfferRewarded.Emit(pOfferIndex, pReward ? *pReward : Rows{});
    if (auto* sound = Orvan::Sound::SoundController::Instance())
        sound->PlayJingle(Orvan::Sound::SoundEffectJingle::DailyTaskComplete, 0.6f);
}

SpecialOfferWindow* SpecialOfferWindow::Create() {
    // Awake of the created object sets Instance, so the result is read from there, and a second
    // call returns the existing window.
    if (!Instance) Helper::CreateChild(SceneManager::sceneSpecificRoot.Get(), "GUI/Lobby/SpecialOfferWindow", true);
    return Instance.Get();
}

void SpecialOfferWindow::Show(int pPriority) {
    // The window is queued rather than opened at once, so both the queue and the screen are
    // checked to avoid showing it twice.
    if (WindowsQueue::IsWindowInQueue(WindowType::SpecialOffer) || IsShown()) return;
    WindowsQueue::AddWindow(std::make_shared<WindowInfoParams>(WindowType::SpecialOffer, SceneTypeFlags::Lobby,
                                                               WindowInfoFlags::WaitTutorialEnd, pPriority));
}

void SpecialOfferWindow::Awake() {
    Instance = this;
    // Content names count from 1 and the arrays from 0, so SpecialOffer_1 fills offerGrids[0]. The
    // third slot alone has a tank area.
    for (int slot = 1; slot <= 3; ++slot) {
        GameObject* go = Helper::FindChild(GetGameObject(), "SpecialOffer_" + std::to_string(slot));
        offerGrids[static_cast<size_t>(slot - 1)] = Helper::FindChild(go, "OfferItems");
        if (slot == 3) tankRoot = Helper::FindChild(go, "OfferTank");
    }
    // The click handler keeps a Ptr and tests it on each click instead of relying on a raw this
    // pointer.
    engine::Ptr<SpecialOfferWindow> self = this;
    if (GameObject* info = Helper::FindChild(tankRoot.Get(), "TankInfoBtn"))
        if (auto* button = info->GetComponent<engine::ui::Button>())
            button->Clicked.Connect([self] {
                if (SpecialOfferWindow* w = self.Get()) w->OnTankInfoClick();
            });
    WindowBase::Awake();
    // This must follow the lookups above, because Init fills the grids and the tank area found
    // there.
    Init();
}

void SpecialOfferWindow::OnDestroy() {
    // The comparison keeps a window that has since taken over Instance from being unregistered by
    // an older one.
    if (Instance.Get() == this) Instance = nullptr;
}

void SpecialOfferWindow::initData(const WindowInfoRef&) {
    // Turns the time positive, for example -600 into 600, which also refreshes the lobby's offer
    // display.
    if (timeLeft < 0) OnUpdateSpecialOfferTime(-timeLeft);
    if (!MainPlayer::Instance || !offers) Close(true);
}

GameObject* SpecialOfferWindow::createOfferItem(GameObject* pParent, int32_t pCount, const std::string& pIconName,
                                                const std::string& pAtlas, bool pShowBG) {
    // An amount of zero or less makes no item, so a bundle without gold or silver simply shows
    // none.
    if (pCount <= 0 || !pParent) return nullptr;
    GameObject* item = Helper::CreateChild(pParent, "GUI/Lobby/OfferItem", false);
    if (!item) return nullptr;
    if (GameObject* bg = Helper::FindChild(item, "itemBG")) bg->SetActive(pShowBG);
    if (GameObject* count = Helper::FindChild(item, "count"))
        if (auto* l = count->GetComponent<engine::ui::Label>()) l->SetText(std::to_string(pCount));
    if (GameObject* icon = Helper::FindChild(item, "itemIcon"))
        if (auto* s = icon->GetComponent<engine::ui::Sprite>()) {
            s->SetAtlas(pAtlas);
            s->SetSpriteName(pIconName);
        }
    return item;
}

// Rebuilds all three slots from the stored offer and can run repeatedly: on creation, for a new
// offer and after the offered tank leaves the hangar. Old items and the old tank model are removed
// first.
void SpecialOfferWindow::Init() {
    if (!offers) return;
    Helper::DestroyChildren(TankModels::Frame(tankRoot.Get()), "Unit", true);
    tankModel = nullptr;
    // Clearing this makes OnTankTemplateInfoCallback ignore a late reply for the previous tank.
    tankInfo = nullptr;
    // The tank area stays hidden until the template is known; the template callback shows it
    // again.
    if (GameObject* root = tankRoot.Get()) root->SetActive(false);
    std::vector<int32_t> request;
    for (int slot = 0; slot < 3; ++slot) {
        GameObject* grid = offerGrids[static_cast<size_t>(slot)].Get();
        int bundle = slot;
        if (slot == 2) {
            // The contains test comes first because IsTankInHangar by id would create a cache
            // record for an unknown tank.
            const bool owned = Lobby::hangarTanksInfo && Lobby::tanksInfo.contains(tankId) && Lobby::IsTankInHangar(tankId);
            bundle = owned ? 3 : 2;
            // The grid sits 300 units lower while the tank is on offer, leaving room for its
            // picture.
            if (grid) grid->GetTransform().SetLocalPosition(owned ? glm::vec3(-100.f, -30.f, 0.f) : glm::vec3(-100.f, -330.f, 0.f));
            if (!owned && Lobby::hangarTanksInfo && tankId > 0) {
                tankInfo = Lobby::GetTankInfo(tankId);
                const int32_t model = tankInfo ? tankInfo->GetIntProperty(ObjectProperty::ModelId) : -1;
                // A ModelId of 0 or more means the template is here and can be drawn now, -1 that
                // it was not requested, and -2 that a request is under way, so nothing is sent
                // again.
                if (model >= 0) {
                    OnTankTemplateInfoCallback(tankInfo);
                } else if (model == -1) {
                    // tankInfo cannot be null here: GetTankInfo refuses only a missing hangar list
                    // or an id below 1, and both were excluded above.
                    tankInfo->SetProperty(ObjectProperty::ModelId, Value::Int32(-2));
                    ClientManager::SendTankTemplateInfo({tankId});
                }
            }
        }
        shownBundles[static_cast<size_t>(slot)] = bundle;
        // A reference, because consumesList is written into the stored offer, where the tooltip
        // callback looks for it.
        OfferSet& set = (*offers)[static_cast<size_t>(bundle)];
        Helper::DestroyChildren(grid);
        createOfferItem(grid, set.gold, "icon_gold", kAtlas, false);
        createOfferItem(grid, set.silver, "icon_silver", kAtlas, false);
        // The old entries point to items that DestroyChildren has just removed.
        set.consumesList.clear();
        for (auto [id, count] : set.consumes) {
            ConsumeInfoRef info = ConsumesWindow::GetConsumeInfo(id);
            if (!info) continue;
            if (GameObject* item = createOfferItem(grid, count, ConsumeInfo::GetConsumeIconName(id), kAtlas, true))
                set.consumesList[id] = item;
            ConsumesWindow::CollectForRequest(*info, request);
        }
        if (grid)
            if (auto* g = grid->GetComponent<engine::ui::Grid>()) g->Reposition();
    }
    // The ids of all three slots go out in one message. With nothing to ask for, no reply would
    // come, so the tooltips are set at once.
    if (!request.empty()) ClientManager::SendConsumeTemplateInfo(request);
    else OnConsumesTemplateInfoCallback();
}

void SpecialOfferWindow::OnConsumesTemplateInfoCallback() {
    // The offer may have ended between the request and its reply.
    if (!offers) return;
    for (int bundle : shownBundles)
        for (auto& [id, item] : (*offers)[static_cast<size_t>(bundle)].consumesList) {
            ConsumeInfoRef info = ConsumesWindow::GetConsumeInfo(id);
            GameObject* icon = Helper::FindChild(item.Get(), "itemIcon");
            // A negative modelId means the template has not arrived, so the icon goes without a
            // tooltip for now.
            if (!info || info->modelId < 0 || !icon) continue;
            TooltipController* tip = icon->GetComponent<TooltipController>();
            // The callback can run more than once for the same icon, so an existing controller is
            // reused.
            if (!tip) tip = icon->AddComponent<TooltipController>();
            tip->SetTipString(ShopConsumeItem::Tooltip(*info));
        }
}

void SpecialOfferWindow::OnTankTemplateInfoCallback(const ObjectInfoRef& pTankInfo) {
    // Lobby::OnTanksTemplateInfo passes in each template it stores. Comparing pointers is enough
    // to find the offered tank, as the cache keeps one record per template.
    if (!pTankInfo || pTankInfo != tankInfo) return;
    GameObject* root = tankRoot.Get();
    if (!root) return;
    root->SetActive(true);
    if (GameObject* name = Helper::FindChild(root, "TankName"))
        if (auto* l = name->GetComponent<engine::ui::Label>()) {
            const std::string classKey = "TankClass_" + std::to_string(pTankInfo->GetIntProperty(ObjectProperty::Class));
            // The lambda captures keys instead of finished text, so each run localizes them again
            // in the current language.
            engine::ui::ComposeText(l, [classKey, nameKey = Lobby::TankNameKey(pTankInfo->TemplateId())] {
                return Log::FormatArgs("{0} {1}", Helper::Localize(classKey), Helper::Localize(nameKey));
            });
        }
    // A still display in the slot's view.
    tankModel = TankModels::Create(root, pTankInfo->GetIntProperty(ObjectProperty::ModelId), {-420.f, -75.f, -100.f},
                                   {6.f, 140.f, -15.f}, 60.f, root->Layer());
}

// The tank info card comes with the shop's tank info window; the click is noted until then.
void SpecialOfferWindow::OnTankInfoClick() {
    // Empty when the tank is owned and the fourth bundle is shown, since there is no tank to
    // describe.
    if (!tankInfo) return;
    engine::GameObject* anchor = Helper::FindChild(GetGameObject(), "AnchorCenter");
    Lobby* lobby = Lobby::Instance.Get();
    HangarItem* selected = lobby ? lobby->SelectedTank() : nullptr;
    if (!selected || !selected->tankInfo) {
        // Without a selected hangar tank there is nothing to compare with, so one card is shown.
        TankInfoWindow::Show({tankInfo});
        TankInfoWindow::Place(0, anchor, {-24.f, -100.f, 0.f});
        return;
    }
    // The selected tank takes card 0 and the offered one card 1, placed 299 units further left
    // (-319 against -20) so they stand side by side.
    TankInfoWindow::Show({selected->tankInfo, tankInfo});
    TankInfoWindow::Place(0, anchor, {-20.f, -100.f, 0.f});
    TankInfoWindow::Place(1, anchor, {-319.f, -100.f, 0.f});
}
