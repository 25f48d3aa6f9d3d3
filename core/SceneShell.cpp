/*
 * Reads three content fields and, on awake, applies them to the scene manager, the window queue
 * and the loading screen.
 */
#include "core/SceneShell.h"

#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/WindowsQueue.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"

ENGINE_COMPONENT(SceneShell)

void SceneShell::Deserialize(engine::content::Fields& fields) {
    fields.Get("gameMode", gameMode);
    fields.Get("sceneLoadComplete", sceneLoadComplete);
    fields.Get("hideLoading", hideLoading);
}

void SceneShell::Awake() {
    SceneManager* manager = SceneManager::Instance.Get();
    // With no manager the method stops here, so sceneLoadComplete and hideLoading have no effect
    // either.
    if (!manager) {
        Log::error("SceneShell - '{0}' has no scene manager before it", GetGameObject()->Name());
        return;
    }
    manager->SetGameMode(gameMode);
    if (sceneLoadComplete) WindowsQueue::SetWaitingForSceneLoadComplete(false);
    if (hideLoading) SceneManager::HideLoading();
}
