/*
 * Offers one tank at several levels for gold and sends the purchase once the player agrees. Show
 * opens the window if there is a price list, initData takes the tank id from the request, finds
 * the record in the lobby's cache and fills the pack buttons, and OnOfferClick turns a button into
 * a pack and asks for confirmation. Display and click both read tankLevelPackPrices through
 * PackAt, so the list must be set before Show.
 */
#include "lobby/TankOfferWindow.h"

#include "core/ConfirmWindow.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/WindowsQueue.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/scene/Layers.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "lobby/Lobby.h"
#include "lobby/ShopOperations.h"
#include "lobby/ShopWindow.h"
#include "lobby/TankModels.h"
#include "lobby/TanksShopItem.h"

ENGINE_COMPONENT(TankOfferWindow)

using engine::GameObject;

engine::Ptr<TankOfferWindow> TankOfferWindow::instance;
// One flat list of triples: level, price, old price. While it is unset, Show does nothing.
std::optional<std::vector<int32_t>> TankOfferWindow::tankLevelPackPrices;

namespace {

WINDOW_SINGLETON(TankOffer, TankOfferWindow, TankOfferWindow::kTemplate);

engine::ui::Label* LabelIn(GameObject* root, std::string_view name) {
    GameObject* go = Helper::FindChild(root, name);
    return go ? go->GetComponent<engine::ui::Label>() : nullptr;
}

// The triple of pack `index` when the price list holds all of it.
bool PackAt(int index, int32_t& level, int32_t& price, int32_t& oldPrice) {
    const auto& packs = TankOfferWindow::tankLevelPackPrices;
    if (!packs || index < 0 || index >= TankOfferWindow::kMaxPacks) return false;
    // Index 1 starts at element 3 and needs elements 3 to 5, so a list of five numbers holds index
    // 0 only; an incomplete last triple is dropped.
    const size_t i = static_cast<size_t>(index) * 3;
    if (i + 2 >= packs->size()) return false;
    level = (*packs)[i];
    price = (*packs)[i + 1];
    oldPrice = (*packs)[i + 2];
    return true;
}

}  // namespace

TankOfferWindow* TankOfferWindow::Instance() {
    // Awake sets instance when the window is created; the test after this line relies on that.
    if (!instance) Helper::CreateChild(SceneManager::sceneSpecificRoot.Get(), kTemplate, true);
    if (!instance) Log::error("TankOfferWindow.Instance - there is no offer window '{0}'", kTemplate);
    return instance.Get();
}

void TankOfferWindow::Awake() {
    instance = this;
    engine::Ptr<TankOfferWindow> self = this;
    for (int k = 1; k <= kMaxPacks; ++k) {
        GameObject* pack = Helper::FindChild(GetGameObject(), "TankOffer_" + std::to_string(k));
        auto* button = pack ? pack->GetComponent<engine::ui::Button>() : nullptr;
        if (!button) continue;
        engine::Ptr<GameObject> go = pack;
        button->Clicked.Connect([self, go] {
            if (TankOfferWindow* w = self.Get()) w->OnOfferClick(go.Get());
        });
    }
    WindowBase::Awake();
}

std::optional<int32_t> TankOfferWindow::Discount(int32_t price, int32_t oldPrice) {
    // Without a positive old price there is no discount to work out. Otherwise the percentage is
    // cut, not rounded: 200 instead of 300 gives 33.3, returned as 33.
    if (oldPrice <= 0) return std::nullopt;
    const float d = (1.f - static_cast<float>(price) / static_cast<float>(oldPrice)) * 100.f;
    return static_cast<int32_t>(d);
}

void TankOfferWindow::Show(int32_t pTankId) {
    // Looks at instance and not Instance(), which would create the window just to test it.
    TankOfferWindow* shown = instance.Get();
    if ((shown && shown->IsShown()) || !tankLevelPackPrices) return;
    if (TankOfferWindow* window = Instance())
        window->Show(std::make_shared<WindowInfoParams>(WindowType::TankOffer, SceneTypeFlags::Lobby,
                                                        WindowInfoFlags::WaitTutorialEnd, 1000, pTankId));
}

