#pragma once
// The loading screen every scene load shows: a picture, a tip and an optional progress bar. One
// per process; it lives under the persistent interface root so that it exists during every load,
// and it is hidden when it is created.
#include <string>

#include "core/TextColorTheme.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine::ui {
class Label;
class Sprite;
class Texture;
}

class LoadingScreen : public engine::Component {
public:
    ENGINE_TYPE_NAME(LoadingScreen)
    static engine::Ptr<LoadingScreen> Instance;
    static constexpr int tipsCount = 10;

    // Nothing when already shown; else shows it with a random tip and the progress.
    void Show(int screenNum, float curProgress);
    // Below 0 hides the bar; otherwise shows it filled to min(curProgress, 1).
    void SetProgress(float curProgress);
    void SetText(const std::string& text, TextColorTheme color);
    void SetProgressText(const std::string& text, TextColorTheme color);
    void Hide();

    engine::ui::Label* TipLabel() const { return tipText.Get(); }
    engine::ui::Sprite* ProgressFill() const { return progressFill.Get(); }
    engine::GameObject* ProgressGroup() const { return progressGO.Get(); }

protected:
    void Awake() override;

private:
    engine::Ptr<engine::ui::Texture> BG;
    engine::Ptr<engine::GameObject> progressGO;
    engine::Ptr<engine::ui::Sprite> progressFill;
    engine::Ptr<engine::ui::Label> progressText;
    engine::Ptr<engine::ui::Label> tipText;
};
