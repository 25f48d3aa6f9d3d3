#pragma once
// Stands in for a scene's controller until that controller exists: sets the scene's game mode on
// the scene manager when the scene is created and, for the scenes whose controllers do so, lets
// the window queue run and hides the loading screen. Put it after the scene's SceneManager.
#include "core/SceneTypes.h"
#include "engine/scene/Component.h"

class SceneShell : public engine::Component {
public:
    ENGINE_TYPE_NAME(SceneShell)
    GameMode gameMode = GameMode::None;
    bool sceneLoadComplete = false;
    bool hideLoading = false;
    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Awake() override;
};
