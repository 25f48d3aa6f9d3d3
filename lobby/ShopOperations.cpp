// The lobby's share of the shop operations: the grants of a tank and of premium time, which
// purchases, mail gifts and rewards share.
#include "core/GlobalSettings.h"
#include "core/SceneManager.h"
#include "engine/scene/Time.h"
#include "lobby/Lobby.h"
#include "lobby/ShopWindow.h"

void Lobby::AddTank(int32_t pTankTemplateId) {
    if (SceneManager::gameMode != GameMode::Lobby) return;
    GlobalSettings::SetInt("SelectedTankId", pTankTemplateId);
    if (Lobby* lobby = Instance.Get()) lobby->needUpdateHangar = true;
}

void Lobby::AddPremium(int32_t pSeconds) {
    const float base = premiumEndTime > 0.f ? premiumEndTime : static_cast<float>(engine::Time::RealTime());
    SetPremiumEndTime(base + static_cast<float>(pSeconds) - 1.f);
}
