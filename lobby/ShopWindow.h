#pragma once
// The shop window: the lobby's store, with four tabs chosen by toggles (the tanks on sale,
// premium days, silver bought for gold, and the money tab other screens open when gold is short).
// One window object per lobby scene, made from "GUI/Lobby/ShopWindow" on the first Show.
#include <string>

#include "core/WindowBase.h"

class ShopWindow : public WindowBase {
public:
    ENGINE_TYPE_NAME(ShopWindow)

    static engine::Ptr<ShopWindow> Instance;
    static constexpr const char* kTemplate = "GUI/Lobby/ShopWindow";

    // Opens the shop, on the tab whose toggle is named pTab ("TanksTabChk", "PremiumTabChk",
    // "MoneyTabChk", "BuySilverTabChk"); empty opens the layout's default tab. While the shop is
    // shown, a named tab is only switched on.
    static void Show(const std::string& pTab);
    using WindowBase::Show;

protected:
    void Awake() override;
};
