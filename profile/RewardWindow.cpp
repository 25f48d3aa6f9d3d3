/*
 * Shows the player a reward and, while building its items, also books the consumables and tanks
 * into the lobby's stock and hangar. Server rows become RewardRecords, a RewardWindowInfo carries
 * them with the localized texts, and Show hands that to the scene's window, where initData clears
 * the last reward and applyData lays out the new one. Items whose template is not known yet get a
 * short tooltip and wait in one of two maps; applyData asks for those templates, and the events
 * for arrived templates complete the tooltips. closeFinish gives the money panel back the depth
 * that initData saved.
 */
#include "profile/RewardWindow.h"

#include <algorithm>

#include "core/ClientEvents.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TextThemeController.h"
#include "core/TooltipController.h"
#include "core/WindowsQueue.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "lobby/SpecialOfferWindow.h"
#include "lobby/TankModels.h"
#include "net/RowReader.h"
#include "profile/RewardGrants.h"

ENGINE_COMPONENT(RewardWindow)

using engine::GameObject;
using engine::peer::Value;

// Set in Awake and empty before that, so the event handlers test it before they use the window.
engine::Ptr<RewardWindow> RewardWindow::Instance;

namespace {

WINDOW_SINGLETON(Reward, RewardWindow, "GUI/RewardWindow");

std::string LocalizedOrEmpty(std::string_view key) { return key.empty() ? std::string() : Helper::Localize(key); }

engine::ui::Label* LabelOf(GameObject* go) { return go ? go->GetComponent<engine::ui::Label>() : nullptr; }

void ApplyText(engine::ui::Label* label, const RewardWindowText& text) {
    if (!label) return;
    label->SetText(text.text);
    // An empty text has cleared the label already; its position and theme are left alone because
    // nothing is drawn with them.
    if (text.text.empty()) return;
    label->GetGameObject()->GetTransform().SetLocalPosition(text.position);
    RewardGrants::SetTheme(label, text.theme);
}

void SetPanelDepth(GameObject* go, int depth) {
    if (!go) return;
    auto* panel = go->GetComponent<engine::ui::Panel>();
    // A depth can only be set on a panel, so an object without one gets it here; later calls find
    // that panel and reuse it.
    if (!panel) panel = go->AddComponent<engine::ui::Panel>();
    panel->SetDepth(depth);
}

// A shown reward's tanks get their tooltips once the shop's tank templates are in.
[[maybe_unused]] const engine::Connection gTankTemplates = ClientEvents::tankTemplatesArrived.Connect([] {
    if (RewardWindow* reward = RewardWindow::Instance.Get(); reward && reward->IsShown()) reward->UpdateTanksTooltips();
});

}  // namespace

// ---- Records ----

std::optional<RewardRecord> RewardRecord::Read(const Row& row, std::string_view context) {
    // Column 0 is the type, column 1 the value (an amount for silver and gold, a template id for
    // consumables and tanks), and column 2 the count, read for consumables only. A column that
    // cannot be read as an int32 rejects the row.
    RowReader r(row, context);
    const int32_t* type = r.Get<int32_t>(0);
    const int32_t* value = type ? r.Get<int32_t>(1) : nullptr;
    if (!type || !value) return std::nullopt;
    // The cast takes any number, so a type this client does not know still gives a record;
    // createRewardItems hides its item.
    RewardRecord record{static_cast<RewardType>(*type), *value, 0};
    if (record.type == RewardType::Consume) {
        const int32_t* count = r.Get<int32_t>(2);
        if (!count) return std::nullopt;
        record.count = *count;
    }
    return record;
}

std::vector<RewardRecord> RewardRecord::ReadAll(const Rows* rows, std::string_view context) {
    std::vector<RewardRecord> out;
    if (!rows) return out;
    for (const Row& row : *rows) {
        // One bad row costs only itself: the others are kept in the order they came, which is also
        // the order on screen.
        if (auto record = Read(row, context)) out.push_back(*record);
        else Log::warning("{0} - a reward row that does not fit is skipped", context);
    }
    return out;
}

engine::peer::Row RewardRecord::ToRow() const {
    Row row;
    row.push_back(Value::Int32(static_cast<int32_t>(type)));
    row.push_back(Value::Int32(value));
    // Mirrors Read: a consumable has three columns, the other types two. A count set on another
    // type is therefore lost on the way through a row.
    if (type == RewardType::Consume) row.push_back(Value::Int32(count));
    return row;
}

