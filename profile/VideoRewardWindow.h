#pragma once
// VideoRewardWindow: the pick-a-box window of a watched video's reward. The server grants one
// reward from a list and sends the whole list; whatever box the player picks holds the granted
// reward (the window swaps it into the picked place), the picked box opens and pulses, and the
// other boxes then open one after another to show what else the list held.
//
// From the request until the window has closed, a granted amount of silver or gold is held back
// from the lobby's money counters (the stash); at closing the window credits the reward to the
// client's own copies. Each request keeps its own stash, so two grants queued one after the
// other are each held back and each credited once. Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/WindowBase.h"
#include "profile/RewardWindow.h"

class VideoRewardInfo : public WindowInfoParams {
public:
    // At most twelve rows; selected names the granted row among them.
    VideoRewardInfo(std::vector<RewardRecord> pRewardData, size_t pSelected);

    std::vector<RewardRecord> rewardData;
    size_t selectedRow = 0;  // the granted row's place in rewardData
    RewardRecord selectedReward;
    int32_t stashSilver = 0, stashGold = 0;  // held back until this request's window closes
    bool credited = false;
};
using VideoRewardInfoRef = std::shared_ptr<VideoRewardInfo>;

class VideoRewardWindow : public WindowBase {
public:
    ENGINE_TYPE_NAME(VideoRewardWindow)
    static constexpr int rewardItemsCount = 12;

    using Rows = std::vector<engine::peer::Row>;
    static engine::Ptr<VideoRewardWindow> Instance;

    // The video reward: pRewardIndex names the row of pRewardsList the player gets. Only in the
    // lobby; an index outside the list is reported and the reward dropped. The rows are shown
    // shuffled.
    static void OnVideoReward(int32_t pRewardIndex, const Rows* pRewardsList);

    // pSelected is the granted row's index in pRewardData (already shuffled). A list longer than
    // twelve keeps its first twelve rows, the granted one among them.
    static VideoRewardInfoRef Show(std::vector<RewardRecord> pRewardData, size_t pSelected);
    // The silver and gold held back by every request not yet credited.
    static int32_t StashSilver();
    static int32_t StashGold();

    void UpdateTooltips();
    void OnRewardItemClick(engine::GameObject* button);
    void OnItemRotationFinished(engine::GameObject* icon);
    void OnItemScaleFinished(engine::GameObject* box);
    void OnOkClick();

    const VideoRewardInfoRef& WndInfo() const { return wndInfo; }
    int SelectedItem() const { return selectedItem; }
    engine::GameObject* Box(int i) const;
    bool IsBoxOpened(int i) const { return i >= 0 && i < rewardItemsCount && opened[static_cast<size_t>(i)]; }

protected:
    void Awake() override;
    void Update() override;
    void initData(const WindowInfoRef& request) override;
    void applyData(const WindowInfoRef& request) override;
    void closeFinish() override;

private:
    engine::Routine openRewardBoxes();
    void openRewardItem(int i);
    void updateItemTooltip(int i);
    int rowCount() const;

    VideoRewardInfoRef wndInfo;
    engine::Ptr<engine::GameObject> rewardsGrid;
    std::optional<std::vector<int32_t>> needUpdateConsumesTooltip;
    int selectedItem = -1;
    std::array<bool, rewardItemsCount> opened{};
    engine::RoutineHandle openRoutine;

    static std::vector<std::weak_ptr<VideoRewardInfo>> pending;
};
