// The lobby's side of the combat kit: buying what a kit lacks, the automatic refill and the kit
// panel of the lobby screen, from which the kit window opens.
#include <cmath>
#include <cstdlib>

#include "core/ConfirmWindow.h"
#include "core/Constants.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TooltipController.h"
#include "engine/ui/Button.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Widget.h"
#include "lobby/ConsumesWindow.h"
#include "lobby/HangarItem.h"
#include "lobby/KitWaits.h"
#include "lobby/Lobby.h"
#include "lobby/ShopConsumeItem.h"
#include "net/ClientManager.h"
#include "net/MainPlayer.h"

using engine::GameObject;
using engine::peer::Value;

namespace {

// Indexed by kit slot. A slot's value is 0 when empty, a positive template id when filled, and the
// negated id when the consumable is chosen but lacking: -17 stands for a lacking template 17.
constexpr ObjectProperty kSlotProps[ConsumesWindow::consumesKitSize] = {
    ObjectProperty::Consume1_id, ObjectProperty::Consume2_id, ObjectProperty::Consume3_id};
constexpr int32_t kShopItemConsume = 2;

// Gives null for an unknown tank id, which both callers log before they stop.
ObjectInfoRef TankRecord(int32_t tankId) { return Lobby::tanksInfo.contains(tankId) ? Lobby::GetTankInfo(tankId) : nullptr; }

}  // namespace

// Buys the lacking consumables of a kit all together or not at all. The prices are first summed
// per currency, and the purchases are sent only if the player can cover both sums; otherwise the
// automatic refill is turned off and the player is asked whether to open the kit window.
void Lobby::BuyConsumes(int32_t tankId) {
    ObjectInfoRef info = TankRecord(tankId);
    if (!info) {
        Log::error("Lobby.BuyConsumes info==null for tankId={0}", tankId);
        return;
    }
    const int32_t flags = info->GetIntProperty(ObjectProperty::Flags);
    int64_t silverTotal = 0, goldTotal = 0;  // sums of server prices: 64 bits cannot wrap
    std::vector<std::pair<int32_t, int32_t>> noted;  // template id, currency (1 gold, 0 silver)
    for (int i = 0; i < ConsumesWindow::consumesKitSize; ++i) {
        const int32_t id = info->GetIntProperty(kSlotProps[i]);
        if (id >= 0) continue;
        const int32_t templ = -id;
        if (!ConsumesWindow::ExistConsumeInfo(templ)) continue;
        ConsumeInfoRef ci = ConsumesWindow::GetConsumeInfo(templ);
        // A consumable without its description is left out for now. UpdateConsumesPanel requests
        // the description, and OnConsumesTemplateInfoCallback then runs the refill again for the
        // selected tank.
        if (!ci->IsDescribed()) continue;
        if (ci->inStockCount > 0)
            Log::warning("Lobby.BuyConsumes - try to buy consume while it exist in stok tankId={0} tankName='{1}' consumeTemplId={2} ci.inStockCount={3}",
                         tankId, info->GetStringProperty(ObjectProperty::Name), templ, ci->inStockCount);
        // The currency bits start at the second bit: slots 0, 1 and 2 use 2, 4 and 8. With flags 6
        // the first two slots are paid in gold and the third in silver.
        const bool gold = (flags & (2 << i)) != 0;
        // A price of -1 means the consumable is not sold in that currency: such a slot is neither
        // summed nor bought in it.
        const int32_t price = gold ? ci->goldPrice : ci->silverPrice;
        if (price < 0) {
            Log::warning("Lobby.BuyConsumes - consumeTemplId={0} is not sold for {1}; the slot is not bought", templ,
                         gold ? "gold" : "silver");
            continue;
        }
        (gold ? goldTotal : silverTotal) += price;
        noted.emplace_back(templ, gold ? 1 : 0);
    }
    if (noted.empty()) return;
    ObjectInfoRef player = MainPlayer::MainPlayerInfo();
    // Without a player record both balances count as 0, so a kit with any cost takes the path for
    // too little money.
    const int32_t silver = player ? player->GetIntProperty(ObjectProperty::Silver) : 0;
    const int32_t gold = player ? player->GetIntProperty(ObjectProperty::Gold) : 0;
    if (silver >= silverTotal && gold >= goldTotal) {
        // The slots stay negative while a purchase is unanswered, so a second call in that time
        // would order the same consumables again.
        if (SceneManager::LockControlsCause().starts_with("BuyConsume_")) {
            Log::warning("Lobby.AutoRechargeTankConsumes(tankId={0} trying to send buy consumes while LockControlsCause = 'BuyConsume_'",
                         tankId);
            return;
        }
        for (auto [templ, currency] : noted) {
            const std::string cause = "BuyConsume_" + std::to_string(templ);
            // The map keeps one ticket per template id, so an earlier wait is ended before its
            // ticket is overwritten.
            AnswerDeadline::End(KitWaits::buys[templ]);
            KitWaits::buys[templ] = AnswerDeadline::Begin("ShopBuyOperation " + cause, cause);
            ClientManager::SendShopBuyOperation(kShopItemConsume, templ, currency, tankId);
        }
        return;
    }
    // With the flag left on, each new selection of this tank would run the refill again and bring
    // up the same question.
    info->SetProperty(ObjectProperty::Flags, Value::Int32(flags & ~FlagBits(TankSettings::AutoRefill)));
    ConfirmWindow::ShowConfirmWindow(
        ConfirmBtnType::YesNo, Helper::Localize("AutoRefillConsumes_Title"),
        Log::FormatArgs(Helper::Localize("AutoRefillConsumes_NoMoney"), info->GetStringProperty(ObjectProperty::Name)), 0,
        [](const WindowInfoRef& closed) {
            auto* ci = dynamic_cast<ConfirmWindowInfo*>(closed.get());
            if (ci && ci->resultCode == ConfirmWindowControl::OkBtn) ConsumesWindow::Show("");
        },
        WindowShowFlags::None, 11);
}

