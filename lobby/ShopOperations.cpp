// The shop operations as the screens send them, and the lobby's share of the shop: the answers
// to purchases and sales, the grants of a tank and of premium time, one more level for the
// selected tank, taking a tank out of a battle, the level-pack offer and the shortcuts from the
// lobby's money and premium displays into the shop.
#include "lobby/ShopOperations.h"

#include <map>

#include "chat/ChatWindow.h"
#include "core/AnswerDeadline.h"
#include "core/ConfirmWindow.h"
#include "core/GlobalSettings.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "engine/scene/Time.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "lobby/ConsumesWindow.h"
#include "lobby/HangarItem.h"
#include "lobby/Lobby.h"
#include "lobby/ShopWindow.h"
#include "lobby/SpecialOfferWindow.h"
#include "lobby/TankOfferWindow.h"
#include "net/ClientManager.h"
#include "net/MainPlayer.h"

using engine::GameObject;
using engine::peer::Value;

namespace {

// The answer deadlines of the requests that wait, by what they wait for.
std::map<std::string, AnswerDeadline::Ticket>& Waiting() {
    static std::map<std::string, AnswerDeadline::Ticket> waiting;
    return waiting;
}

std::string BuyKey(ShopItemType itemType, int32_t id) {
    if (itemType == ShopItemType::Tank) return ShopOperations::TankLockCause(id);
    return "Buy_" + std::to_string(static_cast<int32_t>(itemType));
}
constexpr const char* kSellKey = "Sell";

bool InLobby() { return SceneManager::gameMode == GameMode::Lobby; }

// The consumables window applies a consumable purchase (it fits the bought unit) and shows a
// failure itself. True when it showed the failure.
bool ConsumeBought(int32_t code, int32_t itemType, int32_t id, int32_t currencyType, int32_t param) {
    ConsumesWindow::OnBuyConsumeResult(code, itemType, id, currencyType, param);
    return code != 0;
}

// The close of a lobby dialog confirming a gold purchase of a tank: Yes without the gold for it
// opens the shop's money tab; Yes with it sends the purchase of Params [tank template id] with
// the parameter Params[1] when there is one.
ConfirmWindow::CloseCallback GoldPurchase(bool haveMoney, ShopItemType itemType) {
    return [haveMoney, itemType](const WindowInfoRef& info) {
        auto* d = dynamic_cast<ConfirmWindowInfo*>(info.get());
        if (!d || d->resultCode != ConfirmWindowControl::OkBtn) return;
        if (!haveMoney) {
            ShopWindow::Show(ShopOperations::kMoneyTab);
            return;
        }
        const int32_t* id = d->Params.empty() ? nullptr : std::any_cast<int32_t>(&d->Params[0]);
        const int32_t* param = d->Params.size() > 1 ? std::any_cast<int32_t>(&d->Params[1]) : nullptr;
        if (id) ShopOperations::SendBuy(itemType, *id, ShopCurrency::Gold, param ? *param : 0);
    };
}

void BeginWait(const std::string& key, std::string what, std::string cause) {
    // A second request of the same kind before the first answer keeps the first's deadline
    // running: each answer releases one wait.
    if (auto it = Waiting().find(key); it != Waiting().end() && AnswerDeadline::IsWaiting(it->second)) {
        AnswerDeadline::End(it->second);
    }
    Waiting()[key] = AnswerDeadline::Begin(std::move(what), std::move(cause));
}

void EndWait(const std::string& key, const std::string& cause) {
    auto it = Waiting().find(key);
    if (it != Waiting().end()) {
        const AnswerDeadline::Ticket ticket = it->second;
        Waiting().erase(it);
        if (AnswerDeadline::End(ticket)) return;
    }
    // No wait of ours: the answer still releases the lock, as every answer of this kind does.
    if (cause.empty()) SceneManager::SetLockControls(false);
    else SceneManager::SetLockControls(cause, false);
}

}  // namespace

// ---- sending ----

