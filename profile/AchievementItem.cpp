/*
 * Draws an achievement record into a row of widgets and passes a click on its take button to the
 * server. Init binds the id and the texts and leaves the rest to UpdateProgress, which can run
 * again for a newer record of the same achievement. UpdateProgress also copies the star, the
 * reward and the completion into the row, and Group works from these copies.
 */
#include "profile/AchievementItem.h"

#include <cstdlib>
#include <string>

#include "core/Helper.h"
#include "core/SceneManager.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Sprite.h"
#include "net/ClientManager.h"

ENGINE_COMPONENT(AchievementItem)

using engine::GameObject;

namespace {

constexpr int32_t TakeReward = 1;  // the achievement operation's sub-code

// Null when the child or its component is missing; Awake and UpdateProgress test for that and go
// on with the other widgets.
template <typename T>
T* Find(GameObject* root, std::string_view name) {
    GameObject* go = Helper::FindChild(root, name);
    return go ? go->GetComponent<T>() : nullptr;
}

void SetActive(GameObject* root, std::string_view name, bool on) {
    if (GameObject* go = Helper::FindChild(root, name)) go->SetActive(on);
}

}  // namespace

void AchievementItem::Awake() {
    if (auto* button = Find<engine::ui::Button>(GetGameObject(), "RewardBtn")) {
        // The handler keeps a Ptr instead of a bare this and drops the click when the row is gone.
        engine::Ptr<AchievementItem> self = this;
        button->Clicked.Connect([self] {
            if (AchievementItem* item = self.Get()) item->OnRewardClick();
        });
    }
}

void AchievementItem::Init(const AchievementRecord& pAchivinfo, engine::ui::ScrollView*) {
    // Drags on a row go up to the grid's scroll view, its ancestor, so the row needs no link to it.
    GameObject* go = GetGameObject();
    id = pAchivinfo.id;
    go->SetName(kNamePrefix + std::to_string(id));
    engine::ui::SetKeyText(Find<engine::ui::Label>(go, "AchivName"), "AchievementName_" + std::to_string(id));
    engine::ui::SetKeyText(Find<engine::ui::Label>(go, "AchivDescText"), "AchievementDesc_" + std::to_string(id));
    UpdateProgress(pAchivinfo);
}

void AchievementItem::UpdateProgress(const AchievementRecord& pAchivinfo) {
    GameObject* go = GetGameObject();
    starId = pAchivinfo.starId;
    const float f = pAchivinfo.Fraction();
    for (int k = 1; k <= 3; ++k) {
        // With starId 2 and progress 5 of 10 the stars fill to 1, 0.5 and 0.
        if (auto* star = Find<engine::ui::Sprite>(go, "star" + std::to_string(k)))
            star->SetFillAmount(k < starId ? 1.f : k == starId ? f : 0.f);
    }
    completed = pAchivinfo.Completed();
    reward = pAchivinfo.reward;
    const bool canTake = completed && reward > 0;
    // A completed record whose reward is taken shows the bar and the completed mark together.
    SetActive(go, "ProgressBG", !canTake);
    SetActive(go, "RewardBtn", canTake);
    SetActive(go, "AchivCompleted", completed);
    if (!canTake) {
        if (auto* bar = Find<engine::ui::Sprite>(go, "progress")) bar->SetFillAmount(f);
        if (auto* l = Find<engine::ui::Label>(go, "progressLbl"))
            l->SetText(std::to_string(pAchivinfo.progress) + "/" + std::to_string(pAchivinfo.target));
    }
    // A taken reward is negative, so -50 is shown as 50. Widening comes before abs because the
    // lowest int32_t has no positive counterpart in 32 bits.
    if (auto* l = Find<engine::ui::Label>(go, "rewardSum")) l->SetText(std::to_string(std::abs(static_cast<int64_t>(reward))));
}

void AchievementItem::OnRewardClick() {
    if (SceneManager::LockControls()) return;
    ClientManager::SendAchievementOperation(TakeReward, id);
}

AchievementRecord::Group AchievementItem::Group() const { return AchievementRecord::GroupOf(completed, reward); }
