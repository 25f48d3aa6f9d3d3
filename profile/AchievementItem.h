#pragma once
// AchievementItem: one row of the achievements grid of the profile window. It shows the
// achievement's name and description, its three stars (the ones before the current star full,
// the current one filled by the progress), the progress bar with its label while there is no
// reward to take, the take button while there is one, the completed mark and the reward.
// Clicking the button asks the server for the reward; the row changes only when the server
// sends the updated record.
#include <cstdint>

#include "engine/scene/Component.h"
#include "profile/AchievementRecord.h"

namespace engine::ui {
class ScrollView;
}

class AchievementItem : public engine::Component {
public:
    ENGINE_TYPE_NAME(AchievementItem)
    static constexpr const char* kTemplate = "GUI/Lobby/AchieventItem";
    static constexpr const char* kNamePrefix = "AchievementItem_";

    // Binds the row to the record (its id names the row) and lets drags on it scroll pSV.
    void Init(const AchievementRecord& pAchivinfo, engine::ui::ScrollView* pSV);
    void UpdateProgress(const AchievementRecord& pAchivinfo);
    void OnRewardClick();

    int32_t id = 0;
    int32_t starId = 0;
    int32_t reward = 0;
    bool completed = false;
    AchievementRecord::Group Group() const;

protected:
    void Awake() override;
};