void ShopOperations::SendBuy(ShopItemType itemType, int32_t id, ShopCurrency currency, int32_t param) {
    const std::string cause = itemType == ShopItemType::Tank ? TankLockCause(id) : std::string();
    BeginWait(BuyKey(itemType, id), "ShopBuyOperation " + ShopItemTypeName(itemType), cause);
    ClientManager::SendShopBuyOperation(static_cast<int32_t>(itemType), id, static_cast<int32_t>(currency), param);
}

void ShopOperations::ReleaseBuy(ShopItemType itemType, int32_t id) {
    EndWait(BuyKey(itemType, id), itemType == ShopItemType::Tank ? TankLockCause(id) : std::string());
}

void ShopOperations::SendSell(ShopItemType itemType, int32_t id, int32_t param) {
    BeginWait(kSellKey, "ShopSellOperation " + ShopItemTypeName(itemType), {});
    ClientManager::SendShopSellOperation(static_cast<int32_t>(itemType), id, param);
}

void ShopOperations::ReleaseSell() { EndWait(kSellKey, {}); }

int32_t ShopOperations::PlayerGold() {
    ObjectInfoRef info = MainPlayer::MainPlayerInfo();
    return info ? info->GetIntProperty(ObjectProperty::Gold) : 0;
}
int32_t ShopOperations::PlayerSilver() {
    ObjectInfoRef info = MainPlayer::MainPlayerInfo();
    return info ? info->GetIntProperty(ObjectProperty::Silver) : 0;
}

bool ShopOperations::WaitingForFight() { return Lobby::PrepareBattleInfo.IsWaitingForFight(); }

// ---- the price line ----

std::string ShopOperations::PriceText(int32_t price, bool haveMoney) {
    return Log::FormatArgs("{0} [{1}]{2}[-]", Helper::Localize("ShopBuyWindow_Text2"), haveMoney ? "ffffff" : "ff0000",
                           price);
}

std::string ShopOperations::PlainPriceText(int32_t price) {
    return Log::FormatArgs("{0} {1}", Helper::Localize("ShopBuyWindow_Text2"), price);
}

GameObject* ShopOperations::AddPriceLine(ConfirmWindowInfo& dialog, const std::string& pIcon, const std::string& pText,
                                         glm::vec3 pPos) {
    GameObject* line = Helper::CreateChild(nullptr, kPriceLineTemplate, false);
    if (!line) return nullptr;
    if (GameObject* icon = Helper::FindChild(line, "moneyIcon"))
        if (auto* sprite = icon->GetComponent<engine::ui::Sprite>()) sprite->SetSpriteName(pIcon);
    if (GameObject* text = Helper::FindChild(line, "text"))
        if (auto* label = text->GetComponent<engine::ui::Label>()) label->SetText(pText);
    dialog.AddToDynamicContent(line);
    line->GetTransform().SetLocalPosition(pPos);
    return line;
}

void ShopOperations::ShowBuyError(std::function<void()> onClose) {
    ConfirmWindow::CloseCallback close;
    if (onClose) close = [onClose](const WindowInfoRef&) { onClose(); };
    ConfirmWindow::ShowConfirmWindowKey(ConfirmBtnType::Ok, "ShopBuyWindow_Title", "ShopWindow_Err", 1000,
                                        std::move(close),
                                        WindowShowFlags::DontCloseOther | WindowShowFlags::DontUseQueue, 21);
}

// ---- the answers ----

