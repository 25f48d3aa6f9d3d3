#include "battle/BattleServices.h"

#include "battle/Battlefield.h"
#include "core/SceneManager.h"
#include "core/WindowsQueue.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "net/ClientManager.h"

ENGINE_COMPONENT(CombatResultWindow)

engine::Ptr<CombatResultWindow> CombatResultWindow::Instance;
std::function<void()> TutorialManager::startHook;

void CombatResultWindow::Show(const CombatResultWindowInfoRef& pInfo) {
    info = pInfo;
    GetGameObject()->SetActive(true);
    if (Battlefield* battle = Battlefield::Instance.Get()) battle->OnCombatResultShow();
}

void CombatResultWindow::Close() {
    GetGameObject()->SetActive(false);
    SceneManager::SetLockControls(true);
    WindowsQueue::SetWaitingForSceneLoadComplete(true);
    ClientManager::SendGoLobby();
}
