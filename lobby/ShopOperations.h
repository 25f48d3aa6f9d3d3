#pragma once
#include <algorithm>
#include <cstdint>
// The shop's two server operations (buy and sell) as the screens send them: each purchase locks
// the controls until its answer (tanks under the cause "BuyTank_" + id, other kinds with the
// plain lock), with the answer deadline that ends a lock whose answer never comes. Also the
// price line of the purchase dialogs ("GUI/BuyForMsgLine") and the gold check that sends a
// purchase the player's gold does not cover to the shop's money tab instead.
//
// The lobby's handlers of the answers are Lobby::OnBuyShopItemResult and
// Lobby::OnShopSellOperationResult; the shop window's share is ShopWindow::OnBuyShopItemResult.
// Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "lobby/ShopItemType.h"

class ConfirmWindowInfo;
namespace engine {
class GameObject;
}

class ShopOperations {
public:
    static constexpr const char* kPriceLineTemplate = "GUI/BuyForMsgLine";
    static constexpr const char* kMoneyTab = "MoneyTabChk";

    // Locks the controls for the answer and sends operation 120. A tank purchase locks under
    // TankLockCause(id); every other kind takes the plain lock.
    static void SendBuy(ShopItemType itemType, int32_t id, ShopCurrency currency, int32_t param);
    // The answer arrived: releases the lock its request took (for a tank only the lock of that
    // tank's cause). An answer nobody waits for releases the plain lock, as the server's answer
    // always does.
    static void ReleaseBuy(ShopItemType itemType, int32_t id);
    // Locks the controls and sends operation 121; ReleaseSell is its answer's release.
    static void SendSell(ShopItemType itemType, int32_t id, int32_t param);
    static void ReleaseSell();
    static std::string TankLockCause(int32_t tankTemplateId) { return "BuyTank_" + std::to_string(tankTemplateId); }

    // The player's gold now (0 without the own player).
    static int32_t PlayerGold();
    static int32_t PlayerSilver();
    // Whether a battle is awaited: the lobby's tank actions wait for it.
    static bool WaitingForFight();

    // "{0} [{1}]{2}[-]": the localized "ShopBuyWindow_Text2", white when the gold covers the
    // price and red otherwise, and the price.
    static std::string PriceText(int32_t price, bool haveMoney);
    // A price or a sum of prices reckoned in 64 bits from server values, held to 0..INT32_MAX.
    static int32_t ClampPrice(int64_t price) { return static_cast<int32_t>(std::clamp<int64_t>(price, 0, INT32_MAX)); }
    // "{0} {1}": the localized "ShopBuyWindow_Text2" and the price, uncoloured.
    static std::string PlainPriceText(int32_t price);
    // Puts a price line made from "GUI/BuyForMsgLine" into the dialog's extra content, with the
    // sprite (pIcon, "icon_gold" or "icon_silver") and the text, at pPos. Null when the line
    // cannot be made.
    static engine::GameObject* AddPriceLine(ConfirmWindowInfo& dialog, const std::string& pIcon, const std::string& pText,
                                           glm::vec3 pPos = glm::vec3(0.f));
    // A dialog that must show above an open window: priority 1000, DontCloseOther and
    // DontUseQueue, depth 21. The purchase's failure dialog ("ShopBuyWindow_Title" /
    // "ShopWindow_Err") with the close callback given.
    static void ShowBuyError(std::function<void()> onClose = {});
};