void Lobby::OnBuyShopItemResult(int32_t code, int32_t itemType, int32_t id, int32_t currencyType, int32_t param) {
    if (itemType < static_cast<int32_t>(ShopItemType::Tank) || itemType > static_cast<int32_t>(ShopItemType::TankOffer)) {
        SceneManager::SetLockControls(false);
        Log::warning("Lobby.OnBuyShopItemResult - unknown behaviour for itemType={0}", itemType);
        return;
    }
    const auto type = static_cast<ShopItemType>(itemType);
    bool dialogShown = false;
    switch (type) {
        case ShopItemType::Consume: dialogShown = ConsumeBought(code, itemType, id, currencyType, param); break;
        case ShopItemType::TankLevel:
        case ShopItemType::TankOffer:
            ShopOperations::ReleaseBuy(type, id);
            if (code == 0 && InLobby())
                if (Lobby* lobby = Instance.Get()) lobby->UpdateSelectedTankActions();
            break;
        case ShopItemType::TankFromCombat: ShopOperations::ReleaseBuy(type, id); break;
        default: dialogShown = ShopWindow::OnBuyShopItemResult(code, itemType, id, currencyType, param); break;
    }
    if (code == 0) {
        Orvan::Analytics::Utils::SetCurrencyFlowDetails(type, id);
        return;
    }
    Log::error("Lobby.OnBuyShopItemResult code={0} itemType={1} id={2} currencyType={3} param={4}", code, itemType, id,
               currencyType, param);
    // One failure, one dialog: the shop window's own dialog (which also gives back the card
    // camera) stands for this one.
    if (!dialogShown) ShopOperations::ShowBuyError();
}

void Lobby::OnShopSellOperationResult(int32_t code, int32_t itemType, int32_t id, int32_t param) {
    ShopOperations::ReleaseSell();
    if (code != 0) {
        Log::error("Lobby.OnShopSellOperationResult code={0} itemType={1} id={2} param={3}", code, itemType, id, param);
        return;
    }
    if (itemType == static_cast<int32_t>(ShopItemType::Tank)) {
        ObjectInfoRef info = GetTankInfo(id);
        if (info) {
            RemoveHangarTank(info, id);
            if (ShopWindow::tanksShopInfo &&
                (info->GetIntProperty(ObjectProperty::ClientFlags) & static_cast<int32_t>(TankClientFlags::ShopItem)) != 0)
                ShopWindow::UpdateShopTanks();
            for (ObjectProperty p : {ObjectProperty::Consume1_id, ObjectProperty::Consume2_id, ObjectProperty::Consume3_id,
                                     ObjectProperty::Flags, ObjectProperty::State})
                info->SetProperty(p, Value::Int32(0));
        }
    }
    Orvan::Analytics::Utils::SetCurrencyFlowDetails(static_cast<ShopItemType>(itemType), id);
}

// ---- grants ----

void Lobby::AddTank(int32_t pTankTemplateId) {
    if (!InLobby()) return;
    GlobalSettings::SetInt("SelectedTankId", pTankTemplateId);
    if (Lobby* lobby = Instance.Get()) lobby->needUpdateHangar = true;
    if (ShopWindow* shop = ShopWindow::Instance.Get()) shop->RemoveShopItem(ShopItemType::Tank, pTankTemplateId);
    if (SpecialOfferWindow* offer = SpecialOfferWindow::Instance.Get(); offer && SpecialOfferWindow::tankId == pTankTemplateId)
        offer->Init();
}

void Lobby::AddPremium(int32_t pSeconds) {
    const float base = premiumEndTime > 0.f ? premiumEndTime : static_cast<float>(engine::Time::RealTime());
    SetPremiumEndTime(base + static_cast<float>(pSeconds) - 1.f);
}

// ---- purchases the lobby starts ----

void Lobby::OnAddTankLevelClick() {
    if (SceneManager::LockControls()) return;
    HangarItem* selected = SelectedTank();
    if (!selected || !selected->tankInfo) return;
    const int32_t level = selected->Level();
    if (level >= tankMaxLevel || selected->InCombat() || ShopOperations::WaitingForFight()) return;
    const int32_t price = selected->tankInfo->GetIntProperty(ObjectProperty::LevelupPrice);
    if (price < 0) {
        Log::warning("Lobby.OnAddTankLevelClick addTankLevelPrice={0}", price);
        return;
    }
    const bool haveMoney = ShopOperations::PlayerGold() >= price;
    const std::string text =
        Log::FormatArgs(Helper::Localize("BuyTankLevel_Text"), selected->Name(), level + 1);
    ConfirmWindowInfoRef dialog = ConfirmWindow::ShowConfirmWindow(
        ConfirmBtnType::YesNo, Helper::Localize("BuyTankLevel_Title"), text, 0,
        GoldPurchase(haveMoney, ShopItemType::TankLevel),
        WindowShowFlags::None, 21);
    dialog->Params = {selected->TemplateId(), level + 1};
    dialog->textPos = {0.f, 45.f, 0.f};
    dialog->textSpacing = Point(0, 15);
    ShopOperations::AddPriceLine(*dialog, "icon_gold", ShopOperations::PriceText(price, haveMoney));
}

