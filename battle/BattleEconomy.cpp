// The battle's economy: the three kinds of shells with their counts and the kind to fire, buying
// shells and shop items, the three consumable slots and the premium consumable, and the silver
// counter. Every request that waits for its answer locks the controls until the answer (or its
// deadline) comes.
#include <algorithm>
#include <string>

#include "battle/Battlefield.h"
#include "battle/Unit.h"
#include "core/AnswerDeadline.h"
#include "core/ClientEvents.h"
#include "core/ConsumeInfo.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TextThemeController.h"
#include "core/TooltipController.h"
#include "core/sound/SoundController.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Sprite.h"
#include "net/ClientManager.h"

namespace {

using Rows = std::vector<engine::peer::Row>;

// Stands for the premium consumable in the use request and in its answer. OnUseConsumeResult tests
// for this number before it looks through the three slots, so a slot's consumable must not carry
// the same number.
constexpr int32_t kPremiumConsume = 1000;
// Shop item i is bought under the id 100 + i: item 1 goes out as 101, and OnBuyOperationResult
// takes the 100 off again to find its place in shopItems. Shells use their kind, 1 or 2, as the
// id, so the two ranges must stay apart.
constexpr int32_t kShopFirstItem = 100;

// The answers the economy waits for: one ticket each, ended by the answer.
AnswerDeadline::Ticket buyTicket = 0;
// Kept apart from buyTicket, so that the answer to a use does not end the wait for a purchase.
// Shells and shop items share buyTicket because OnBuyOperationResult answers both.
AnswerDeadline::Ticket useTicket = 0;

// Starts the wait for one answer. When Begin gives no ticket (0), the controls are locked here
// instead; what names the handler that is to end the wait.
void beginWait(AnswerDeadline::Ticket& ticket, const char* what) {
    ticket = AnswerDeadline::Begin(what);
    if (ticket == 0) SceneManager::SetLockControls(true);
}
// The other half of beginWait, called first thing by the answer's handler so that a refusal frees
// the controls too. When End returns false, the lock is lifted here. The ticket goes back to 0, so
// an ended wait is not kept.
void endWait(AnswerDeadline::Ticket& ticket) {
    if (!AnswerDeadline::End(ticket)) SceneManager::SetLockControls(false);
    ticket = 0;
}

template <typename T>
T* Find(engine::GameObject* parent, std::string_view name) {
    engine::GameObject* go = Helper::FindChild(parent, name);
    return go ? go->GetComponent<T>() : nullptr;
}

void SetActive(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

// Reuses the tooltip the object already has, so refreshing a text after a price or language change
// does not add a second one.
void SetTooltip(engine::GameObject* go, std::string text) {
    if (!go) return;
    auto* tip = go->GetComponent<TooltipController>();
    if (!tip) tip = go->AddComponent<TooltipController>();
    tip->SetTipString(std::move(text));
}

// The integers of one row of a record; values that are not numbers are skipped with a warning.
std::vector<int32_t> Ints(const engine::peer::Row& row, std::string_view where) {
    std::vector<int32_t> out;
    out.reserve(row.size());
    for (const engine::peer::Value& v : row) {
        if (v.IsInt32()) {
            out.push_back(*v.AsInt32());
        } else {
            Log::warning("Battlefield.{0} - a value that is not a number is left out", where);
        }
    }
    return out;
}

bool InTutorial() { return ClientQueries::IsTutorial(); }
// During the tutorial only the act its step waits for is carried out (and finishes the step).
bool TutorialLets(TutorialAct act) { return ClientQueries::TutorialLets(act); }

}  // namespace

// ---- ammunition ----

void Battlefield::wireEconomyGUI() {
    // Ties the controls to their handlers by number: the names end in the kind or slot, and the
    // lambdas keep their own copy of that number. A control that is not found is passed over, and
    // the others are still connected.
    engine::GameObject* panel = bulletsPanelGO.Get();
    for (int32_t k = 0; k < kBulletKinds; ++k) {
        engine::GameObject* bullet = Helper::FindChild(panel, "Bullet_" + std::to_string(k));
        if (auto* toggle = bullet ? bullet->GetComponent<engine::ui::Toggle>() : nullptr) {
            // Only switching on counts: a choice turns one toggle on and may turn another off, and
            // the off signal must not change the kind.
            toggle->Changed.Connect([this, k](bool on) {
                if (on) OnBulletChanged(k);
            });
        }
        if (k > 0) {
            if (auto* add = Find<engine::ui::Button>(bullet, "Add_bullet")) add->Clicked.Connect([this, k] { OnBuyBulletBtnClick(k); });
        }
    }
    for (int32_t slot = 0; slot < 3; ++slot) {
        if (auto* b = Find<engine::ui::Button>(panel, "ConsumeItem_" + std::to_string(slot))) {
            b->Clicked.Connect([this, slot] { OnConsumeItemClick(slot); });
        }
    }
    if (auto* premium = Find<engine::ui::Button>(premiumConsumeGO.Get(), "PremiumConsumeItem")) {
        premium->Clicked.Connect([this] { OnPremiumConsumeItemClick(); });
    }
    for (int32_t i = 0; i < kShopItems; ++i) {
        if (engine::ui::Button* b = shopItems[static_cast<size_t>(i)].first.Get()) {
            b->Clicked.Connect([this, i] { OnShopItemClick(kShopFirstItem + i); });
        }
    }
}

void Battlefield::updateBulletLabel(int32_t k) {
    if (k < 0 || k >= kBulletKinds) return;
    engine::ui::Label* lbl = bulletsLbl[static_cast<size_t>(k)].Get();
    if (!lbl) return;
    const int32_t left = bulletsLeft[static_cast<size_t>(k)];
    engine::Transform& t = lbl->GetGameObject()->GetTransform();
    // A negative count means the shells do not run out. The label then shows an 8 turned by 90
    // degrees, which reads as the infinity sign, with its own offset; the other branch has to set
    // the position and the angle back.
    if (left < 0) {
        lbl->SetText("8");
        t.SetLocalPosition({-12.f, 1.f, 0.f});
        t.SetLocalEulerAngles({0.f, 0.f, 90.f});
    } else {
        lbl->SetText(std::to_string(left));
        t.SetLocalPosition({-14.f, -2.f, 0.f});
        t.SetLocalEulerAngles({0.f, 0.f, 0.f});
    }
    // Red marks a kind that has run out; an unlimited kind is negative, not 0, and so stays
    // yellow.
    lbl->SetColor(TextThemeController::GetColorTheme(left == 0 ? TextColorTheme::RedText : TextColorTheme::Yellow));
}

namespace {
engine::ui::Toggle* BulletToggle(engine::GameObject* panel, int32_t kind) {
    return Find<engine::ui::Toggle>(panel, "Bullet_" + std::to_string(kind));
}
}  // namespace

void Battlefield::OnBulletChanged(int32_t kind) {
    // A signal for the kind already chosen ends here. This lets the code below, and
    // detectSuitableBulletsType, switch the current kind's toggle on without the choice being
    // handled again.
    if (kind < 0 || kind >= kBulletKinds || kind == currentBulletType) return;
    // A kind without shells cannot be chosen, nor one the tutorial does not ask for: the
    // selection goes back.
    if (bulletsLeft[static_cast<size_t>(kind)] == 0 || !TutorialLets(TutorialAct::SelectBullet)) {
        if (auto* t = BulletToggle(bulletsPanelGO.Get(), currentBulletType); t && !t->Value()) t->Set(true);
        return;
    }
    currentBulletType = kind;
}

// Picks the kind to fire from the counts, in two passes over bulletsTypeOrder: first a kind that
// does not run out, then one with shells left. With the order 0, 2, 1 and the counts 0, 5 and 3
// for kinds 0, 1 and 2, the first pass finds nothing and the second takes kind 2.
void Battlefield::detectSuitableBulletsType() {
    int32_t chosen = -1;
    for (int32_t k : bulletsTypeOrder) {
        if (bulletsLeft[static_cast<size_t>(k)] < 0) {
            chosen = k;
            break;
        }
    }
    if (chosen < 0) {
        for (int32_t k : bulletsTypeOrder) {
            if (bulletsLeft[static_cast<size_t>(k)] > 0) {
                chosen = k;
                break;
            }
        }
    }
    // When nothing can be fired, the present choice and its toggle stay as they are.
    if (chosen < 0) return;
    // Set before the toggle, so that a Changed signal from it finds the kind already current and
    // OnBulletChanged returns at once, without asking the tutorial.
    currentBulletType = chosen;
    if (auto* t = BulletToggle(bulletsPanelGO.Get(), chosen); t && !t->Value()) t->Set(true);
}

void Battlefield::OnBuyBulletBtnClick(int32_t kind) {
    if (ControlsLocked() || kind < 1 || kind >= kBulletKinds || !TutorialLets(TutorialAct::BuyBullet)) return;
    // Row 0 of the prices is indexed by kind. A price that has not come counts as 0, so the
    // purchase is sent and the server's answer decides.
    const int32_t price = shopPrices[0].size() > static_cast<size_t>(kind) ? shopPrices[0][static_cast<size_t>(kind)] : 0;
    const int32_t money = SelfUnitInfo ? SelfUnitInfo->GetIntProperty(ObjectProperty::Money) : 0;
    if (money < price) {
        SceneManager::ShowNotificationText(engine::ui::Localization::Get("NotEnoughMoney"), 3.f, TextColorTheme::RedText,
                                           SceneTypeFlags::Battlefield, WindowInfoFlags::RemoveAfterChangeScene);
        return;
    }
    // The wait starts before the request goes out, so the controls are locked by the time an
    // answer can come. No count changes here; OnBuyOperationResult adds the shells once the server
    // agrees.
    beginWait(buyTicket, "Battlefield.OnBuyOperationResult");
    ClientManager::SendBuyOperation(kind, 1);
}

// ---- prices and the items list ----

void Battlefield::OnShopPrices(const Rows* prices) {
    if (!prices) return;
    // Row 0 holds the shells' prices by kind, row 1 the shop items' prices by place. A row missing
    // from the message empties the old prices rather than keeping them.
    for (size_t i = 0; i < 2; ++i) shopPrices[i] = i < prices->size() ? Ints((*prices)[i], "OnShopPrices") : std::vector<int32_t>{};
    for (int32_t k = 1; k < kBulletKinds; ++k) {
        if (shopPrices[0].size() <= static_cast<size_t>(k)) continue;
        const int32_t price = shopPrices[0][static_cast<size_t>(k)];
        engine::GameObject* add = Helper::FindChild(Helper::FindChild(bulletsPanelGO.Get(), "Bullet_" + std::to_string(k)), "Add_bullet");
        if (auto* lbl = Find<engine::ui::Label>(add, "Price")) lbl->SetText(std::to_string(price));
    }
    updateBulletPriceTips();
    for (size_t i = 0; i < static_cast<size_t>(kShopItems) && i < shopPrices[1].size(); ++i) {
        engine::ui::Button* b = shopItems[i].first.Get();
        if (auto* lbl = b ? Find<engine::ui::Label>(b->GetGameObject(), "Price") : nullptr) {
            lbl->SetText(std::to_string(shopPrices[1][i]));
        }
    }
}

void Battlefield::OnItemsList(const Rows* items) {
    if (!items) return;
    // A missing row gives an empty list, which the blocks below take as no news: they leave the
    // earlier counts and items as they were.
    auto part = [&](size_t i) { return i < items->size() ? Ints((*items)[i], "OnItemsList") : std::vector<int32_t>{}; };
    if (std::vector<int32_t> shells = part(0); !shells.empty()) {
        // A short row is filled with 0, so kinds it does not mention count as run out. With three
        // kinds, a row of -1, 5 becomes -1, 5, 0.
        shells.resize(kBulletKinds, 0);
        itemsList[0] = shells;
        for (int32_t k = 0; k < kBulletKinds; ++k) {
            bulletsLeft[static_cast<size_t>(k)] = shells[static_cast<size_t>(k)];
            updateBulletLabel(k);
            if (k > 0) {
                engine::GameObject* bullet = Helper::FindChild(bulletsPanelGO.Get(), "Bullet_" + std::to_string(k));
                if (auto* add = Find<engine::ui::Button>(bullet, "Add_bullet")) {
                    // A kind that does not run out (below 0) needs no buying, so its button is
                    // off.
                    Helper::SetEnableBtn(add, shells[static_cast<size_t>(k)] >= 0, true);
                }
            }
        }
    }
    if (std::vector<int32_t> bought = part(1); !bought.empty()) {
        for (size_t i = 0; i < static_cast<size_t>(kShopItems) && i < bought.size(); ++i) {
            shopItems[i].second = bought[i] == 1;
            engine::GameObject* go = shopItems[i].first ? shopItems[i].first->GetGameObject() : nullptr;
            SetActive(Helper::FindChild(go, "Price"), !shopItems[i].second);
            SetActive(Helper::FindChild(go, "Checkmark"), shopItems[i].second);
        }
        // Called after the bought marks are set, because it reads them to decide which buttons
        // stay open.
        updateShopItemsInfo(-1.f);
    }
    if (std::vector<int32_t> consumes = part(2); !consumes.empty()) {
        consumes.resize(3, 0);
        itemsList[1] = consumes;
        UpdateConsumesPanel();
    }
    if (std::vector<int32_t> premium = part(3); premium.size() >= 2) {
        itemsList[2] = {premium[0], premium[1]};
        updatePremiumConsume();
    }
}

// ---- the shop ----

void Battlefield::updateShopItemsInfo(float /*wait*/) {
    const int32_t money = SelfUnitInfo ? SelfUnitInfo->GetIntProperty(ObjectProperty::Money) : 0;
    if (moneyCounter) moneyCounter->SetText(std::to_string(money));
    for (size_t i = 0; i < static_cast<size_t>(kShopItems) && i < shopPrices[1].size(); ++i) {
        engine::ui::Button* b = shopItems[i].first.Get();
        if (!b) continue;
        const int32_t price = shopPrices[1][i];
        bool enabled = true;
        float fill = 0.f;
        if (shopItems[i].second) {
            enabled = false;
        } else if (price > money) {
            enabled = false;
            // The cover shows the share of the price still missing: with 50 silver and a price of
            // 200 it is 1 - 50/200 = 0.75. A bought item is disabled with a fill of 0.
            fill = price > 0 ? 1.f - static_cast<float>(money) / static_cast<float>(price) : 0.f;
        }
        b->SetIsEnabled(enabled);
        if (auto* cooldown = Find<engine::ui::Sprite>(b->GetGameObject(), "cooldown")) {
            cooldown->SetFillAmount(fill);
            cooldown->GetGameObject()->SetActive(!enabled);
        }
    }
}

void Battlefield::OnShopItemClick(int32_t id) {
    if (ControlsLocked()) return;
    const int32_t i = id - kShopFirstItem;
    if (i < 0 || i >= kShopItems || shopItems[static_cast<size_t>(i)].second) return;
    if (!TutorialLets(TutorialAct::BuyShopItem)) return;
    const int32_t price = static_cast<size_t>(i) < shopPrices[1].size() ? shopPrices[1][static_cast<size_t>(i)] : 0;
    const int32_t money = SelfUnitInfo ? SelfUnitInfo->GetIntProperty(ObjectProperty::Money) : 0;
    if (money < price) return;
    beginWait(buyTicket, "Battlefield.OnBuyOperationResult");
    ClientManager::SendBuyOperation(id, 1);
}

// A loss or an unchanged sum refreshes the shop at once, and so does a gain while a round is open
// or before the first round. Going from 100 to 150 between rounds waits; going from 150 to 100
// does not.
void Battlefield::OnMoneyUpdate(const engine::peer::Value& prevValue) {
    const int32_t now = SelfUnitInfo ? SelfUnitInfo->GetIntProperty(ObjectProperty::Money) : 0;
    const int32_t before = prevValue.IsInt32() ? *prevValue.AsInt32() : 0;
    // A gain between rounds is shown by the next round's opening.
    if (now - before <= 0 || isRoundStart || roundNum == 0) updateShopItemsInfo(-1.f);
}

void Battlefield::OnBuyOperationResult(int32_t code, int32_t id, int32_t count) {
    endWait(buyTicket);
    if (code != 0) {
        // A refused purchase changes no count and no item.
        Log::error("Battlefield.OnBuyOperationResult - can't buy item: code={0} id={1} count={2}", code, id, count);
        return;
    }
    if (id == 1 || id == 2) {
        const auto k = static_cast<size_t>(id);
        // An unlimited kind stays unlimited; adding one shell to a count of -1 would turn it into
        // 0.
        if (itemsList[0][k] < 0) return;
        // The planned shots stay planned: both counts grow by what was bought.
        itemsList[0][k] += std::max(0, count);
        // With 5 shells owned, 3 left after two planned shots and 1 bought, the counts become 6
        // and 4.
        bulletsLeft[k] = std::max(0, bulletsLeft[k]) + std::max(0, count);
        updateBulletLabel(id);
        return;
    }
    if (id >= kShopFirstItem && id < kShopFirstItem + kShopItems) {
        auto& item = shopItems[static_cast<size_t>(id - kShopFirstItem)];
        item.second = true;
        engine::GameObject* go = item.first ? item.first->GetGameObject() : nullptr;
        SetActive(Helper::FindChild(go, "Price"), false);
        SetActive(Helper::FindChild(go, "Checkmark"), true);
        if (auto* sound = Orvan::Sound::SoundController::Instance()) sound->PlayPurchaseArtifact();
        updateShopItemsInfo(-1.f);
        return;
    }
    Log::warning("Battlefield.OnBuyOperationResult - unknown behaviour code={0} id={1} count={2}", code, id, count);
}

void Battlefield::updateBulletPriceTips() {
    for (int32_t k = 1; k < kBulletKinds && static_cast<size_t>(k) < shopPrices[0].size(); ++k) {
        engine::GameObject* add = Helper::FindChild(Helper::FindChild(bulletsPanelGO.Get(), "Bullet_" + std::to_string(k)), "Add_bullet");
        SetTooltip(add, Log::FormatArgs("{0} {1}", engine::ui::Localization::Get("BuyFor"), shopPrices[0][static_cast<size_t>(k)]));
    }
}

// The tooltips are texts, not labels: they are made again in the new language.
void Battlefield::remakeTips() {
    updateBulletPriceTips();
    UpdateConsumesPanel();
    updatePremiumConsume();
}

// ---- consumables ----

void Battlefield::UpdateConsumesPanel() {
    // Collects the templates whose data is not here yet, so that the whole panel needs one request
    // instead of one per slot.
    std::vector<int32_t> ask;
    for (int32_t k = 0; k < 3; ++k) {
        engine::GameObject* slot = Helper::FindChild(bulletsPanelGO.Get(), "ConsumeItem_" + std::to_string(k));
        if (!slot) continue;
        const int32_t t = static_cast<size_t>(k) < itemsList[1].size() ? itemsList[1][static_cast<size_t>(k)] : 0;
        Helper::SetEnableBtn(slot, t > 0, true);
        auto* icon = Find<engine::ui::Sprite>(slot, "icon");
        if (t <= 0) {
            if (icon) icon->GetGameObject()->SetActive(false);
            continue;
        }
        ConsumeInfoRef info = ConsumeInfo::Get(t);
        if (icon && info) {
            icon->GetGameObject()->SetActive(true);
            // The consumables' pictures are the kit's, as the lobby shows them.
            icon->SetAtlas("Kit");
            icon->SetSpriteName(info->ConsumeIconName());
        }
        // A negative modelId means the template's data has not come, so the tooltip stays blank
        // for now. ModelUnknown is turned into ModelRequested before the request goes out, so that
        // a later refresh, or a second slot with the same consumable, does not ask again.
        if (!info || info->modelId < 0) {
            SetTooltip(slot, "");
            if (info && info->modelId == ConsumeInfo::ModelUnknown) {
                info->modelId = ConsumeInfo::ModelRequested;
                ask.push_back(t);
            }
        } else {
            const std::string name = engine::ui::Localization::Get("ConsumeName_" + std::to_string(t));
            const std::string text =
                Log::FormatArgs(engine::ui::Localization::Get("ConsumeDescription_" + std::to_string(t)), info->Param);
            SetTooltip(slot, Log::FormatArgs("[D3832C]{0}[-]\n{1}", name, text));
        }
    }
    if (!ask.empty()) ClientManager::SendConsumeTemplateInfo(ask);
}

void Battlefield::OnConsumeItemClick(int32_t slot) {
    if (ControlsLocked() || slot < 0 || slot >= 3 || !TutorialLets(TutorialAct::UseConsume)) return;
    beginWait(useTicket, "Battlefield.OnUseConsumeResult");
    ClientManager::SendUseConsume(itemsList[1][static_cast<size_t>(slot)], roundNum);
}

void Battlefield::updatePremiumConsume() {
    // Three cases follow from the number: below 0, or no list yet, hides the whole panel; 0, or a
    // number past the icons, shows the panel with the button off and no icon; from 1 up to the
    // number of icons the consumable can be used.
    const int32_t a = itemsList[2].empty() ? -1 : itemsList[2][0];
    engine::GameObject* panel = premiumConsumeGO.Get();
    SetActive(panel, a >= 0);
    if (a < 0) return;
    engine::GameObject* button = Helper::FindChild(panel, "PremiumConsumeItem");
    auto* icon = Find<engine::ui::Sprite>(panel, "icon");
    const bool known = a >= 1 && a <= static_cast<int32_t>(premiumConsumeIcons.size());
    if (button) Helper::SetEnableBtn(button, known, true);
    if (icon) icon->GetGameObject()->SetActive(known);
    if (!known) return;
    // Numbers start at 1 and the icons at 0, so 3 takes the icon at index 2, icon_200_tool_big.
    if (icon) icon->SetSpriteName(premiumConsumeIcons[static_cast<size_t>(a - 1)]);
    const int32_t param = itemsList[2].size() > 1 ? itemsList[2][1] : 0;
    SetTooltip(button, Log::FormatArgs(engine::ui::Localization::Get("NotificationText_" + std::to_string(a)), param));
}

void Battlefield::OnPremiumConsumeItemClick() {
    // The premium consumable is closed for the whole tutorial, not released by a step as the three
    // slots are.
    if (ControlsLocked() || InTutorial()) return;
    beginWait(useTicket, "Battlefield.OnUseConsumeResult");
    ClientManager::SendUseConsume(kPremiumConsume, roundNum);
}

void Battlefield::OnUseConsumeResult(int32_t code, int32_t consumeTemplate, int32_t pRoundNum) {
    endWait(useTicket);
    if (code != 0) {
        Log::error("Battlefield.OnUseConsumeResult code={0} consumeTemplate={1} pRoundNum={2} curRound={3}", code,
                   consumeTemplate, pRoundNum, roundNum);
        return;
    }
    if (consumeTemplate == kPremiumConsume) {
        // 0 rather than -1: the panel stays on screen with its button off, showing that the
        // consumable is spent.
        if (!itemsList[2].empty()) itemsList[2][0] = 0;
        updatePremiumConsume();
        return;
    }
    for (size_t k = 0; k < itemsList[1].size(); ++k) {
        // Only the first slot with this template is emptied: the loop returns after it, so a
        // second slot holding the same consumable keeps it.
        if (itemsList[1][k] != consumeTemplate) continue;
        itemsList[1][k] = 0;
        engine::GameObject* slot = Helper::FindChild(bulletsPanelGO.Get(), "ConsumeItem_" + std::to_string(k));
        if (auto* bg = Find<engine::ui::Sprite>(slot, "Background")) bg->SetSpriteName("button_icon");
        SetActive(Helper::FindChild(slot, "icon"), false);
        if (slot) Helper::SetEnableBtn(slot, false, true);
        if (!InTutorial() && SelfUnitInfo) {
            ClientEvents::battleConsumeUsed.Emit(SelfUnitInfo->TemplateId(), static_cast<int32_t>(k), consumeTemplate);
        }
        return;
    }
    Log::error("Battlefield.OnUseConsumeResult - can't find consume item with consumeTemplate={0}", consumeTemplate);
}
