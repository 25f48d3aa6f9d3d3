#pragma once
// RewardWindow: the one window that presents a received reward (a title, two texts and up to 15
// items of silver, gold, consumables and tanks in up to three rows). The mail's gift box, the
// daily box and combat missions, the end of the tutorial and the special offer open it.
//
// Showing it also applies the reward to the client's own copies, once per showing: consumables
// go to the local stock and tanks to the hangar. Silver and gold are credited by the server's
// property updates, never here. A request that is dropped before it shows applies nothing.
//
// Reward rows come from the server: each is decoded once into a RewardRecord, and a row that is
// too short or holds a field of another type is skipped with a warning, never half applied.
// Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "core/TextColorTheme.h"
#include "core/WindowBase.h"
#include "profile/RewardGrants.h"
#include "engine/peer/Value.h"

namespace engine::ui {
class Label;
class Sprite;
}  // namespace engine::ui
class TooltipController;

enum class RewardType : int32_t { None = 0, Silver = 1, Gold = 2, Money = 3, Consume = 4, Tank = 5 };

// One reward: [0] kind, [1] amount (Silver, Gold) or template id (Consume, Tank), [2] count
// (Consume only). A kind outside the enumeration is kept as its number; the window hides it.
struct RewardRecord {
    using Row = engine::peer::Row;
    using Rows = std::vector<Row>;

    RewardType type = RewardType::None;
    int32_t value = 0;
    int32_t count = 0;

    bool operator==(const RewardRecord&) const = default;

    // The record of a row, or nothing (with a warning naming context) for a short row or a field
    // of another type. A Consume row needs three elements, the others two.
    static std::optional<RewardRecord> Read(const Row& row, std::string_view context);
    // Every row that reads; the others are skipped. A missing list reads as empty.
    static std::vector<RewardRecord> ReadAll(const Rows* rows, std::string_view context);
    // The row form the server sends (two elements, three for a Consume).
    Row ToRow() const;
};

// A text of the window: the text, its local position and its colour theme.
struct RewardWindowText {
    std::string text;
    glm::vec3 position{0.f};
    TextColorTheme theme = TextColorTheme::Custom;
};

class RewardWindowInfo : public WindowInfoParams {
public:
    // title = the localized title key; each text = its localized key, or empty for an empty key.
    RewardWindowInfo(std::string_view pTitleKey, std::string_view pMultiLineTextKey,
                     std::string_view pSingleLineTextKey, std::vector<RewardRecord> pRewardData, int pPriority,
                     WindowShowFlags pShowFlags);

    std::string title;
    RewardWindowText multiLineText{"", glm::vec3(0.f), TextColorTheme::OrangeText3};
    RewardWindowText singleText{"", glm::vec3(0.f, 223.f, 0.f), TextColorTheme::YellowDark2};
    int depth = 21;
    std::vector<RewardRecord> rewardData;
};
using RewardWindowInfoRef = std::shared_ptr<RewardWindowInfo>;

class RewardWindow : public WindowBase {
public:
    ENGINE_TYPE_NAME(RewardWindow)

    static engine::Ptr<RewardWindow> Instance;
    static constexpr int MaxItems = 15, ItemsPerRow = 5;
    static constexpr int rewardItemSize[2] = {260, 260};

    // Creates the window under the scene's root unless it is there and shows the request; the
    // caller may change the returned request before it shows. The rows are decoded here.
    static RewardWindowInfoRef Show(std::string_view pTitleKey, std::string_view pMultiLineTextKey,
                                    std::string_view pSingleLineTextKey, const RewardRecord::Rows* pRewardData,
                                    int pPriority, WindowShowFlags pShowFlags);
    static RewardWindowInfoRef Show(std::string_view pTitleKey, std::string_view pMultiLineTextKey,
                                    std::string_view pSingleLineTextKey, std::vector<RewardRecord> pRewardData,
                                    int pPriority, WindowShowFlags pShowFlags);

    // Connects, once per process, what the window answers on the event seam: a bought special
    // offer's bundle is shown here, and new consumable descriptions reach a shown window.
    static void ConnectEvents();

    // Templates arrived: the items that waited for them get their full tooltips.
    void UpdateConsumesTooltips();
    void UpdateTanksTooltips();

    const RewardWindowInfoRef& WndInfo() const { return wndInfo; }
    // The background's size for n items (n capped at 15), as the window lays them out.
    static glm::ivec2 BackgroundSize(int n);
    // The items per row from the top for n items (n capped at 15).
    static std::vector<int> RowSizes(int n);

protected:
    void Awake() override;
    void Update() override;
    void initData(const WindowInfoRef& request) override;
    void applyData(const WindowInfoRef& request) override;
    void closeFinish() override;

private:
    void createRewardItems(engine::GameObject* grid, const RewardRecord& record);

    engine::Ptr<engine::ui::Label> titleLbl, multiLineTextLbl, singleTextLbl;
    engine::Ptr<engine::GameObject> rewardSection;
    engine::Ptr<engine::ui::Sprite> windowBG;
    RewardWindowInfoRef wndInfo;
    RewardGrants::TooltipMap needUpdateConsumesTooltip;
    RewardGrants::TooltipMap needUpdateTanksTooltip;
    int moneyPanelPrevDepth = 5;
};
