#pragma once
// SpecialOfferWindow: the server's time-limited special offer, four bundles of gold, silver and
// consumables (the third also brings a tank). The offer is kept for the whole run (static); the
// window shows three bundles side by side: the third slot shows the tank's bundle while the
// player does not own the tank, else the fourth bundle.
//
// The offer's record is checked whole when it arrives: a record that does not fit is rejected
// and the stored offer stays as it was.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/WindowBase.h"
#include "engine/peer/Value.h"
#include "net/ObjectInfo.h"

struct OfferSet {
    int32_t gold = 0;
    int32_t silver = 0;
    std::vector<std::pair<int32_t, int32_t>> consumes;  // template id, count
    std::map<int32_t, engine::Ptr<engine::GameObject>> consumesList;  // the items shown, by template id
};

// The offer as the notification gives it.
struct SpecialOfferRecord {
    int32_t offerLevel = 0;
    int32_t timeLeft = 0;
    int32_t tankId = 0;
    std::array<OfferSet, 4> offers;
    // Null (with a warning) when the elements do not fit.
    static std::optional<SpecialOfferRecord> Read(const engine::peer::Row& pInfo);
};

class SpecialOfferWindow : public WindowBase {
public:
    ENGINE_TYPE_NAME(SpecialOfferWindow)
    using Rows = std::vector<engine::peer::Row>;

    static engine::Ptr<SpecialOfferWindow> Instance;
    static int32_t timeLeft;
    static int32_t offerLevel;
    static int32_t tankId;
    static float specialOfferEndTime;
    static std::optional<std::array<OfferSet, 4>> offers;

    static void StaticInit();
    static void OnUpdateSpecialOffer(const engine::peer::Row& pInfo);
    static void OnUpdateSpecialOfferTime(int32_t pTimeLeft);
    static void OnOfferReward(int32_t pOfferIndex, const Rows* pReward);
    // The single-line key and its colour theme of a bundle's reward.
    static std::string RewardLineKey(int32_t pOfferIndex);
    static int RewardLineTheme(int32_t pOfferIndex);
    // Makes the window from content once (the lobby does so for a new offer).
    static SpecialOfferWindow* Create();

    void Show(int pPriority);
    using WindowBase::Show;
    void Init();
    void OnTankTemplateInfoCallback(const ObjectInfoRef& pTankInfo);
    void OnConsumesTemplateInfoCallback();
    void OnTankInfoClick();
    // The bundle each of the three slots shows.
    const std::array<int, 3>& ShownBundles() const { return shownBundles; }
    engine::GameObject* TankModel() const { return tankModel.Get(); }

protected:
    void Awake() override;
    void OnDestroy() override;
    void initData(const WindowInfoRef& request) override;

private:
    engine::GameObject* createOfferItem(engine::GameObject* pParent, int32_t pCount, const std::string& pIconName,
                                        const std::string& pAtlas, bool pShowBG);

    std::array<engine::Ptr<engine::GameObject>, 3> offerGrids{};
    engine::Ptr<engine::GameObject> tankRoot;
    engine::Ptr<engine::GameObject> tankModel;
    ObjectInfoRef tankInfo;
    std::array<int, 3> shownBundles{0, 1, 2};
};
