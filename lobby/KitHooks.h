#pragma once
// The kit's few calls into parts of the client that are built beside it (the battle's consumable
// panel, the tutorial's steps, the battle readiness, the shop and reward windows). Each is one
// small function here, so the kit's own code reads the same whichever of them stand.
#include <map>
#include <string>

#include "core/AnswerDeadline.h"

#include "core/WindowTypes.h"
#include "engine/peer/Value.h"

// The kit's and the skills' waits for the server's answers: each lock taken for an answer ends
// with the answer or with its deadline.
namespace KitWaits {
inline AnswerDeadline::Ticket shopList = 0;  // the shop list and its templates (117, 118)
inline AnswerDeadline::Ticket kit = 0;       // the combat kit (119)
inline AnswerDeadline::Ticket skills = 0;    // a skill operation (125)
inline std::map<int32_t, AnswerDeadline::Ticket> buys;  // a consumable purchase (120), by template id

inline void End(AnswerDeadline::Ticket& ticket) {
    AnswerDeadline::End(ticket);
    ticket = 0;
}
}  // namespace KitWaits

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
