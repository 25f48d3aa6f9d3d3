#pragma once
// The kit's few calls into parts of the client that are built beside it (the battle's consumable
// panel, the tutorial's steps, the battle readiness, the shop and reward windows). Each is one
// small function here, so the kit's own code reads the same whichever of them stand.
#include <string>

#include "core/WindowTypes.h"
#include "engine/peer/Value.h"

namespace KitHooks {

enum class TutorialStep { WaitWindowClose = 5, SelectConsume = 6 };

// The battle's consumable panel shows the new descriptions.
void RefreshBattleConsumesPanel();
// The tutorial hears that a window's content has loaded (only while it runs).
void WindowContentLoaded(WindowType type);
// Finishes the tutorial's current step when it is of this type (only while it runs).
void FinishTutorialStep(TutorialStep step);
// Whether the player waits for a fight (the fight request is out).
bool IsWaitingForFight();
// The special offer, reward, video reward and mail windows refresh their consumable tooltips.
void RefreshSpecialOffer();
void RefreshRewardTooltips();
// Opens the shop on its money tab (a gold purchase that the player's gold does not cover).
void OpenShopMoneyTab();
// Shows the reward window for a special offer's bundle.
void ShowOfferReward(const std::string& titleKey, const std::string& textKey, const std::string& lineKey,
                     int lineTheme, const std::vector<engine::peer::Row>& rewards, int priority);

}  // namespace KitHooks
