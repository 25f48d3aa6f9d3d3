// Incoming messages of one area: the lobby, the hangar, the shop and the account.
#include "net/receive/ReceiveSupport.h"

#include "core/ClientEvents.h"
#include "core/Log.h"
#include "engine/scene/Time.h"
#include "friends/FriendsPartyPanel.h"
#include "lobby/ConsumesWindow.h"
#include "lobby/Lobby.h"
#include "lobby/ShopWindow.h"
#include "lobby/SkillsWindow.h"
#include "lobby/TankOfferWindow.h"
#include "login/AccountBinding.h"
#include "profile/ChangeNameWindow.h"

using namespace receive;

// ---- lobby, shop and account ----

void PacketsReceiver::OnDiamondsPrices(const Row& priceList, int32_t silverByGoldRate, int32_t resetSkillsPrice,
                                       int32_t changeNamePrice, int32_t tankFromCombatBasePrice,
                                       int32_t tankFromCombatLevelStep,
                                       const std::vector<int32_t>* pTankLevelPackPrices) {
    observe("OnDiamondsPrices", priceList, silverByGoldRate, resetSkillsPrice, changeNamePrice, tankFromCombatBasePrice,
            tankFromCombatLevelStep, pTankLevelPackPrices);
    // The values below go into static members, so they can be stored with no lobby or window open
    // and are there when one appears.
    ShopWindow::OnMoneyPriceList(silverByGoldRate);
    Lobby::tankFromCombatPrice = tankFromCombatBasePrice;
    Lobby::tankFromCombatLevelStep = tankFromCombatLevelStep;
    // A message without pack prices clears the stored list, so prices from an earlier message do
    // not live on. An empty list is stored as such and stays distinct from no list.
    if (pTankLevelPackPrices) TankOfferWindow::tankLevelPackPrices = *pTankLevelPackPrices;
    else TankOfferWindow::tankLevelPackPrices.reset();
    SkillsWindow::skillsResetCost = resetSkillsPrice;
    ChangeNameWindow::changeNamePrice = changeNamePrice;
}
void PacketsReceiver::OnLobbyConstants(int32_t tankMaxLevel, int32_t partyExpBonus, int32_t partySilverBonus) {
    observe("OnLobbyConstants", tankMaxLevel, partyExpBonus, partySilverBonus);
    Lobby::tankMaxLevel = tankMaxLevel;
    FriendsPartyPanel::partyExpBonus = partyExpBonus;
    FriendsPartyPanel::partySilverBonus = partySilverBonus;
    // The refresh waits until both bonuses are stored; run between the two assignments, it could
    // work with one new and one old figure.
    FriendsPartyPanel::UpdatePartyPage();
}
void PacketsReceiver::OnHangarTanksList(const Rows* list) {
    observe("OnHangarTanksList", list);
    // The call is static and needs no Lobby instance, and a null list is passed through as it is.
    // The template, shop and premium lists below are routed the same way.
    Lobby::OnHangarTanksList(list);
}
void PacketsReceiver::OnTankTemplateInfo(const Rows* pList) {
    observe("OnTankTemplateInfo", pList);
    Lobby::OnTanksTemplateInfo(pList);
}
void PacketsReceiver::OnTanksPrices(const Rows* list) {
    observe("OnTanksPrices", list);
    ShopWindow::OnTanksShopList(list);
}
void PacketsReceiver::OnPremiumInfo(const std::vector<int32_t>* premiumPrice, int32_t premiumSecondsLeft) {
    observe("OnPremiumInfo", premiumPrice, premiumSecondsLeft);
    ShopWindow::OnPremiumInfo(premiumPrice, premiumSecondsLeft);
}
void PacketsReceiver::OnFightRequestResult(int32_t code, int32_t mode, int32_t scene, int32_t tankTemplate) {
    observe("OnFightRequestResult", code, mode, scene, tankTemplate);
    // Here an actual Lobby object is needed: outside lobby mode the answer is ignored silently,
    // and in lobby mode without an instance Deliver logs the drop.
    if (!InMode(GameMode::Lobby)) return;
    Deliver("OnFightRequestResult", Lobby::Instance.Get(),
            [&](Lobby& l) { l.OnFightRequestResult(code, mode, scene, tankTemplate); });
}
void PacketsReceiver::OnShopBuyOperationResult(int32_t code, int32_t itemType, int32_t id, int32_t currencyType,
                                               int32_t param) {
    observe("OnShopBuyOperationResult", code, itemType, id, currencyType, param);
    // Lobby is called before the event goes out, so it sees the answer ahead of the listeners. The
    // event is emitted whatever the code, and listeners have to look at it themselves.
    Lobby::OnBuyShopItemResult(code, itemType, id, currencyType, param);
    ClientEvents::purchaseAnswered.Emit(code, itemType, id, currencyType, param);
}
void PacketsReceiver::OnShopSellOperationResult(int32_t code, int32_t itemType, int32_t id, int32_t param) {
    observe("OnShopSellOperationResult", code, itemType, id, param);
    // A sale is reported to Lobby alone; unlike a purchase it emits no client event here.
    Lobby::OnShopSellOperationResult(code, itemType, id, param);
}
void PacketsReceiver::OnConsumesInStock(const Rows* pList) {
    observe("OnConsumesInStock", pList);
    ConsumesWindow::OnConsumesInStock(pList);
}
void PacketsReceiver::OnConsumesShop(const std::vector<int32_t>* list) {
    observe("OnConsumesShop", list);
    ConsumesWindow::OnConsumesShop(list);
}
void PacketsReceiver::OnConsumeTemplateInfo(const Rows* pList) {
    observe("OnConsumeTemplateInfo", pList);
    ConsumesWindow::OnConsumeTemplateInfo(pList);
}
void PacketsReceiver::OnTankCombatKitResult(int32_t code, int32_t tankTemplateId, int32_t tankSettings,
                                            const std::vector<int32_t>* consumes) {
    observe("OnTankCombatKitResult", code, tankTemplateId, tankSettings, consumes);
    // A null consumes list is recorded as Null and handed on unchanged.
    ConsumesWindow::OnTankCombatKitResult(code, tankTemplateId, tankSettings, consumes);
}
void PacketsReceiver::OnSkillsOperationResult(int32_t pCode, int32_t pType, int32_t pTankTemplateId, int32_t pParam) {
    observe("OnSkillsOperationResult", pCode, pType, pTankTemplateId, pParam);
    if (SceneManager::gameMode != GameMode::Lobby) return;
    // With no window the result is dropped without the note Deliver would write.
    if (SkillsWindow* window = SkillsWindow::Instance.Get()) window->OnSkillsOperationResult(pCode, pType, pParam);
}
void PacketsReceiver::OnBindAccountResult(int32_t pCode, int32_t type, const std::string& uid,
                                          const std::string& accessToken, const Value& additional) {
    observe("OnBindAccountResult", pCode, type, uid, accessToken, additional);
    // The echoed token (for an e-mail, the password) goes no further than this call.
    BindAccountWindow* window = BindAccountWindow::Instance.Get();
    // A window that exists but is hidden counts as gone, so Deliver, which tests for null alone,
    // would not be enough. The null test has to stand before IsShown.
    if (!InMode(GameMode::Lobby) || !window || !window->IsShown()) {
        engine::log::Info("PacketsReceiver.OnBindAccountResult dropped: the binding window is not shown");
        return;
    }
    // Max is the exclusive upper bound, so -1 and the value of Max itself are both refused. The
    // check has to precede the cast further down, after which an out-of-range number would look
    // like an ordinary AccountSource.
    if (type < 0 || type >= static_cast<int32_t>(AccountSource::Max)) {
        Log::warning("PacketsReceiver.OnBindAccountResult - unknown account source {0}", type);
        return;
    }
    window->OnBindAccountResult(pCode, static_cast<AccountSource>(type), uid);
}
void PacketsReceiver::OnBindedAccounts(const Rows* info) {
    observe("OnBindedAccounts", info);
    // This list does not need the window to be shown, in contrast to the single binding result
    // above.
    BindAccountWindow::OnBindedAccounts(info);
}
void PacketsReceiver::OnProfileOperationResult(int32_t pCode, int32_t pOpCode, int32_t pIntParam,
                                               const std::string& pStrParam) {
    observe("OnProfileOperationResult", pCode, pOpCode, pIntParam, pStrParam);
    if (!InMode(GameMode::Lobby)) return;
    // The answer goes to the name window itself; if that is gone while the lobby is still up,
    // Deliver notes the drop.
    Deliver("OnProfileOperationResult", ChangeNameWindow::Instance.Get(),
            [&](ChangeNameWindow& w) { w.OnProfileOperationResult(pCode, pOpCode, pIntParam, pStrParam); });
}
