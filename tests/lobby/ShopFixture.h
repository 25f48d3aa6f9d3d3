#pragma once
// The lobby against the emulator with the shop's helpers: opening the shop on a tab, clicking
// the controls the player clicks (in a window, through the player's input), answering the
// confirmation dialog, and the requests the client sent (the emulator's answers to them, which
// it gives inside the request).
#include <string>
#include <vector>

#include "core/ConfirmWindow.h"
#include "engine/ui/Button.h"
#include "lobby/ShopOperations.h"
#include "lobby/ShopWindow.h"
#include "lobby/TankInfoWindow.h"
#include "lobby/TankOfferWindow.h"
#include "lobby/TanksShopItem.h"
#include "net/PacketsReceiver.h"
#include "tests/lobby/LobbyFixture.h"

namespace shoptest {

class ShopWorld : public lobbytest::LobbyWorld {
protected:
    void SetUp() override {
        if (!window) window = engine::testing::TestWorld::Window{1280, 720};
        LobbyWorld::SetUp();
        PacketsReceiver::SetCallObserver([this](const PacketsReceiver::HandlerCall& c) { calls.push_back(c); });
    }
    void TearDown() override {
        PacketsReceiver::SetCallObserver(nullptr);
        LobbyWorld::TearDown();
    }

    static ShopWindow* Shop() { return ShopWindow::Instance.Get(); }
    static bool Shown(WindowBase* w) { return w && w->ProcessState() == WindowProcessState::Shown; }
    bool DialogShown() const { return Shown(Dialog()); }

    // Opens the shop on the tab and waits until it is fully shown (on the tanks tab, with cards).
    bool OpenShop(const std::string& tab) {
        ShopWindow::Show(tab);
        return tw->RunUntil([tab] {
            ShopWindow* shop = Shop();
            if (!Shown(shop) || !shop->CheckedTab() || shop->CheckedTab()->GetGameObject()->Name() != tab) return false;
            return tab != "TanksTabChk" || !shop->GridCards().empty();
        }, 300);
    }
    std::string CheckedTab() const {
        ShopWindow* shop = Shop();
        return shop && shop->CheckedTab() ? shop->CheckedTab()->GetGameObject()->Name() : "";
    }

    // The player clicks the control: a list that holds it is first scrolled to bring it into view.
    void Click(engine::GameObject* go) {
        ASSERT_NE(go, nullptr);
        if (!player->Locate(go)) player->ScrollIntoView(go);
        ASSERT_TRUE(player->Click(go));
    }
    void Click(engine::GameObject* root, std::string_view name) { Click(Helper::FindChild(root, name)); }

    // Answers the dialog shown now: Yes/OK or No.
    bool Answer(bool yes) {
        if (!tw->RunUntil([this] { return DialogShown(); }, 120)) return false;
        Click(Dialog()->GetGameObject(), yes ? "OkBtn" : "CancelBtn");
        // The answer is read when the dialog has closed.
        return tw->RunUntil([this] { return Dialog()->ProcessState() == WindowProcessState::Hiden; }, 120);
    }
    // The text of the price line put into the dialog shown now.
    std::string DialogPriceLine() const {
        ConfirmWindowInfoRef info = Dialog() ? Dialog()->WndInfo() : nullptr;
        engine::GameObject* line = info && info->dynamicContent ? Helper::FindChild(info->dynamicContent.Get(), "text") : nullptr;
        if (!line) line = Helper::FindInScene("BuyForMsgLine") ? Helper::FindChild(Helper::FindInScene("BuyForMsgLine"), "text") : nullptr;
        return line ? line->GetComponent<engine::ui::Label>()->Text() : "<none>";
    }

    static int32_t Gold() { return MainPlayer::MainPlayerInfo()->GetIntProperty(ObjectProperty::Gold); }
    static int32_t Silver() { return MainPlayer::MainPlayerInfo()->GetIntProperty(ObjectProperty::Silver); }
    static void SetGold(int32_t gold) {
        MainPlayer::MainPlayerInfo()->SetProperty(ObjectProperty::Gold, engine::peer::Value::Int32(gold));
    }

    // The calls of a handler since the last ClearCalls.
    std::vector<PacketsReceiver::HandlerCall> Calls(const std::string& handler) const {
        std::vector<PacketsReceiver::HandlerCall> out;
        for (const auto& c : calls)
            if (c.handler == handler) out.push_back(c);
        return out;
    }
    size_t Purchases() const { return Calls("OnShopBuyOperationResult").size(); }
    void ClearCalls() { calls.clear(); }

    std::vector<PacketsReceiver::HandlerCall> calls;
};

}  // namespace shoptest