// Fills lacking slots from stock where possible and turns to buying only when the stock supplied
// nothing. It does nothing unless the tank's AutoRefill flag is set.
void Lobby::AutoRechargeTankConsumes(int32_t tankId) {
    ObjectInfoRef info = TankRecord(tankId);
    if (!info) {
        Log::error("Lobby.AutoBuyTankConsumes info==null for tankId={0}", tankId);
        return;
    }
    if ((info->GetIntProperty(ObjectProperty::Flags) & FlagBits(TankSettings::AutoRefill)) == 0) return;
    std::vector<int32_t> ids;
    bool fromStock = false, toBuy = false;
    for (ObjectProperty prop : kSlotProps) {
        int32_t id = info->GetIntProperty(prop);
        if (id < 0 && ConsumesWindow::ExistConsumeInfo(-id)) {
            ConsumeInfoRef ci = ConsumesWindow::GetConsumeInfo(-id);
            if (ci->IsDescribed()) {
                if (ci->inStockCount > 0) {
                    // The count is lowered at once so that later slots see what is left. With one
                    // piece of template 7 and slots -7 and -7, the first becomes 7 and the second
                    // stays -7.
                    ci->inStockCount -= 1;
                    id = -id;
                    fromStock = true;
                } else {
                    toBuy = true;
                }
            }
        }
        // Unchanged slots are added too, because the list describes the whole kit in slot order:
        // 5, -7, 0 with 7 in stock is sent as 5, 7, 0.
        ids.push_back(id);
    }
    // Stock takes precedence: if one slot came from stock and another has to be bought, this call
    // sends just the kit.
    if (fromStock) {
        KitWaits::End(KitWaits::kit);
        KitWaits::kit = AnswerDeadline::Begin("TankCombatKit");
        ClientManager::SendTankCombatKit(tankId, info->GetIntProperty(ObjectProperty::Flags), ids);
    } else if (toBuy) {
        BuyConsumes(tankId);
    }
}

// The refill skips consumables that are not described, so it is tried again once descriptions
// arrive, and the panel is redrawn afterwards.
void Lobby::OnConsumesTemplateInfoCallback() {
    if (HangarItem* tank = SelectedTank()) AutoRechargeTankConsumes(tank->TemplateId());
    UpdateConsumesPanel();
}

void Lobby::UpdateConsumesPanel() {
    HangarItem* tank = SelectedTank();
    std::vector<int32_t> request;
    for (int i = 0; i < ConsumesWindow::consumesKitSize; ++i) {
        engine::ui::Sprite* icon = consumeItems[i].Get();
        if (!icon) continue;
        GameObject* slot = icon->GetTransform().Parent() ? icon->GetTransform().Parent()->GetGameObject() : nullptr;
        TooltipController* tip = slot ? slot->GetComponent<TooltipController>() : nullptr;
        // The tooltip sits on the slot, the icon's parent, so it still works when an empty slot
        // hides its icon. It is added once and reused.
        if (slot && !tip) tip = slot->AddComponent<TooltipController>();
        auto* button = slot ? slot->GetComponent<engine::ui::Button>() : nullptr;
        // No selected tank gives 0, so the slots are then drawn as empty.
        const int32_t v = tank && tank->tankInfo ? tank->tankInfo->GetIntProperty(kSlotProps[i]) : 0;
        // The color constant has channels from 0 to 255, while the tint needs 0 to 1. A lacking
        // consumable is tinted with it and a filled slot keeps its own colors.
        const glm::vec4 tint = v < 0 ? glm::vec4(Constants::noConsumeColor) / 255.f : glm::vec4(1.f);
        icon->SetColor(tint);
        if (button) button->SetStateColor(engine::ui::Button::State::Normal, tint);
        if (v == 0) {
            if (tip) tip->SetTipString(Helper::Localize("OpenConsumesWindow_Tooltip"));
            icon->GetGameObject()->SetActive(false);
            continue;
        }
        ConsumeInfoRef ci = ConsumesWindow::GetConsumeInfo(std::abs(v));
        icon->GetGameObject()->SetActive(true);
        icon->SetAtlas("Kit");
        icon->SetSpriteName(ci->ConsumeIconName());
        // The tooltip stays blank until the description arrives. Such ids are collected over the
        // loop so that a single request covers all the slots.
        if (!ci->IsDescribed()) {
            if (tip) tip->SetTipString("");
            ConsumesWindow::CollectForRequest(*ci, request);
        } else if (tip) {
            tip->SetTipString(ShopConsumeItem::Tooltip(*ci));
        }
    }
    if (!request.empty()) ClientManager::SendConsumeTemplateInfo(request);
}

void Lobby::OnConsumeItemClick(GameObject* go) {
    // Clicks are ignored while the controls are locked or no tank is selected, since the kit
    // window works on the selected tank's kit.
    if (SceneManager::LockControls() || !SelectedTank() || !go) return;
    ConsumesWindow::Show(go->Name());
}

void Lobby::SetMoneyPanelDepth(int depth) {
    if (GameObject* go = moneyPanel.Get())
        if (auto* panel = go->GetComponent<engine::ui::Panel>()) panel->SetDepth(depth);
}
