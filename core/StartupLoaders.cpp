/*
 * Two loaders that leave the first scene once, each guarded by a flag: one fills a loading bar and
 * then asks SceneManager for the level, the other loads its scene straight through the world.
 */
#include "core/StartupLoaders.h"

#include "core/LoadingScreen.h"
#include "core/SceneManager.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/World.h"

ENGINE_COMPONENT(AssetsBundleLoader)
ENGINE_COMPONENT_NAMED(Orvan::Utils::DownloadObb, "DownloadObb", DownloadObb)

void AssetsBundleLoader::Awake() {
    tmp = 0.f;
    SceneManager::ShowLoading(1, 0.f);
}

void AssetsBundleLoader::Update() {
    if (requested) return;
    tmp += 0.01f;
    // The count goes on without a loading screen, so the level is still requested.
    if (LoadingScreen* screen = LoadingScreen::Instance.Get()) screen->SetProgress(tmp);
    if (tmp >= 1.0f) {
        // One request: the load takes a frame or two, during which this keeps running.
        requested = true;
        SceneManager::LoadLevel("login", GameMode::None);
    }
}

namespace Orvan::Utils {

void DownloadObb::Deserialize(engine::content::Fields& fields) { fields.Get("entranceScene", entranceScene); }

void DownloadObb::Update() {
    if (loaded) return;
    loaded = true;
    GetGameObject()->GetWorld().LoadScene(entranceScene);
}

}  // namespace Orvan::Utils
