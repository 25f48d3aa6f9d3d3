#include "lobby/KitHooks.h"

#include "battle/BattleServices.h"
#include "engine/system/Log.h"
#include "lobby/SpecialOfferWindow.h"

namespace KitHooks {

// The battle's consumable panel is drawn from the same records each time it is shown; it has no
// separate refresh yet.
void RefreshBattleConsumesPanel() {}

// The tutorial's step engine is reduced to whether it runs: no step to report to or finish.
void WindowContentLoaded(WindowType) {}
void FinishTutorialStep(TutorialStep) {}

// The fight request and its wait belong to the battle readiness, which is not part of the client
// yet: no fight is awaited.
bool IsWaitingForFight() { return false; }

void RefreshSpecialOffer() {
    if (SpecialOfferWindow* w = SpecialOfferWindow::Instance.Get(); w && w->IsShown()) w->OnConsumesTemplateInfoCallback();
}

// The reward, video reward and mail windows are not part of the client yet.
void RefreshRewardTooltips() {}

void OpenShopMoneyTab() { engine::log::Info("KitHooks: the shop window is not part of the client yet"); }

void ShowOfferReward(const std::string& titleKey, const std::string&, const std::string& lineKey, int,
                     const std::vector<engine::peer::Row>& rewards, int) {
    engine::log::Info("KitHooks: the reward window is not part of the client yet (" + titleKey + ", " + lineKey + ", " +
                      std::to_string(rewards.size()) + " rewards)");
}

}  // namespace KitHooks