void TankOfferWindow::initData(const WindowInfoRef& request) {
    // The pointer form of any_cast gives null instead of throwing when data holds another type, so
    // Show has to pass exactly an int32_t.
    const int32_t* id = request ? std::any_cast<int32_t>(&request->data) : nullptr;
    tankInfo = id && Lobby::tanksInfo.count(*id) ? Lobby::tanksInfo[*id] : nullptr;
    if (!tankInfo) {
        // An offer for a tank the cache does not know has nothing to show.
        Log::warning("TankOfferWindow.initData - no tank record for id {0}; the offer closes", id ? *id : 0);
        Close(true);
        return;
    }
    GameObject* root = GetGameObject();
    // The offer may stay open over a language change: its texts are composed again then.
    const std::string nameKey = Lobby::TankNameKey(tankInfo->TemplateId());
    engine::ui::ComposeText(LabelIn(root, "DescrText"), [nameKey] {
        return Log::FormatArgs("[FFD59BFF]{0}\n[E37D0FFF]'{1}'[-][-]", Helper::Localize("TankOfferLevelText"), Helper::Localize(nameKey));
    });
    if (GameObject* holder = Helper::FindChild(root, "TankModel")) {
        // The window is reused, so the previous offer's model has to go before the next one is
        // made.
        Helper::DestroyChildren(holder);
        TankModels::Create(holder, tankInfo->GetIntProperty(ObjectProperty::ModelId), {-139.f, -50.f, -50.f}, {6.f, 140.f, -15.f},
                           50.f, engine::Layers::NameToLayer("wexel"));
    }
    for (int k = 1; k <= kMaxPacks; ++k) {
        GameObject* pack = Helper::FindChild(root, "TankOffer_" + std::to_string(k));
        if (!pack) continue;
        int32_t level = 0, price = 0, oldPrice = 0;
        // Buttons count from 1 and packs from 0. Buttons beyond the end of the list are hidden:
        // six numbers fill two of them.
        const bool shown = PackAt(k - 1, level, price, oldPrice);
        pack->SetActive(shown);
        if (!shown) continue;
        engine::ui::ComposeText(LabelIn(pack, "offerName"), [level] { return Log::FormatArgs("{0} {1}", Helper::Localize("Level"), level); });
        if (auto* l = LabelIn(pack, "priceLbl")) l->SetText(std::to_string(price));
        if (auto* l = LabelIn(pack, "oldPriceLbl")) l->SetText(Log::FormatArgs("[s]{0}[-]", oldPrice));
        const std::optional<int32_t> discount = Discount(price, oldPrice);
        if (auto* l = LabelIn(pack, "discountLbl")) {
            l->GetGameObject()->SetActive(discount.has_value());
            l->SetText(discount ? Log::FormatArgs("-{0}%", *discount) : std::string());
        }
    }
}

void TankOfferWindow::OnOfferClick(GameObject* go) {
    if (Lock() || !go || !tankInfo) return;
    const std::string& name = go->Name();
    // The button's number is the last character of its name: TankOffer_2 gives index 1. A name
    // ending in 0 gives -1, which PackAt refuses.
    const char last = name.empty() ? '\0' : name.back();
    if (last < '0' || last > '9') {
        Log::error("TankOfferWindow.OnOfferClick - can't get index for '{0}'", name);
        return;
    }
    int32_t level = 0, price = 0, oldPrice = 0;
    if (!PackAt(last - '0' - 1, level, price, oldPrice)) {
        Log::error("TankOfferWindow.OnOfferClick - no pack for '{0}'", name);
        return;
    }
    Close(false);
    // Judged once, at the click: the price line and the OK action both go by this value, even if
    // the gold changes while the dialog is open.
    const bool haveMoney = ShopOperations::PlayerGold() >= price;
    const int32_t tankId = tankInfo->TemplateId();
    const std::string text = Log::FormatArgs("{0}\n[E37D0FFF]'{1}'[-] {2} [E37D0FFF]{3}[-]", Helper::Localize("TankOffer_Confirm"),
                                             tankInfo->GetStringProperty(ObjectProperty::Name),
                                             Helper::Localize("TankOffer_ConfirmTo"), level);
    ConfirmWindowInfoRef dialog = ConfirmWindow::ShowConfirmWindow(
        ConfirmBtnType::YesNo, Helper::Localize("SpecialOfferTitle"), text, 0,
        [haveMoney, tankId, level](const WindowInfoRef& info) {
            auto* d = dynamic_cast<ConfirmWindowInfo*>(info.get());
            if (!d || d->resultCode != ConfirmWindowControl::OkBtn) return;
            // With too little gold, OK opens the shop's money tab and sends no purchase.
            if (!haveMoney) ShopWindow::Show(ShopOperations::kMoneyTab);
            else ShopOperations::SendBuy(ShopItemType::TankOffer, tankId, ShopCurrency::Gold, level);
        },
        WindowShowFlags::None, 11);
    dialog->textPos = {0.f, 45.f, 0.f};
    ShopOperations::AddPriceLine(*dialog, "icon_gold", ShopOperations::PriceText(price, haveMoney));
}
