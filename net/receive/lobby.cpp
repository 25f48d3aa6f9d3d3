// Incoming messages of one area: the lobby, the hangar, the shop and the account.
#include "net/receive/ReceiveSupport.h"

#include "engine/scene/Time.h"
#include "lobby/Lobby.h"

using namespace receive;

// ---- lobby, shop and account ----

void PacketsReceiver::OnDiamondsPrices(const Row& priceList, int32_t silverByGoldRate, int32_t resetSkillsPrice,
                                       int32_t changeNamePrice, int32_t tankFromCombatBasePrice,
                                       int32_t tankFromCombatLevelStep,
                                       const std::vector<int32_t>* pTankLevelPackPrices) {
    observe("OnDiamondsPrices", priceList, silverByGoldRate, resetSkillsPrice, changeNamePrice, tankFromCombatBasePrice,
            tankFromCombatLevelStep, pTankLevelPackPrices);
    Lobby::tankFromCombatPrice = tankFromCombatBasePrice;
    Lobby::tankFromCombatLevelStep = tankFromCombatLevelStep;
    // The money price list, the skills reset, name change and level-pack prices go to their
    // windows, which come with the shop, the skills and the profile.
    notHandled("OnDiamondsPrices (shop prices)");
}
void PacketsReceiver::OnLobbyConstants(int32_t tankMaxLevel, int32_t partyExpBonus, int32_t partySilverBonus) {
    observe("OnLobbyConstants", tankMaxLevel, partyExpBonus, partySilverBonus);
    Lobby::tankMaxLevel = tankMaxLevel;
    // The party bonuses go to the friends panel, which comes with the party.
}
void PacketsReceiver::OnHangarTanksList(const Rows* list) {
    observe("OnHangarTanksList", list);
    Lobby::OnHangarTanksList(list);
}
void PacketsReceiver::OnTankTemplateInfo(const Rows* pList) {
    observe("OnTankTemplateInfo", pList);
    Lobby::OnTanksTemplateInfo(pList);
}
void PacketsReceiver::OnTanksPrices(const Rows* list) {
    observe("OnTanksPrices", list);
    notHandled("OnTanksPrices");
}
void PacketsReceiver::OnPremiumInfo(const std::vector<int32_t>* premiumPrice, int32_t premiumSecondsLeft) {
    observe("OnPremiumInfo", premiumPrice, premiumSecondsLeft);
    // Seconds left become a moment of the real-time clock when they arrive; the prices belong to
    // the shop window.
    Lobby::SetPremiumEndTime(premiumSecondsLeft > 0
                                 ? static_cast<float>(engine::Time::RealTime()) + static_cast<float>(premiumSecondsLeft)
                                 : 0.f);
}
void PacketsReceiver::OnFightRequestResult(int32_t code, int32_t mode, int32_t scene, int32_t tankTemplate) {
    observe("OnFightRequestResult", code, mode, scene, tankTemplate);
    if (!InMode(GameMode::Lobby)) return;
    Deliver("OnFightRequestResult", Lobby::Instance.Get(),
            [&](Lobby& l) { l.OnFightRequestResult(code, mode, scene, tankTemplate); });
}
void PacketsReceiver::OnShopBuyOperationResult(int32_t code, int32_t itemType, int32_t id, int32_t currencyType,
                                               int32_t param) {
    observe("OnShopBuyOperationResult", code, itemType, id, currencyType, param);
    notHandled("OnShopBuyOperationResult");
}
void PacketsReceiver::OnShopSellOperationResult(int32_t code, int32_t itemType, int32_t id, int32_t param) {
    observe("OnShopSellOperationResult", code, itemType, id, param);
    notHandled("OnShopSellOperationResult");
}
void PacketsReceiver::OnConsumesInStock(const Rows* pList) {
    observe("OnConsumesInStock", pList);
    notHandled("OnConsumesInStock");
}
void PacketsReceiver::OnConsumesShop(const std::vector<int32_t>* list) {
    observe("OnConsumesShop", list);
    notHandled("OnConsumesShop");
}
void PacketsReceiver::OnConsumeTemplateInfo(const Rows* pList) {
    observe("OnConsumeTemplateInfo", pList);
    notHandled("OnConsumeTemplateInfo");
}
void PacketsReceiver::OnTankCombatKitResult(int32_t code, int32_t tankTemplateId, int32_t tankSettings,
                                            const std::vector<int32_t>* consumes) {
    observe("OnTankCombatKitResult", code, tankTemplateId, tankSettings, consumes);
    notHandled("OnTankCombatKitResult");
}
void PacketsReceiver::OnSkillsOperationResult(int32_t pCode, int32_t pType, int32_t pTankTemplateId, int32_t pParam) {
    observe("OnSkillsOperationResult", pCode, pType, pTankTemplateId, pParam);
    notHandled("OnSkillsOperationResult");
}
void PacketsReceiver::OnBindAccountResult(int32_t pCode, int32_t type, const std::string& uid,
                                          const std::string& accessToken, const Value& additional) {
    observe("OnBindAccountResult", pCode, type, uid, accessToken, additional);
    notHandled("OnBindAccountResult");
}
void PacketsReceiver::OnBindedAccounts(const Rows* info) {
    observe("OnBindedAccounts", info);
    notHandled("OnBindedAccounts");
}
void PacketsReceiver::OnProfileOperationResult(int32_t pCode, int32_t pOpCode, int32_t pIntParam,
                                               const std::string& pStrParam) {
    observe("OnProfileOperationResult", pCode, pOpCode, pIntParam, pStrParam);
    notHandled("OnProfileOperationResult");
}
