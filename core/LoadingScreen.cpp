/*
 * Looks up the screen's widgets by name once, in Awake, and keeps them; the other methods then
 * only change what was found. Show switches the object on, sets the bar and picks a tip, while
 * Hide switches it off. A setter whose widget was not found does nothing, so callers need no
 * checks of their own.
 */
#include "core/LoadingScreen.h"

#include <algorithm>

#include "core/Helper.h"
#include "core/Log.h"
#include "core/TextTheme.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/system/Random.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"

ENGINE_COMPONENT(LoadingScreen)

using engine::GameObject;

engine::Ptr<LoadingScreen> LoadingScreen::Instance;

void LoadingScreen::Awake() {
    Instance = this;
    GameObject* go = GetGameObject();
    if (GameObject* bg = Helper::FindChild(go, "LoadingTexture")) BG = bg->GetComponent<engine::ui::Texture>();
    progressGO = Helper::FindChild(go, "Progress");
    if (GameObject* fill = Helper::FindChild(progressGO.Get(), "ProgressFill")) {
        progressFill = fill->GetComponent<engine::ui::Sprite>();
    }
    if (GameObject* text = Helper::FindChild(progressGO.Get(), "ProgressTextLbl")) {
        progressText = text->GetComponent<engine::ui::Label>();
    }
    if (GameObject* tip = Helper::FindChild(go, "TextLbl")) tipText = tip->GetComponent<engine::ui::Label>();
    // The background and the progress text are not checked here, so a screen without them loads
    // with no error.
    if (!progressGO || !progressFill || !tipText) {
        Log::error("LoadingScreen - the screen lacks one of 'Progress', 'Progress/ProgressFill', 'TextLbl'");
    }
    // Show returns early on an active object, so the screen has to start inactive for the first
    // Show to work.
    go->SetActive(false);
}

void LoadingScreen::Show(int /*screenNum*/, float curProgress) {
    GameObject* go = GetGameObject();
    // A repeated Show keeps the current tip and ignores its curProgress; SetProgress moves the bar
    // of a visible screen.
    if (go->ActiveSelf()) return;
    go->SetActive(true);
    // Every screen number shows the same picture, the one the content gives the background.
    SetProgress(curProgress);
    const int tip = engine::Random::Range(1, tipsCount + 1);
    SetText(Helper::Localize("LoadingTip_" + std::to_string(tip)), TextColorTheme::OrangeText2);
}

void LoadingScreen::SetProgress(float curProgress) {
    if (!progressGO) return;
    // The progress text is looked up under this group, so it disappears together with the bar.
    if (curProgress < 0.f) {
        progressGO->SetActive(false);
        return;
    }
    progressGO->SetActive(true);
    if (progressFill) progressFill->SetFillAmount(std::min(curProgress, 1.f));
}

void LoadingScreen::SetText(const std::string& text, TextColorTheme color) {
    if (!tipText) return;
    tipText->SetText(text);
    TextTheme::Apply(tipText.Get(), color);
}

void LoadingScreen::SetProgressText(const std::string& text, TextColorTheme color) {
    if (!progressText) return;
    progressText->SetText(text);
    TextTheme::Apply(progressText.Get(), color);
}

void LoadingScreen::Hide() {
    if (GetGameObject()->ActiveSelf()) GetGameObject()->SetActive(false);
}
