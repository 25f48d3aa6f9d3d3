// Incoming messages of one area: the connection, the log-in, the scene flow and the server's notices.
#include "net/receive/ReceiveSupport.h"

#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/WindowsQueue.h"
#include "engine/scene/World.h"
#include "engine/system/Log.h"
#include "lobby/Lobby.h"
#include "login/Login.h"
#include "net/ClientManager.h"
#include "net/VoxanClient.h"

using namespace receive;

// ---- connection and log-in ----

void PacketsReceiver::OnConnectionEstablished() {
    observe("OnConnectionEstablished");
    engine::log::Info("PacketsReceiver.OnConnectionEstablished");
    if (!InMode(GameMode::Login)) return;
    Deliver("OnConnectionEstablished", Login::Instance.Get(), [](Login& l) { l.OnConnectionEstablished(); });
}

void PacketsReceiver::OnConnectionLost() {
    observe("OnConnectionLost");
    std::string reason = VoxanClient::Instance ? VoxanClient::Instance->OfflineReason() : std::string();
    engine::log::Info("PacketsReceiver.OnConnectionLost reason='" + reason + "'");
    // In emulation the network link was given up on purpose.
    if (ClientManager::IsServerEmulation()) return;
    WindowsQueue::RemoveAllWindows();
    if (InMode(GameMode::Login)) {
        Deliver("OnConnectionLost", Login::Instance.Get(), [](Login& l) { l.OnDisconnect(); });
        return;
    }
    SceneManager* manager = SceneManager::Instance.Get();
    if (!manager) {
        engine::log::Info("PacketsReceiver: no scene is running, the lost link leaves nothing");
        return;
    }
    const GameMode left = SceneManager::gameMode;
    manager->SetGameMode(GameMode::Login);
    SceneManager::LoadLevel("login", left);
}

void PacketsReceiver::OnGameVersion(const std::string& version) {
    observe("OnGameVersion", version);
    if (!InMode(GameMode::Login)) return;
    Deliver("OnGameVersion", Login::Instance.Get(), [&](Login& l) { l.OnGameVersion(version); });
}
void PacketsReceiver::OnCreateAccountResult(int32_t code) {
    observe("OnCreateAccountResult", code);
    Login::OnCreateAccountResult(code);
}
void PacketsReceiver::OnAuthResult(int32_t code) {
    observe("OnAuthResult", code);
    Login::OnAuthResult(code);
}
void PacketsReceiver::OnTutorialInfo(int32_t progress) {
    observe("OnTutorialInfo", progress);
    notHandled("OnTutorialInfo");
}

// ---- scene flow ----

void PacketsReceiver::OnEnterLobby() {
    observe("OnEnterLobby");
    SceneManager::LoadLevel("lobby", SceneManager::gameMode);
}

void PacketsReceiver::OnCombatLoad(int32_t locationId) {
    observe("OnCombatLoad", locationId);
    if (engine::World* world = engine::World::Current()) world->LoadScene("battlefield" + std::to_string(locationId));
}

void PacketsReceiver::OnSceneLoadComplete() {
    observe("OnSceneLoadComplete");
    WindowsQueue::SetWaitingForSceneLoadComplete(false);
    switch (SceneManager::gameMode) {
        case GameMode::Lobby:
            Deliver("OnSceneLoadComplete", Lobby::Instance.Get(), [](Lobby& l) { l.OnSceneLoadComplete(); });
            break;
        case GameMode::Battlefield: notHandled("OnSceneLoadComplete (battle)"); break;
        default:
            Log::warning("PacketsReceiver.OnSceneLoadComplete - unknowm behaviour for GameMode={0}",
                         GameModeName(SceneManager::gameMode));
            break;
    }
}
void PacketsReceiver::OnLeaveBattlefieldResult(int32_t code) {
    observe("OnLeaveBattlefieldResult", code);
    notHandled("OnLeaveBattlefieldResult");
}

// ---- server notices ----

void PacketsReceiver::OnNotification(int32_t code, const Value& pParam) {
    observe("OnNotification", code, pParam);
    const Row* row = pParam.AsRow();
    if (!row || row->empty()) {
        Log::warning("PacketsReceiver.OnNotification code={0} paramsArr==null or paramsArr.Length == 0", code);
        return;
    }
    if (code < 1 || code > 8) {
        Log::warning("PacketsReceiver.OnNotification code={0} - WTF?", code);
        return;
    }
    notHandled("OnNotification");
}
