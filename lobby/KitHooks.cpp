#include "lobby/KitHooks.h"

#include "battle/BattleServices.h"
#include "engine/system/Log.h"
#include "lobby/Lobby.h"
#include "lobby/ShopWindow.h"
#include "lobby/SpecialOfferWindow.h"
#include "profile/RewardWindow.h"

namespace KitHooks {

// The battle's consumable panel is drawn from the same records each time it is shown; it has no
// separate refresh yet.
void RefreshBattleConsumesPanel() {}

// The tutorial's step engine is reduced to whether it runs: no step to report to or finish.
void WindowContentLoaded(WindowType) {}
void FinishTutorialStep(TutorialStep) {}

bool IsWaitingForFight() { return Lobby::PrepareBattleInfo.IsWaitingForFight(); }

void RefreshSpecialOffer() {
    if (SpecialOfferWindow* w = SpecialOfferWindow::Instance.Get(); w && w->IsShown()) w->OnConsumesTemplateInfoCallback();
}

// The video reward and mail windows have no consumable tooltips yet; the reward window has.
void RefreshRewardTooltips() {
    if (RewardWindow* w = RewardWindow::Instance.Get(); w && w->IsShown()) w->UpdateConsumesTooltips();
}

void OpenShopMoneyTab() { ShopWindow::Show("MoneyTabChk"); }

void ShowOfferReward(const std::string& titleKey, const std::string& textKey, const std::string& lineKey, int lineTheme,
                     const std::vector<engine::peer::Row>& rewards, int priority) {
    RewardWindowInfoRef info = RewardWindow::Show(titleKey, textKey, lineKey, &rewards, priority, WindowShowFlags::None);
    if (info) info->singleText.theme = static_cast<TextColorTheme>(lineTheme);
}

}  // namespace KitHooks