RewardWindowInfo::RewardWindowInfo(std::string_view pTitleKey, std::string_view pMultiLineTextKey,
                                   std::string_view pSingleLineTextKey, std::vector<RewardRecord> pRewardData,
                                   int pPriority, WindowShowFlags pShowFlags)
    : WindowInfoParams(WindowType::Reward, SceneTypeFlags::None, WindowInfoFlags::RemoveAfterChangeScene, pPriority,
                       {}, pShowFlags),
      title(Helper::Localize(pTitleKey)),
      rewardData(std::move(pRewardData)) {
    // The texts are localized when the request is made, not when it is shown. An empty key gives
    // an empty text, for which ApplyText just clears the label.
    multiLineText.text = LocalizedOrEmpty(pMultiLineTextKey);
    singleText.text = LocalizedOrEmpty(pSingleLineTextKey);
}

// ---- Showing ----

void RewardWindow::ConnectEvents() {
    // Makes repeated calls harmless. With two connections, a single rewarded offer would ask for
    // two windows.
    static bool connected = false;
    if (connected) return;
    connected = true;
    ClientEvents::specialOfferRewarded.Connect([](int32_t offer, const std::vector<engine::peer::Row>& rows) {
        RewardWindowInfoRef info = Show("SpecialOfferTitle", "SpecialOfferBuyResult",
                                        SpecialOfferWindow::RewardLineKey(offer), &rows, 100, WindowShowFlags::None);
        if (info) info->singleText.theme = static_cast<TextColorTheme>(SpecialOfferWindow::RewardLineTheme(offer));
    });
    ClientEvents::consumesDescribed.Connect([] {
        // A hidden window needs no update: initData drops both tooltip maps before the next reward
        // is laid out.
        if (RewardWindow* w = Instance.Get(); w && w->IsShown()) w->UpdateConsumesTooltips();
    });
}

RewardWindowInfoRef RewardWindow::Show(std::string_view pTitleKey, std::string_view pMultiLineTextKey,
                                       std::string_view pSingleLineTextKey, const RewardRecord::Rows* pRewardData,
                                       int pPriority, WindowShowFlags pShowFlags) {
    // The rows are turned into records here, so the caller's row list need not live until the
    // window is shown. A null list gives a window with texts and no items.
    return Show(pTitleKey, pMultiLineTextKey, pSingleLineTextKey, RewardRecord::ReadAll(pRewardData, "RewardWindow.Show"),
                pPriority, pShowFlags);
}

RewardWindowInfoRef RewardWindow::Show(std::string_view pTitleKey, std::string_view pMultiLineTextKey,
                                       std::string_view pSingleLineTextKey, std::vector<RewardRecord> pRewardData,
                                       int pPriority, WindowShowFlags pShowFlags) {
    // The request is made before the window is looked for and is returned in both cases, so the
    // result is not null even when the scene has no reward window.
    auto info = std::make_shared<RewardWindowInfo>(pTitleKey, pMultiLineTextKey, pSingleLineTextKey,
                                                   std::move(pRewardData), pPriority, pShowFlags);
    GameObject* go = Helper::CreateChild(SceneManager::sceneSpecificRoot.Get(), "GUI/RewardWindow", true);
    RewardWindow* window = go ? go->GetComponent<RewardWindow>() : nullptr;
    if (!window) {
        Log::error("RewardWindow.Show - there is no reward window in this scene");
        return info;
    }
    // The qualified name selects the base class's Show, which takes a request, rather than the
    // static overloads of this class.
    window->WindowBase::Show(info);
    return info;
}

std::vector<int> RewardWindow::RowSizes(int n) {
    // The same clamp as in BackgroundSize and applyData. All three must agree, or the rows, the
    // background and the records placed would not match.
    n = std::clamp(n, 0, MaxItems);
    std::vector<int> sizes;
    if (n == 0) return sizes;
    // Division rounded up: one item more than full rows hold opens another row.
    int rows = (n + ItemsPerRow - 1) / ItemsPerRow;
    // Rows are filled from the bottom, each with remaining / rows-left: the top row gets the
    // larger share when the items do not divide evenly.
    int remaining = n;
    for (int r = rows; r >= 1; --r) {
        // Seven items in three rows: the bottom row gets 7/3 = 2, the middle one 5/2 = 2 and the
        // top one 3/1 = 3, so the result is {3, 2, 2}, top row first. The last step divides by 1,
        // so the sizes add up to n.
        const int k = remaining / r;
        sizes.insert(sizes.begin(), k);
        remaining -= k;
    }
    return sizes;
}

