#pragma once
// The loaders of the first scene, which bring the player to the scene "login". The content
// decides which one the first scene holds.
#include <string>

#include "engine/scene/Component.h"

// Shows the loading screen with a bar that fills by 0.01 per frame, then loads "login" through
// the scene framework (the 101st frame is the first at or above 1).
class AssetsBundleLoader : public engine::Component {
public:
    ENGINE_TYPE_NAME(AssetsBundleLoader)
    float Progress() const { return tmp; }

protected:
    void Awake() override;
    void Update() override;

private:
    float tmp = 0.f;
    bool requested = false;
};

namespace Orvan::Utils {

// Makes sure the store's expansion file is present before entering entranceScene. This platform
// ships everything in its content folder and has no expansion file, so the check always passes
// and the scene is loaded on the first frame, directly (no loading screen, no mode change).
class DownloadObb : public engine::Component {
public:
    ENGINE_TYPE_NAME(DownloadObb)
    std::string entranceScene = "login";
    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Update() override;

private:
    bool loaded = false;
};

}  // namespace Orvan::Utils
