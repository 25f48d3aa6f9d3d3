#pragma once
// TankOfferWindow: the tank level-pack offer (content "GUI/Lobby/TankSpecialOfferWindow"). It
// lets the player raise a tank of level 1 at once to a higher level for gold, at a price below
// an old one: the tank's model and up to three packs, each a target level with its price, its
// old price and the discount. The packs come with the lobby price list; the purchase is the
// shop's TankOffer operation.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/WindowBase.h"
#include "net/ObjectInfo.h"

class TankOfferWindow : public WindowBase {
public:
    ENGINE_TYPE_NAME(TankOfferWindow)
    static constexpr const char* kTemplate = "GUI/Lobby/TankSpecialOfferWindow";
    static constexpr int kMaxPacks = 3;

    // The packs as consecutive triples (target level, gold price, old gold price); none when
    // the price list had no packs.
    static std::optional<std::vector<int32_t>> tankLevelPackPrices;

    // The window object of this scene, made when it does not exist yet.
    static TankOfferWindow* Instance();
    static TankOfferWindow* Existing() { return instance.Get(); }
    // Asks for the offer of the tank: nothing while the offer is shown or without packs.
    static void Show(int32_t pTankId);
    using WindowBase::Show;

    // The discount of a price against an old price, in whole percent cut toward zero; none for
    // an old price of 0 or less.
    static std::optional<int32_t> Discount(int32_t price, int32_t oldPrice);

    void OnOfferClick(engine::GameObject* go);
    const ObjectInfoRef& TankInfo() const { return tankInfo; }

protected:
    void Awake() override;
    void initData(const WindowInfoRef& request) override;

private:
    static engine::Ptr<TankOfferWindow> instance;
    ObjectInfoRef tankInfo;
};