glm::ivec2 RewardWindow::BackgroundSize(int n) {
    n = std::clamp(n, 0, MaxItems);
    const int rows = std::max(1, (n + ItemsPerRow - 1) / ItemsPerRow);
    // The widest row, rounded up, which is the size RowSizes gives the top row: seven items in
    // three rows make (7 + 2) / 3 = 3.
    const int perRow = (n + rows - 1) / rows;
    // The 595 covers the texts and the first row; each further row adds one item height. Without
    // items the result is the minimum, 1000 by 595. The 200 is the margin on both sides together.
    return {std::max(1000, perRow * rewardItemSize[0] + 200), rewardItemSize[1] * (rows - 1) + 595};
}

void RewardWindow::Awake() {
    Instance = this;
    WindowBase::Awake();
    // Parts that are missing from the content leave their pointers empty, so the code that uses
    // them later tests them first.
    GameObject* cont = animCont.Get();
    titleLbl = LabelOf(Helper::FindChild(cont, "TitleLbl"));
    multiLineTextLbl = LabelOf(Helper::FindChild(cont, "multiLineText"));
    singleTextLbl = LabelOf(Helper::FindChild(cont, "singleText"));
    rewardSection = Helper::FindChild(cont, "RewardSection");
    if (GameObject* bg = Helper::FindChild(cont, "windowBG")) windowBG = bg->GetComponent<engine::ui::Sprite>();
    if (GameObject* ok = Helper::FindChild(GetGameObject(), "OkBtn")) {
        if (auto* button = ok->GetComponent<engine::ui::Button>()) {
            // The handler holds an engine pointer and asks it again at the click, so a window
            // destroyed in the meantime is not touched.
            engine::Ptr<RewardWindow> self = this;
            button->Clicked.Connect([self] {
                if (RewardWindow* w = self.Get()) w->OnClose(nullptr);
            });
        }
    }
}

void RewardWindow::Update() {
    WindowBase::Update();
    // Both Enter keys do what the OK button does, through the same OnClose call, but only while
    // the base class lets this window take keys.
    if (CanProcessKeyClick() && (engine::Input::GetKeyDown(engine::KeyCode::Return) ||
                                 engine::Input::GetKeyDown(engine::KeyCode::KeypadEnter)))
        OnClose(nullptr);
}

// Clears what the last reward left: the texts, the item section and the tooltips still waiting.
// Those tooltips belong to items that applyData is about to destroy.
void RewardWindow::initData(const WindowInfoRef&) {
    for (auto* label : {titleLbl.Get(), multiLineTextLbl.Get(), singleTextLbl.Get()})
        if (label) label->SetText("");
    if (GameObject* section = rewardSection.Get()) section->SetActive(false);
    needUpdateConsumesTooltip.reset();
    needUpdateTanksTooltip.reset();
    // Read before the depth is raised below; in the other order closeFinish would restore 25
    // instead of the former depth.
    moneyPanelPrevDepth = RewardGrants::MoneyPanelDepth();
    // During the tutorial its overlay owns the money panel's depth (and blinks the OK button).
    if (!RewardGrants::IsTutorial()) RewardGrants::SetMoneyPanelDepth(25);
}