int32_t Lobby::TakeTankFromCombatPrice(int32_t pLevel) {
    const int64_t base = tankFromCombatPrice;
    if (tankFromCombatLevelStep <= 0) return static_cast<int32_t>(base);
    // Both factors come from the server: the product is taken in 64 bits and held at the largest
    // price a gold count can reach, so it can never wrap to a price the player seems to afford.
    const int64_t steps = (static_cast<int64_t>(pLevel) - 1) / tankFromCombatLevelStep + 1;
    return ShopOperations::ClampPrice(base * std::max<int64_t>(steps, 1));
}

void Lobby::UpdateTakeTankFromCombatPanel() {
    GameObject* panel = takeTankFromCombatPanel.Get();
    if (!panel) return;
    HangarItem* selected = SelectedTank();
    panel->SetActive(selected && selected->InCombat() && !ChatWindow::isShown && !ShopOperations::WaitingForFight() &&
                     tankFromCombatPrice >= 0);
}

void Lobby::OnTakeTankFromCombatBtnClick() {
    if (tankFromCombatPrice < 0) return;
    // The button waits like every lobby control, and only a selected tank can be taken out.
    if (SceneManager::LockControls()) return;
    HangarItem* selected = SelectedTank();
    if (!selected || !selected->tankInfo) return;
    const int32_t id = selected->TemplateId();
    if (tankFromCombatPrice == 0) {
        ShopOperations::SendBuy(ShopItemType::TankFromCombat, id, ShopCurrency::Gold, 0);
        return;
    }
    const int32_t price = TakeTankFromCombatPrice(selected->Level());
    const bool haveMoney = ShopOperations::PlayerGold() >= price;
    const std::string text =
        Log::FormatArgs("{0}\n[affa00]'{1}'[-]", Helper::Localize("TakeTankFromCombatText"), selected->Name());
    ConfirmWindowInfoRef dialog = ConfirmWindow::ShowConfirmWindow(
        ConfirmBtnType::YesNo, Helper::Localize("TakeTankFromCombatTitle"), text, 0,
        GoldPurchase(haveMoney, ShopItemType::TankFromCombat),
        WindowShowFlags::None, 11);
    dialog->Params = {id};
    dialog->textPos = {0.f, 29.f, 0.f};
    dialog->textSpacing = Point(0, 28);
    ShopOperations::AddPriceLine(*dialog, "icon_gold", ShopOperations::PriceText(price, haveMoney), {37.f, 2.f, 0.f});
}

void Lobby::OnTankOfferClick(int32_t pTankTemplateId) {
    ObjectInfoRef info = tanksInfo.count(pTankTemplateId) ? tanksInfo[pTankTemplateId] : nullptr;
    if (!info) return;
    if (info->GetIntProperty(ObjectProperty::Level) <= 1 && info->GetIntProperty(ObjectProperty::SellPrice) > 0)
        TankOfferWindow::Show(pTankTemplateId);
}

// ---- shortcuts into the shop ----

void Lobby::OnOpenPremiumShop() {
    if (!SceneManager::LockControls()) ShopWindow::Show("PremiumTabChk");
}
void Lobby::OnBuySilver() {
    if (!SceneManager::LockControls()) ShopWindow::Show("BuySilverTabChk");
}
void Lobby::OnBuyGold() {
    if (!SceneManager::LockControls()) ShopWindow::Show(ShopOperations::kMoneyTab);
}
