// Incoming messages of one area: the battle's rounds, orders, results and constants.
#include "net/receive/ReceiveSupport.h"

#include "battle/Battlefield.h"
#include "core/Log.h"
#include "profile/CombatResultWindow.h"

using namespace receive;

// ---- battle ----

void PacketsReceiver::OnRoundStart(int32_t timeLeft, int32_t roundNum) {
    // The observer is told before the checks, here and in the other handlers, so a recorded call
    // does not prove that the battle acted on it.
    observe("OnRoundStart", timeLeft, roundNum);
    // This handler asks for a live Battlefield but not for a particular scene mode. The lambda may
    // capture the arguments by reference because Deliver runs it before returning.
    Deliver("OnRoundStart", Battlefield::Instance.Get(), [&](Battlefield& b) {
        // The remaining time is handed over first, so the battle already has it when the new round
        // is announced.
        b.OnRoundTimer(timeLeft);
        b.OnRoundStart(roundNum);
    });
}
void PacketsReceiver::OnRoundEnd() {
    observe("OnRoundEnd");
    // Two filters work one after the other: outside the battle scene the message is ignored
    // without a note, while in battle mode with no Battlefield present Deliver logs the drop. The
    // marker and move handlers below repeat this pair.
    if (!InMode(GameMode::Battlefield)) return;
    Deliver("OnRoundEnd", Battlefield::Instance.Get(), [](Battlefield& b) { b.OnRoundEnd(); });
}
void PacketsReceiver::OnEndTurnResult(int32_t code, int32_t mode, int32_t pRoundNum) {
    observe("OnEndTurnResult", code, mode, pRoundNum);
    if (!InMode(GameMode::Battlefield)) return;
    // The code is not examined here, so each value of it reaches Battlefield, which has to tell
    // the outcomes apart.
    Deliver("OnEndTurnResult", Battlefield::Instance.Get(),
            [&](Battlefield& b) { b.OnEndTurnResult(code, mode, pRoundNum); });
}
void PacketsReceiver::OnShowMoveMarker(int64_t guid, Point pt) {
    observe("OnShowMoveMarker", guid, pt);
    if (!InMode(GameMode::Battlefield)) return;
    Deliver("OnShowMoveMarker", Battlefield::Instance.Get(), [&](Battlefield& b) { b.OnShowMoveMarker(guid, pt); });
}
void PacketsReceiver::OnSetMoveMarkerResult(int32_t code, Point pt, int32_t pRoundNum) {
    observe("OnSetMoveMarkerResult", code, pt, pRoundNum);
    if (!InMode(GameMode::Battlefield)) return;
    Deliver("OnSetMoveMarkerResult", Battlefield::Instance.Get(),
            [&](Battlefield& b) { b.OnSetMoveMarkerResult(code, pt, pRoundNum); });
}
void PacketsReceiver::OnShowShootMarker(int64_t guid, Point pt, int32_t attackIndex, int32_t ammoId) {
    observe("OnShowShootMarker", guid, pt, attackIndex, ammoId);
    if (!InMode(GameMode::Battlefield)) return;
    Deliver("OnShowShootMarker", Battlefield::Instance.Get(),
            [&](Battlefield& b) { b.OnShowShootMarker(guid, pt, attackIndex, ammoId); });
}
void PacketsReceiver::OnSetShootMarkerResult(int32_t code, Point pt, int32_t attackIndex, int32_t ammoId,
                                             int32_t pRoundNum) {
    observe("OnSetShootMarkerResult", code, pt, attackIndex, ammoId, pRoundNum);
    if (!InMode(GameMode::Battlefield)) return;
    Deliver("OnSetShootMarkerResult", Battlefield::Instance.Get(),
            [&](Battlefield& b) { b.OnSetShootMarkerResult(code, pt, attackIndex, ammoId, pRoundNum); });
}
void PacketsReceiver::OnMoveResult(int64_t guid, Point pt) {
    observe("OnMoveResult", guid, pt);
    if (!InMode(GameMode::Battlefield)) return;
    Deliver("OnMoveResult", Battlefield::Instance.Get(), [&](Battlefield& b) { b.OnMoveResult(guid, pt); });
}
void PacketsReceiver::OnShootResult(int64_t guid, Point pt, int32_t damage, int64_t targetGuid, int32_t ammoId,
                                    int32_t realDamage) {
    observe("OnShootResult", guid, pt, damage, targetGuid, ammoId, realDamage);
    if (!InMode(GameMode::Battlefield)) return;
    // The ids let through are 0, 1, 2 and -2; -1 or 3, for example, is logged and dropped. The
    // test has to come before the cast below, which would turn an arbitrary integer into an
    // AmmoType. A new ammunition kind must be added to this list, or its shots do not reach the
    // battle.
    if (ammoId != 0 && ammoId != 1 && ammoId != 2 && ammoId != -2) {
        Log::warning("PacketsReceiver.OnShootResult guid={0} ammoId={1} - unknown ammunition; dropped", guid, ammoId);
        return;
    }
    // Shared ownership lets the battle hold on to the record after this handler has returned. It
    // is built before the receiver is checked, so it is simply released if the Battlefield is
    // gone.
    auto info = std::make_shared<AttackInfo>(guid, pt, damage, targetGuid, static_cast<AmmoType>(ammoId), realDamage);
    Deliver("OnShootResult", Battlefield::Instance.Get(), [&](Battlefield& b) { b.OnShootResult(info); });
}
void PacketsReceiver::OnShowLightZone(Point pt, int32_t radius, int32_t roundsLeft) {
    observe("OnShowLightZone", pt, radius, roundsLeft);
    notHandled("OnShowLightZone");
}
void PacketsReceiver::OnShowReady(int64_t guid, int32_t mode) {
    observe("OnShowReady", guid, mode);
    if (!InMode(GameMode::Battlefield)) return;
    Deliver("OnShowReady", Battlefield::Instance.Get(), [&](Battlefield& b) { b.OnPlayerReady(guid, mode); });
}
void PacketsReceiver::OnBattlefieldConstants(const Rows* prices, const std::vector<int32_t>* captureInfo,
                                             int64_t battleId, int32_t pBattleGameMode) {
    observe("OnBattlefieldConstants", prices, captureInfo, battleId, pBattleGameMode);
    // Outside the battle this is logged as a warning, not passed over in silence as the marker
    // messages are. Purchase answers and item lists below are treated the same way.
    if (!InMode(GameMode::Battlefield)) {
        Log::warning("PacketsReceiver.OnShopPrices - unknown behaviour");
        return;
    }
    Deliver("OnBattlefieldConstants", Battlefield::Instance.Get(), [&](Battlefield& b) {
        b.OnBattlefieldConstants(captureInfo, battleId, static_cast<BattleGameMode>(pBattleGameMode));
        // Prices are optional: with null the constants above are still delivered and OnShopPrices
        // is not called. A null captureInfo, by contrast, is passed on as it came.
        if (prices) b.OnShopPrices(prices);
    });
}
void PacketsReceiver::OnBuyOperationResult(int32_t code, int32_t id, int32_t count) {
    observe("OnBuyOperationResult", code, id, count);
    if (!InMode(GameMode::Battlefield)) {
        Log::warning("PacketsReceiver.OnBuyOperationResult(code={0}, id={1}, count={2}) - unknown behaviour", code, id,
                     count);
        return;
    }
    Deliver("OnBuyOperationResult", Battlefield::Instance.Get(),
            [&](Battlefield& b) { b.OnBuyOperationResult(code, id, count); });
}
void PacketsReceiver::OnItemsList(const Rows* items) {
    observe("OnItemsList", items);
    if (!InMode(GameMode::Battlefield)) {
        Log::warning("PacketsReceiver.OnItemsList - unknown behaviour");
        return;
    }
    // Unlike the prices above, a null list is not held back but goes on to Battlefield.
    Deliver("OnItemsList", Battlefield::Instance.Get(), [&](Battlefield& b) { b.OnItemsList(items); });
}
void PacketsReceiver::OnUseConsumeResult(int32_t code, int32_t consumeTemplate, int32_t pRoundNum) {
    observe("OnUseConsumeResult", code, consumeTemplate, pRoundNum);
    if (!InMode(GameMode::Battlefield)) return;
    Deliver("OnUseConsumeResult", Battlefield::Instance.Get(),
            [&](Battlefield& b) { b.OnUseConsumeResult(code, consumeTemplate, pRoundNum); });
}
void PacketsReceiver::OnCombatResults(const Row* commonPart, const Rows* team1, const Rows* team2) {
    // Neither the scene mode nor a live window is checked, as the call below is static. Null
    // arguments are recorded as Null values and passed on as null pointers.
    observe("OnCombatResults", commonPart, team1, team2);
    // The results window builds the record, posts its chat line and hands it to the battle it
    // belongs to.
    CombatResultWindow::OnCombatResults(commonPart, team1, team2);
}