void RewardWindow::applyData(const WindowInfoRef& request) {
    // Done before the request is examined, so the items of the last reward go even when the new
    // request is of another kind and the layout stops below.
    Helper::DestroyChildren(rewardSection.Get());
    wndInfo = std::dynamic_pointer_cast<RewardWindowInfo>(request);
    if (!wndInfo) return;
    if (titleLbl) titleLbl->SetText(wndInfo->title);
    ApplyText(multiLineTextLbl.Get(), wndInfo->multiLineText);
    ApplyText(singleTextLbl.Get(), wndInfo->singleText);

    GameObject* cont = animCont.Get();
    // The layers are relative to the request's depth. With a depth of 30 the window is at 30, the
    // OK button's anchor at 31 and the items at 40. The fade panel has a fixed 20, below the 25
    // that initData gives the money panel, so the money stays visible above the fade.
    if (cont && cont->GetTransform().Parent()) SetPanelDepth(cont->GetTransform().Parent()->GetGameObject(), wndInfo->depth);
    SetPanelDepth(rewardSection.Get(), wndInfo->depth + 10);
    SetPanelDepth(Helper::FindChild(GetGameObject(), "AnchorBottomRight"), wndInfo->depth + 1);
    SetPanelDepth(SceneManager::FadePanel.Get(), 20);

    int n = static_cast<int>(wndInfo->rewardData.size());
    if (n > 0 && rewardSection) {
        rewardSection->SetActive(true);
        if (n > MaxItems) {
            Log::warning("RewardWindow.applyData itemsCount={0} - too many reward items", n);
            // The placing loop below counts down from n, so n has to equal the sum of the row
            // sizes; with a larger n the first records would be left out instead of the last.
            n = MaxItems;
        }
        if (windowBG) {
            const glm::ivec2 size = BackgroundSize(n);
            windowBG->SetSize(size.x, size.y);
            // The OK button keeps to the bottom edge of the background as it grows downwards.
            if (GameObject* anchor = Helper::FindChild(GetGameObject(), "AnchorBottomRight")) {
                const float top = windowBG->GetGameObject()->GetTransform().LocalPosition().y;
                // With a single row the background is 595 high, which puts the button 525 below
                // the position of the background.
                anchor->GetTransform().SetLocalPosition({0.f, top - static_cast<float>(size.y) + 70.f, 0.f});
            }
        }
        const std::vector<int> rows = RowSizes(n);
        // From the bottom row up: each row takes the last records still to place.
        int end = n;
        // Seven records in rows {3, 2, 2}: r = 3 takes records 5 and 6, r = 2 takes 3 and 4, r = 1
        // takes 0 to 2. Read from the top, the records keep their order.
        for (int r = static_cast<int>(rows.size()); r >= 1; --r) {
            const int k = rows[static_cast<size_t>(r - 1)];
            GameObject* grid = GetGameObject()->GetWorld().CreateGameObject("grid");
            grid->SetLayer(rewardSection->Layer());
            grid->GetTransform().SetParent(&rewardSection->GetTransform(), engine::Placement::KeepLocal);
            // Row 1 is at height 0 and each further row one item height lower.
            grid->GetTransform().SetLocalPosition({0.f, static_cast<float>(rewardItemSize[1] * (1 - r)), 0.f});
            auto* layout = grid->AddComponent<engine::ui::Grid>();
            layout->SetCellSize(static_cast<float>(rewardItemSize[0]), static_cast<float>(rewardItemSize[1]));
            for (int i = end - k; i < end; ++i) createRewardItems(grid, wndInfo->rewardData[static_cast<size_t>(i)]);
            // Runs after the items are in, as it places the children the grid has at that moment.
            layout->Reposition();
            // The grid's first cell sits at its origin: centre the row.
            grid->GetTransform().SetLocalPosition(
                {-0.5f * static_cast<float>(rewardItemSize[0] * (k - 1)), static_cast<float>(rewardItemSize[1] * (1 - r)), 0.f});
            // Moves the end to the start of the row just filled, so the next row up takes the
            // records directly before it.
            end -= k;
        }
    }
    // Sent after all rows are built, so the ids collected from every item go out in one request
    // per kind. A map that was not needed is still unset and sends nothing.
    RewardGrants::RequestConsumeTemplates(needUpdateConsumesTooltip);
    RewardGrants::RequestTankTemplates(needUpdateTanksTooltip);
}

namespace {
// A tank's item shows the tank's model, drawn by the item's view, instead of the tank sprite.
void putTankModel(GameObject* item, int32_t modelId) {
    // If no model can be made, the item keeps its tank sprite, so the icon is hidden only after
    // success.
    if (!TankModels::Create(item, modelId, {12.f, -30.f, -100.f}, {6.f, 140.f, -15.f}, 36.f, item->Layer())) return;
    if (GameObject* icon = Helper::FindChild(item, "rewardIcon")) icon->SetActive(false);
}
}  // namespace

// Builds one item and books its reward in the same step, so it has to run once per record: a
// second run for a consumable would add its count to the stock again.
void RewardWindow::createRewardItems(GameObject* grid, const RewardRecord& record) {
    // The last argument is false here, unlike in Show: a row holds several items made from the
    // same content, so each call needs a new one.
    GameObject* item = Helper::CreateChild(grid, "GUI/RewardItem", false);
    if (!item) return;
    auto* icon = Helper::FindChild(item, "rewardIcon") ? Helper::FindChild(item, "rewardIcon")->GetComponent<engine::ui::Sprite>() : nullptr;
    engine::ui::Label* label = LabelOf(Helper::FindChild(item, "rewardLbl"));
    auto* tooltip = item->GetComponentInChildren<TooltipController>();
    auto setIcon = [&](size_t atlas, const std::string& sprite, float scale) {
        if (!icon) return;
        RewardGrants::SetSprite(icon, atlas, sprite);
        icon->GetGameObject()->GetTransform().SetLocalScale({scale, scale, 1.f});
    };
    switch (record.type) {
        case RewardType::Silver:
        // Silver and gold are only displayed; the player's balance is not changed here.
        case RewardType::Gold: {
            const bool silver = record.type == RewardType::Silver;
            setIcon(0, silver ? "icon_silver" : "icon_gold", 1.5f);
            if (label) label->SetText(std::to_string(record.value));
            if (tooltip) tooltip->SetTipString(Helper::Localize(silver ? "Silver" : "Gold"));
            break;
        }
        case RewardType::Consume: {
            const int32_t id = record.value;
            if (icon) {
                RewardGrants::SetSprite(icon, 1, RewardGrants::ConsumeIconName(id));
                // Overrides the pixel size that SetSprite has just given the icon, so it must come
                // after that call.
                icon->SetSize(190, 200);
            }
            if (label) label->SetText("x" + std::to_string(record.count));
            const std::optional<ConsumeView> consume = RewardGrants::Consume(id);
            if (!consume) break;  // no record for this id: no tooltip and no stock
            // Not described yet: the name alone serves as the tooltip for now. The first item to
            // meet an id at -1 marks it as requested and puts its tooltip in the map; an id
            // already at -2 is not asked for again.
            if (consume->modelId < 0) {
                if (tooltip) tooltip->SetTipString(Helper::Localize("ConsumeName_" + std::to_string(id)));
                if (RewardGrants::MarkConsumeRequested(id) && tooltip) {
                    if (!needUpdateConsumesTooltip) needUpdateConsumesTooltip.emplace();
                    (*needUpdateConsumesTooltip)[id] = tooltip;
                }
            } else if (tooltip) {
                tooltip->SetTipString(RewardGrants::ConsumeTooltip(id));
            }
            // Booked whether or not the description is known, as the stock needs just the id and
            // the count. A count below 1 is refused inside the call.
            RewardGrants::AddConsumeToStock(id, record.count);
            break;
        }
        case RewardType::Tank: {
            const int32_t id = record.value;
            setIcon(0, "tank", 0.7f);
            const std::string shortName = RewardGrants::TankShortName(id);
            if (label) label->SetText(shortName);
            ObjectInfoRef tank = RewardGrants::TankInfo(id);
            if (!tank) break;  // no tank cache yet or an id of 0 or less: the name only
            const int32_t modelId = tank->GetIntProperty(ObjectProperty::ModelId);
            // A known tank gets its model at once; for the others UpdateTanksTooltips adds it when
            // the template arrives.
            if (modelId >= 0) putTankModel(item, modelId);
            if (modelId < 0) {
                if (tooltip) tooltip->SetTipString(shortName);
                if (modelId == -1) {
                    // Written into the cached tank record, so other items and later rewards see
                    // that this template has been asked for. It does for tanks what
                    // MarkConsumeRequested does for consumables.
                    tank->SetProperty(ObjectProperty::ModelId, Value::Int32(-2));
                    if (tooltip) {
                        if (!needUpdateTanksTooltip) needUpdateTanksTooltip.emplace();
                        (*needUpdateTanksTooltip)[id] = tooltip;
                    }
                }
            } else if (tooltip) {
                tooltip->SetTipString(RewardGrants::TankTooltip(*tank));
            }
            // Has no effect outside the lobby or for a tank that is already in the hangar, so the
            // item is shown in those cases without a second card.
            RewardGrants::AddTank(id);
            break;
        }
        default:
            Log::warning("RewardWindow.createRewardItems - unknown reward type {0}", static_cast<int32_t>(record.type));
            // An unknown type has no icon or text to show, so the item is hidden rather than left
            // with the content's placeholder look, and nothing is booked.
            item->SetActive(false);
            break;
    }
}

void RewardWindow::UpdateConsumesTooltips() { RewardGrants::RefreshConsumeTooltips(needUpdateConsumesTooltip); }

void RewardWindow::UpdateTanksTooltips() {
    // An item whose tank's template has just arrived gets the tank's model; its tooltip sits on
    // the item's background.
    if (needUpdateTanksTooltip)
        for (const auto& [id, tooltip] : *needUpdateTanksTooltip) {
            ObjectInfoRef tank = RewardGrants::TankInfo(id);
            // The model goes on the item, not on the tooltip's own object, hence the step up to
            // the parent. A tooltip that no longer exists gives null and is passed over.
            engine::Transform* item = tooltip ? tooltip->GetTransform().Parent() : nullptr;
            if (tank && item && tank->GetIntProperty(ObjectProperty::ModelId) >= 0)
                putTankModel(item->GetGameObject(), tank->GetIntProperty(ObjectProperty::ModelId));
        }
    // Must come last: it drops the map that the loop above reads, and without the map no waiting
    // item would get its model.
    RewardGrants::RefreshTankTooltips(needUpdateTanksTooltip, 1);
}

// Undoes the raise from initData with the depth saved there.
void RewardWindow::closeFinish() {
    RewardGrants::SetMoneyPanelDepth(moneyPanelPrevDepth);
}
