/*
 * Draws the tutorial's steps on screen and takes them off again. ShowStep picks by the step's type
 * which panels to show, which scene objects to raise above the fade or make blink, and where the
 * hint goes. What it changed is noted in the lists of highlights, disabled controls and hidden
 * children, and EndStep undoes it from those notes, so EndStep belongs between one step and the
 * next. Prepare has to run first to find the panels, and Release gives everything back at the end.
 * Dialog, button and language callbacks look the running manager up again when they fire instead
 * of holding on to this object.
 */
#include "tutorial/TutorialOverlay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/Battlefield.h"
#include "battle/CameraScrolling.h"
#include "battle/RtsCamera.h"
#include "battle/SelectionGrid.h"
#include "battle/hexmap/HexMapManager.h"
#include "core/ConfirmWindow.h"
#include "core/GlobalSettings.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/SettingsWindow.h"
#include "core/TooltipController.h"
#include "core/WindowBase.h"
#include "engine/scene/Time.h"
#include "engine/system/Application.h"
#include "engine/scene/World.h"
#include "engine/ui/Anchor.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/PopupList.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Widget.h"
#include "lobby/ConsumesWindow.h"
#include "lobby/GameModeWindow.h"
#include "lobby/ShopConsumeItem.h"
#include "profile/CombatMissionsWindow.h"
#include "profile/RewardWindow.h"
#include "tutorial/TutorialManager.h"

using T = TutorialStepType;
using engine::GameObject;
using namespace tutorial;

namespace {

constexpr glm::vec4 kWhite{1.f};
constexpr glm::vec4 Rgba(int r, int g, int b, int a) { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }

constexpr const char* kFadeTemplate = "_NoBundle/FadePanel";
constexpr const char* kCameraTemplate = "GUI/TutorialCamera";
constexpr const char* kLanguageSelector = "GUI/LanguageSelector";
constexpr const char* kTooltipLayer = "Tooltip";
// The lowest depth the hint gets; SetTipText goes higher when a lifted panel would otherwise be
// level with it or above it.
constexpr int kTooltipDepth = 44;

// Takes null so that callers can pass the result of a child search straight in. The old state is
// read before the switch because the anchors are applied only when the object goes from hidden to
// shown.
void SetActive(GameObject* go, bool state) {
    if (!go) return;
    const bool shown = go->ActiveSelf();
    go->SetActive(state);
    // A corner panel is in its corner from the frame it appears on, not one frame later.
    if (state && !shown)
        for (auto* anchor : go->GetComponentsInChildren<engine::ui::Anchor>()) anchor->Apply();
}
bool IsActive(GameObject* go) { return go && go->ActiveSelf(); }

// Anything but a confirm request closed by its OK button counts as a no, a null request included,
// since the cast then gives null.
bool Accepted(const WindowInfoRef& request) {
    auto* info = dynamic_cast<ConfirmWindowInfo*>(request.get());
    return info && info->resultCode == ConfirmWindowControl::OkBtn;
}

GameObject* SceneRoot() { return SceneManager::sceneSpecificRoot.Get(); }
GameObject* UnderSceneRoot(const ObjectName& name) { return Helper::FindChild(SceneRoot(), name.value); }

// Null when there is no scene manager or no window has been opened; the child searches and effects
// built on it then simply do nothing.
GameObject* TopWindow() {
    SceneManager* m = SceneManager::Instance.Get();
    WindowBase* w = m ? m->LastOpenedWindow() : nullptr;
    return w ? w->GetGameObject() : nullptr;
}
GameObject* ConsumesWindowGO() {
    ConsumesWindow* w = ConsumesWindow::Instance.Get();
    return w ? w->GetGameObject() : nullptr;
}
GameObject* ConsumesView() { return Helper::FindChild(SceneManager::UIRoot2DGO.Get(), "Consumes_Camera"); }

std::string Localized(std::string_view key) { return engine::ui::Localization::Get(key); }
std::string ConsumeName(ConsumeId id) { return Localized("ConsumeName_" + std::to_string(id.value)); }

// The step's current language panel rule: only lobby steps switch it.
bool InLobbyStep(const TutorialStep& step) { return step.SceneName == LOBBY_SCENE; }

}  // namespace

// Each set names the child to blink, then its two sprites, then optionally two colours. Where both
// sprite names are the same, the colours make the difference: the ammo check mark goes between
// transparent white and opaque white.
const BlinkSet TutorialOverlay::kOkSet{"sprite", "button_ok_play_on", "button_ok_play_hover"};
const BlinkSet TutorialOverlay::kCloseSet{"sprite", "button_close_red", "button_close_red_hover"};
const BlinkSet TutorialOverlay::kIconSet{"Background", "button_icon", "button_icon_hover"};
const BlinkSet TutorialOverlay::kAddSet{"Background", "button_add", "button_add_hover"};
const BlinkSet TutorialOverlay::kAmmoSet{"Checkmark", "bullet_indicator_on", "bullet_indicator_on",
                                         glm::vec4(1.f, 1.f, 1.f, 0.f), kWhite};
const BlinkSet TutorialOverlay::kModeBoxSet{"Checkmark", "bg_map_hover", "bg_map_hover", kWhite, Rgba(255, 255, 255, 0)};
const BlinkSet TutorialOverlay::kItemSet{"item_bg", "window_table_bg_tile", "window_table_bg_tile", kWhite,
                                         Rgba(108, 193, 92, 255)};

// ---- set-up ----

void TutorialOverlay::Prepare(GameObject* root) {
    // A part that is not found is only logged here. The rest of the class tests these handles
    // before use, so the tutorial runs on without that part.
    tutorialPanel = Helper::FindChild(root, "TutorialPanel");
    textTooltip = Helper::FindChild(tutorialPanel.Get(), "TooltipCont");
    exitPanel = Helper::FindChild(root, "ExitTutorialPanel");
    languagePanel = Helper::FindChild(root, "LanguagePanel");
    if (!tutorialPanel || !textTooltip || !exitPanel || !languagePanel)
        Log::error("TutorialManager - its template lacks one of 'TutorialPanel', 'TooltipCont', "
                   "'ExitTutorialPanel', 'LanguagePanel'");
    // The fade lies on the tooltip layer at its own depth. Whatever a step wants to keep bright
    // and clickable has to be brought above that depth, which is what ShowHighlight does.
    if (GameObject* fade = Helper::CreateChild(root, kFadeTemplate, false, "TutorialFadePanel")) {
        fadePanel = fade;
        Helper::SetLayer(fade, kTooltipLayer);
        if (auto* panel = fade->GetComponent<engine::ui::Panel>()) panel->SetDepth(kFadeDepth);
        GameObject* effect = Helper::FindChild(fade, "FadeEffect");
        if (auto* widget = effect ? effect->GetComponent<engine::ui::Widget>() : nullptr)
            widget->SetColor(Rgba(0, 0, 0, 220));
        else
            Log::warning("TutorialManager - the fade panel has no 'FadeEffect' widget");
    }
    if (auto* exit = Helper::FindChild(exitPanel.Get(), "ExitTutorialBtn")) {
        if (auto* button = exit->GetComponent<engine::ui::Button>()) {
            // The manager is looked up at the moment of the click, so a click that arrives after
            // the tutorial has ended does nothing.
            button->Clicked.Connect([] {
                if (TutorialManager* m = TutorialManager::Instance.Get()) m->AbortTutorial();
            });
        }
    }
    // The exit and language panels sit at the screen's corners from their first frame on.
    SceneManager::InitAnchors(root);
    GameObject* list = Helper::FindChild(languagePanel.Get(), "LanguageList");
    languageList = list ? list->GetComponent<engine::ui::PopupList>() : nullptr;
    // Hiding comes after the anchors are set up, so the panels already have their corner positions
    // when a step first shows them.
    for (GameObject* go : {fadePanel.Get(), textTooltip.Get(), tutorialPanel.Get(), exitPanel.Get(), languagePanel.Get()})
        SetActive(go, false);
    PrepareLanguageList(languageList.Get());
}

// Lifted objects are handed back to their own parents before the overlay goes, or they would go
// with it. Dropping both requests means that a dialog which closes later no longer matches its
// slot, and its answer is ignored.
void TutorialOverlay::Release() {
    HideHighlights();
    SetBlinkEffect(rewardBlink.Get(), std::nullopt);
    rewardBlink.Reset();
    welcome.reset();
    abortQuestion.reset();
}

// ---- panels ----

void TutorialOverlay::EnablePanels(bool exit, bool fade, bool panel, bool language) {
    // The hint is hidden whatever the arguments are, and SetTipText turns it on again. A step
    // therefore calls this before it sets its hint, not after. Outside the lobby the language
    // panel keeps the state it had.
    SetActive(exitPanel.Get(), exit);
    SetActive(fadePanel.Get(), fade);
    SetActive(tutorialPanel.Get(), panel);
    SetActive(textTooltip.Get(), false);
    if (InLobbyStep(manager.CurStep())) SetActive(languagePanel.Get(), language);
}

// Used around the abort question to hide the panels and put them back. Unlike EnablePanels it
// leaves the hint's own state alone, so the hint returns together with its panel, and it sets the
// language panel in any scene. The state argument only concerns the kit window's card view, which
// is hidden during steps that work in that window.
void TutorialOverlay::ShowHidePanels(bool state, bool exit, bool tip, bool fade, bool language) {
    SetActive(fadePanel.Get(), fade);
    SetActive(tutorialPanel.Get(), tip);
    SetActive(exitPanel.Get(), exit);
    SetActive(languagePanel.Get(), language);
    const TutorialStep& step = manager.CurStep();
    if (step.Type == T::SelectConsume || (step.Type == T::WaitWindowClose && step.Window() == WindowType::Consumes))
        SetActive(ConsumesView(), state);
}

void TutorialOverlay::ShowLanguagePanel(bool state) { SetActive(languagePanel.Get(), state); }

// ---- highlights ----

void TutorialOverlay::ShowHighlight(GameObject* go, Mode mode, GameObject* view) {
    // Notes how the object was, then changes it; HideHighlights reads the note back. A null object
    // is ignored, so a missing button costs its highlight but not the step.
    if (!go) return;
    Highlight h;
    h.mode = mode;
    h.target = go;
    engine::Transform& t = go->GetTransform();
    // Parent, sibling index and local transform have to be read before the object is moved,
    // because the move overwrites them.
    if (engine::Transform* p = t.Parent()) {
        h.parent = p->GetGameObject();
        h.siblingIndex = t.SiblingIndex();
    }
    h.origPosition = t.LocalPosition();
    h.origScale = t.LocalScale();
    // This entry only reminds HideHighlights to remove the blinking; the effect itself is started
    // by the caller through SetBlinkEffect.
    if (mode == Mode::Blink) {
        highlights.push_back(std::move(h));
        return;
    }
    if (mode == Mode::Lift) {
        // Without the panel there is nowhere to lift to, and as nothing has been changed yet,
        // nothing is recorded.
        if (!tutorialPanel) return;
        // Keeping the world placement leaves the object at the same spot on the screen although
        // its parent changes.
        t.SetParent(&tutorialPanel->GetTransform(), engine::Placement::KeepWorld);
        // Its own panels (if any) go above the fade, keeping their order among themselves.
        auto panels = go->GetComponentsInChildren<engine::ui::Panel>(true);
        // All panels are raised by the same amount, so that the lowest lands on kLiftDepth. Panels
        // at 5 and 7, with kLiftDepth above 5, end at kLiftDepth and kLiftDepth + 2. If the lowest
        // is already there or higher, none is moved, but the depths are recorded all the same.
        int lowest = std::numeric_limits<int>::max();
        for (auto* panel : panels) lowest = std::min(lowest, panel->Depth());
        for (auto* panel : panels) {
            h.panelDepths.emplace_back(panel, panel->Depth());
            if (lowest < kLiftDepth) panel->SetDepth(panel->Depth() + kLiftDepth - lowest);
        }
    } else {
        // Drawn in place, above the fade, still clipped and scrolled by its list view.
        h.sourceView = view ? view->GetComponent<engine::ui::Panel>() : nullptr;
        // A second panel is made inside the list view. Update keeps its clip region equal to the
        // list's own, so that the card is cut off at the same edges as its neighbours.
        GameObject* camera = view ? Helper::CreateChild(view, kCameraTemplate, false) : nullptr;
        h.tutorialView = camera ? camera->GetComponent<engine::ui::Panel>() : nullptr;
        // The card gets a panel of its own so that it can be drawn at another depth than the rest
        // of the list. HideHighlights destroys this panel and the one made in the view.
        auto* added = go->AddComponent<engine::ui::Panel>();
        added->SetDepth(h.tutorialView ? h.tutorialView->Depth() : kLiftDepth + 3);
        h.addedPanel = added;
    }
    // Only a tooltip that was enabled is switched off and remembered, so that hiding the highlight
    // does not enable one that was off before.
    if (auto* tip = go->GetComponent<TooltipController>(); tip && tip->Enabled()) {
        tip->SetEnabled(false);
        h.tooltip = tip;
    }
    // The layer of the object and of each descendant is noted before SetLayer replaces them. They
    // may differ from one another, so a single remembered value would not be enough to restore
    // them.
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        h.layers.emplace_back(g, g->Layer());
        for (engine::Transform* c : g->GetTransform().Children()) stack.push_back(c->GetGameObject());
    }
    Helper::SetLayer(go, kTooltipLayer);
    highlights.push_back(std::move(h));
}

// Records the marker without putting it on the grid. Update does that after the first blink
// period, as it finds the cell not yet selected. Update looks only at the first highlight, so the
// marker blinks only when it heads the list.
void TutorialOverlay::ShowCellMarker(HexGridType marker, Point cell) {
    Highlight h;
    h.mode = Mode::CellMarker;
    h.marker = marker;
    h.cell = cell;
    if (marker == HexGridType::A_AttackMarker) {
        if (Battlefield* b = Battlefield::Instance.Get()) b->SetRoundMarkerZone(HexGridType::LightingZone, {cell}, 1);
    }
    curBlinkTime = 0.f;
    highlights.push_back(std::move(h));
}

// Undoes the highlights in the order they were added and empties the list, so a second call has
// nothing to do. Targets may have gone with their scene in the meantime, which is why each handle
// is tested before use.
void TutorialOverlay::HideHighlights() {
    for (Highlight& h : highlights) {
        GameObject* go = h.target.Get();
        switch (h.mode) {
            // Blink and marker entries hold no layers or tooltip, so they skip the common
            // restoring below the switch.
            case Mode::Blink: SetBlinkEffect(go, std::nullopt); continue;
            case Mode::CellMarker:
                // The marker may be in the dark half of its blinking, when there is no selection
                // to remove.
                if (SelectionGrid* grid = SelectionGrid::Instance.Get(); grid && grid->CheckPointInSelection(h.marker, h.cell))
                    grid->RemoveSelection(h.marker, h.cell, 0);
                continue;
            case Mode::Lift:
                if (!go) continue;
                if (GameObject* parent = h.parent.Get()) {
                    engine::Transform& t = go->GetTransform();
                    // The lift kept the world placement and so may have changed the local values;
                    // the position and scale noted before the lift are therefore written back
                    // explicitly.
                    t.SetParent(&parent->GetTransform(), engine::Placement::KeepLocal);
                    t.SetSiblingIndex(h.siblingIndex);
                    t.SetLocalPosition(h.origPosition);
                    t.SetLocalScale(h.origScale);
                } else {
                    // Its place went with its scene: it goes too, rather than stay on the overlay.
                    go->GetWorld().Destroy(go);
                    // The object is being destroyed, so its depths, layers and tooltip are not
                    // worth restoring.
                    continue;
                }
                for (auto& [panel, depth] : h.panelDepths)
                    if (panel) panel->SetDepth(depth);
                break;
            case Mode::Camera:
                // On the card only the added panel component is destroyed, while in the list view
                // the whole object made from the camera template goes.
                if (h.addedPanel) h.addedPanel->GetGameObject()->GetWorld().Destroy(h.addedPanel.Get());
                if (h.tutorialView) h.tutorialView->GetGameObject()->GetWorld().Destroy(h.tutorialView->GetGameObject());
                break;
        }
        if (h.tooltip) h.tooltip->SetEnabled(true);
        // Each object gets back its own layer; children destroyed since then are skipped.
        for (auto& [g, layer] : h.layers)
            if (g) g->SetLayer(layer);
    }
    highlights.clear();
}

// With a set, starts the blinking or changes the one already there, so repeated calls do not stack
// effects. With no set, removes it. If Init cannot find the sprite, the component is destroyed
// again and a warning is logged, so no idle effect stays on the object.
void TutorialOverlay::SetBlinkEffect(GameObject* go, const std::optional<BlinkSet>& set) {
    if (!go) return;
    if (!set) {
        if (auto* blink = go->GetComponent<TutorialBlink>()) go->GetWorld().Destroy(blink);
        return;
    }
    auto* blink = go->GetComponent<TutorialBlink>();
    if (!blink) blink = go->AddComponent<TutorialBlink>();
    if (!blink->Init(*set)) {
        Log::warning("TutorialManager.SetBlinkEffect - '{0}' has no sprite '{1}' to blink", go->Name(), set->child);
        go->GetWorld().Destroy(blink);
    }
}

// The lift is recorded ahead of the blink, so the first entry for the object is the one that holds
// its old parent. ContentLoaded counts on finding the object at the front of the list.
void TutorialOverlay::liftAndBlink(GameObject* go, const BlinkSet& set) {
    if (!go) return;
    lift(go);
    SetBlinkEffect(go, set);
    ShowHighlight(go, Mode::Blink);
}

// Only a child that was visible is hidden and remembered. One that was already hidden must not be
// in the list, because EndStep shows everything in it.
void TutorialOverlay::hideChild(GameObject* parent, std::string_view child) {
    GameObject* go = Helper::FindChild(parent, child);
    if (!go || !go->ActiveSelf()) return;
    go->SetActive(false);
    hidden.emplace_back(go);
}

// ---- the hint ----

void TutorialOverlay::SetTipText(const std::string& text, GameObject* anchor, glm::vec2 offset, int arrowMode,
                                 GameObject* target) {
    // Works in a fixed order: the text is set and measured, the frame is sized to it, the arrows
    // are placed around the frame, and only then is the hint put at its anchor and moved clear.
    // The last step reads the drawn size, so it cannot come earlier.
    GameObject* tip = textTooltip.Get();
    if (!tip) return;
    SetActive(tip, true);
    static constexpr const char* kArrows[] = {"arrowLeft", "arrowRight", "arrowUp", "arrowDown"};
    // arrowMode is the arrow's place in this list counted from 1: 1 left, 2 right, 3 up, 4 down.
    // With 0 no arrow is shown.
    for (int i = 0; i < 4; ++i) SetActive(Helper::FindChild(tip, kArrows[i]), arrowMode == i + 1);
    glm::vec2 size{0.f};
    if (GameObject* t = Helper::FindChild(tip, "text")) {
        if (auto* label = t->GetComponent<engine::ui::Label>()) {
            label->SetText(text);
            size = label->PrintedSize();
        }
    }
    // A text of 280 by 60 puts the centre at x 148 and makes the frame 400 by 160. Its left arrow
    // then lies at x = 148 - 200 - 30 = -82 and its lower one at y = -3 - 80 - 30 = -113. With no
    // label found the size stays 0 and the frame is 120 by 100.
    const float w = size.x, h = size.y;
    const glm::vec3 centre{w * 0.5f + 8.f, -3.f, 0.f};
    const glm::vec2 frameSize{std::round(w + 120.f), std::round(h + 100.f)};
    if (GameObject* frame = Helper::FindChild(tip, "frame")) {
        frame->GetTransform().SetLocalPosition(centre);
        if (auto* sprite = frame->GetComponent<engine::ui::Sprite>())
            sprite->SetSize(static_cast<int>(frameSize.x), static_cast<int>(frameSize.y));
    }
    // Each arrow sits just outside the frame's edge it points from.
    const float half = 30.f;
    // The order must match kArrows, as both are read with the same index.
    const glm::vec3 arrowAt[] = {{centre.x - frameSize.x / 2 - half, centre.y, 0.f},
                                 {centre.x + frameSize.x / 2 + half, centre.y, 0.f},
                                 {centre.x, centre.y + frameSize.y / 2 + half, 0.f},
                                 {centre.x, centre.y - frameSize.y / 2 - half, 0.f}};
    for (int i = 0; i < 4; ++i)
        if (GameObject* a = Helper::FindChild(tip, kArrows[i])) a->GetTransform().SetLocalPosition(arrowAt[i]);
    // Above whatever the step lifted.
    int top = kTooltipDepth;
    // The depths read here are the raised ones, not those recorded. With a lifted panel at 50 the
    // hint goes to 51, otherwise it stays at kTooltipDepth. Only what was lifted before this call
    // counts.
    for (const Highlight& hl : highlights)
        for (const auto& [panel, depth] : hl.panelDepths)
            if (panel) top = std::max(top, panel->Depth() + 1);
    if (auto* panel = tip->GetComponent<engine::ui::Panel>()) panel->SetDepth(top);
    engine::Transform& t = tip->GetTransform();
    if (anchor) {
        // The anchor may hang under a quite different parent, so its world position is taken
        // first. The offset is then added in the units of the hint's own parent, and z is set
        // flat.
        t.SetPosition(anchor->GetTransform().Position());
        const glm::vec3 p = t.LocalPosition();
        t.SetLocalPosition({p.x + offset.x, p.y + offset.y, 0.f});
    } else {
        Log::warning("TutorialManager.SetTipText - no anchor for the hint '{0}'; it is shown in the middle", text);
        // The frame's centre is centre.x to the right of the hint's origin, so moving the origin
        // left by that much centres the frame.
        t.SetLocalPosition({-centre.x, 0.f, 0.f});
    }
    keepTipClear(arrowMode, target);
}

namespace {
// The screen rectangle (y up) that holds what an object draws and takes clicks on, its children's
// included; empty when it has none.
engine::ui::Rect ScreenRectOf(GameObject* go) {
    // Empty rectangles are left out so that they do not stretch the result. Widgets are gathered
    // through the children, while the click area is taken from the object itself only.
    engine::ui::Rect r;
    if (!go) return r;
    auto add = [&r](const engine::ui::Rect& more) {
        if (more.Empty()) return;
        r = r.Empty() ? more : r.Union(more);
    };
    for (auto* w : go->GetComponentsInChildren<engine::ui::Widget>(false)) add(w->ScreenRect());
    if (auto* c = go->GetComponent<engine::ui::Collider>()) add(c->ScreenRect());
    return r;
}
// Rectangles that merely touch do not overlap: 0 to 10 and 10 to 20 are apart. An empty one
// overlaps nothing, so a hint without a target is not pushed away from anything.
bool Overlap(const engine::ui::Rect& a, const engine::ui::Rect& b) {
    return !a.Empty() && !b.Empty() && a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
}
}  // namespace

// Moves the placed hint in up to two steps: off its target, then back inside the screen. The
// screen comes second and therefore wins, so in a tight corner the hint may cover part of the
// target again.
void TutorialOverlay::keepTipClear(int arrowMode, GameObject* target) {
    GameObject* tip = textTooltip.Get();
    auto* frame = tip ? Helper::FindChild(tip, "frame") : nullptr;
    auto* frameSprite = frame ? frame->GetComponent<engine::ui::Sprite>() : nullptr;
    if (!frameSprite || frameSprite->Width() <= 0) return;
    static constexpr const char* kArrows[] = {"arrowLeft", "arrowRight", "arrowUp", "arrowDown"};
    GameObject* arrow = arrowMode >= 1 && arrowMode <= 4 ? Helper::FindChild(tip, kArrows[arrowMode - 1]) : nullptr;
    // The frame together with the arrow in use, measured afresh after each move because the second
    // step starts from where the first one ended.
    auto extent = [&] {
        engine::ui::Rect r = frameSprite->ScreenRect();
        if (arrow) r = r.Union(ScreenRectOf(arrow));
        return r;
    };
    engine::ui::Rect r = extent();
    // Screen pixels per unit of the hint's parent, from the frame's drawn width.
    const float scale = r.Empty() ? 0.f : frameSprite->ScreenRect().Width() / static_cast<float>(frameSprite->Width());
    // moveBy divides by the scale, so a frame that is not drawn ends the work here.
    if (scale <= 0.f) return;
    engine::Transform& t = tip->GetTransform();
    // Turns screen pixels into local units. A frame 400 units wide and drawn 200 pixels wide gives
    // a scale of 0.5, so a move of 30 pixels becomes 60 units.
    auto moveBy = [&](glm::vec2 pixels) {
        const glm::vec3 p = t.LocalPosition();
        t.SetLocalPosition({p.x + pixels.x / scale, p.y + pixels.y / scale, p.z});
        r = extent();
    };
    constexpr float kGap = 6.f;
    const engine::ui::Rect aim = ScreenRectOf(target);
    if (Overlap(r, aim)) {
        // The hint moves away from the side its arrow points to. With arrow 1, a target ending at
        // x 300 and a hint starting at 280, it moves 300 + 6 - 280 = 26 to the right and starts at
        // 306.
        switch (arrowMode) {
            case 1: moveBy({aim.xMax + kGap - r.xMin, 0.f}); break;   // the target on the left
            case 2: moveBy({aim.xMin - kGap - r.xMax, 0.f}); break;   // on the right
            case 3: moveBy({0.f, aim.yMin - kGap - r.yMax}); break;   // above: the hint goes below it
            default: moveBy({0.f, aim.yMax + kGap - r.yMin}); break;  // below, or no arrow: above it
        }
    }
    const float w = static_cast<float>(engine::Application::ScreenWidth());
    const float h = static_cast<float>(engine::Application::ScreenHeight());
    // The right edge is handled before the left, and the left test includes the shift already
    // chosen. On a screen 800 wide a hint from 500 to 900 moves by -106 and ends at 794. One from
    // 50 to 900 is too wide: the left test replaces -106 by -44, so its left edge is kept at 6 and
    // the right one sticks out. Vertically the lower edge has the last word in the same way.
    glm::vec2 in{0.f};
    if (r.xMax > w - kGap) in.x = w - kGap - r.xMax;
    if (r.xMin + in.x < kGap) in.x = kGap - r.xMin;
    if (r.yMax > h - kGap) in.y = h - kGap - r.yMax;
    if (r.yMin + in.y < kGap) in.y = kGap - r.yMin;
    if (in != glm::vec2(0.f)) moveBy(in);
}

void TutorialOverlay::setTip(const TextKey& key, GameObject* anchor, glm::vec2 offset, int arrowMode, GameObject* target) {
    SetTipText(Localized(key.value), anchor, offset, arrowMode, target);
}

// ---- steps ----

bool TutorialOverlay::ShowStep(const TutorialStep& step) {
    // False comes only from the SelectConsume step, and before any panel or highlight was touched.
    // Elsewhere a missing object is tolerated: it gets no highlight, and a hint that wanted it as
    // anchor appears in the middle. Types without a case show nothing and return true.
    switch (step.Type) {
        case T::Welcome:
            EnablePanels(false);
            showWelcome();
            return true;
        case T::WaitOpenWindow:
        case T::WindowContentLoadComplete: {
            const auto& p = *step.As<WindowWait>();
            EnablePanels(p.panels);
            // A step that names no object to point at only sets the panels and waits.
            if (p.highlight.empty()) return true;
            GameObject* go = UnderSceneRoot(p.highlight);
            lift(go);
            // Offset, arrow and blinking are chosen by the object's name. An object with any other
            // name is lifted but gets neither hint nor blinking, so a new name in the step table
            // needs a branch here.
            if (p.highlight.value == "Menu_daily") {
                setTip(p.key, go, {140, 5}, 1, go);
            } else if (p.highlight.value == "ConsumeItem_0") {
                SetBlinkEffect(go, kIconSet);
                ShowHighlight(go, Mode::Blink);
                setTip(p.key, go, {93, 15}, 1, go);
            } else if (p.highlight.value == "PlayBtn") {
                SetBlinkEffect(go, kOkSet);
                ShowHighlight(go, Mode::Blink);
                setTip(p.key, go, {-352, 180}, 0, go);
            }
            return true;
        }
        case T::TakeDaylyReward: {
            const auto& p = *step.As<DailyReward>();
            EnablePanels(true);
            GameObject* go = UnderSceneRoot(p.highlight);
            lift(go);
            setTip(p.key, go, {-82, -76}, 1);
            return true;
        }
        case T::WaitWindowClose: showWindowClose(step); return true;
        case T::SelectConsume: return showSelectConsume(step);
        case T::SelectBattleMode: {
            EnablePanels(true);
            GameModeWindow* w = GameModeWindow::Instance.Get();
            GameObject* box = w ? Helper::FindChild(w->GetGameObject(), "PvE_cont") : nullptr;
            liftAndBlink(box, kModeBoxSet);
            // Above the box, its arrow pointing down at it, and kept clear of the whole box (its
            // check box and its label): lower, the hint would hide them.
            setTip(step.As<BattleModeChoice>()->key, box, {-354, 125}, 4, box);
            return true;
        }
        case T::StartBattleBtn: {
            const auto& p = *step.As<StartButton>();
            EnablePanels(true, p.fade, true, true);
            GameObject* button = UnderSceneRoot(p.button);
            liftAndBlink(button, kOkSet);
            if (p.tip == StartTip::BesideButton) {
                // Left of the button at its height, pointing at it: above it the hint lay over
                // the shop's lower items, which the player may still buy before ending the round.
                setTip(p.key, button, {0, 0}, 2, button);
            } else if (p.tip == StartTip::StayOnBase) {
                // The base is lifted as a second object, and the hint points at it with a text of
                // its own instead of the step's key.
                GameObject* base = UnderSceneRoot({"EnemyBase"});
                lift(base);
                setTip({"Tutorial_Tooltip_StayOnBase"}, base, {-200, -171}, 3);
            }
            return true;
        }
        case T::ClickToTile: showTileTap(*step.As<TileTap>()); return true;
        case T::BuyBullet: {
            const auto& p = *step.As<AmmoButton>();
            EnablePanels(true);
            // The small add button is what blinks and what the hint is placed by, but the hint is
            // kept clear of the whole ammo button around it.
            GameObject* add = Helper::FindChild(UnderSceneRoot(p.button), "Add_bullet");
            liftAndBlink(add, kAddSet);
            setTip(p.key, add, {90, 3}, 1, UnderSceneRoot(p.button));
            return true;
        }
        case T::SelectBullet: {
            const auto& p = *step.As<AmmoButton>();
            EnablePanels(true);
            GameObject* button = UnderSceneRoot(p.button);
            // The add button sits inside the ammo button that is lifted, so it would be clickable
            // too. It is disabled to leave selecting as the only choice, and remembered so that
            // EndStep enables it again.
            if (GameObject* add = Helper::FindChild(button, "Add_bullet")) {
                Helper::SetEnableBtn(add, false, true);
                disabled.emplace_back(add);
            }
            liftAndBlink(button, kAmmoSet);
            setTip(p.key, button, {175, 4}, 1, button);
            return true;
        }
        case T::UseConsume: {
            const auto& p = *step.As<KitConsumeUse>();
            EnablePanels(true);
            // The slot's index selects both the object and the text: index 0 gives ConsumeItem_0
            // and the key ending in SelectBattleConsume_0. The consumable's localized name is then
            // filled into that text.
            const std::string suffix = "_" + std::to_string(p.slot.index);
            GameObject* slot = Helper::FindChild(SceneRoot(), "ConsumeItem" + suffix);
            liftAndBlink(slot, kIconSet);
            SetTipText(Log::FormatArgs(Localized("Tutorial_Tooltip_SelectBattleConsume" + suffix), ConsumeName(p.consume)),
                       slot, p.tipOffset, 1, slot);
            return true;
        }
        case T::BuyShopItem: {
            const auto& p = *step.As<ShopItemBuy>();
            EnablePanels(true);
            GameObject* button = UnderSceneRoot(p.button);
            liftAndBlink(button, kIconSet);
            setTip(p.key, button, p.tipOffset, 2, button);
            return true;
        }
        default: return true;
    }
}

// Has two forms. In the kit window OK blinks and, if the step has a text, the hint, fade and
// lifted slots are added. For other windows there is no fade, and both OK and the close button
// blink, since either may be there to close the window.
void TutorialOverlay::showWindowClose(const TutorialStep& step) {
    const auto& p = *step.As<WindowClose>();
    GameObject* top = TopWindow();
    GameObject* ok = Helper::FindChild(top, "OkBtn");
    if (p.window == WindowType::Consumes) {
        SetBlinkEffect(ok, kOkSet);
        ShowHighlight(ok, Mode::Blink);
        // Without a text the panels are left just as they were.
        if (p.key.empty()) return;
        EnablePanels(true);
        GameObject* window = ConsumesWindowGO();
        setTip(p.key, window, {30, -55}, 0);
        lift(ok);
        // These controls lie under the fade once the panels are on, so each has to be lifted to
        // stay within reach. The last slot's check mark is hidden until EndStep.
        lift(Helper::FindChild(top, "AutoRechargeChk"));
        for (int i = 0; i < 3; ++i) {
            GameObject* slot = Helper::FindChild(window, "ConsumeItem_" + std::to_string(i));
            lift(slot);
            if (i == 2) hideChild(slot, "Checkmark");
        }
        return;
    }
    EnablePanels(false, false, false, true);
    SetBlinkEffect(ok, kOkSet);
    ShowHighlight(ok, Mode::Blink);
    GameObject* close = Helper::FindChild(top, "CloseBtn");
    SetBlinkEffect(close, kCloseSet);
    ShowHighlight(close, Mode::Blink);
}

// Points at one card in the kit window's scrolling list. Both checks that can fail come before the
// first change on the screen, so after a false return there is nothing to undo.
bool TutorialOverlay::showSelectConsume(const TutorialStep& step) {
    const auto& p = *step.As<ConsumeChoice>();
    ConsumesWindow* window = ConsumesWindow::Instance.Get();
    ShopConsumeItem* item = window ? window->GetShopConsumeItem(p.consume.value) : nullptr;
    if (!item) {
        Log::error("TutorialManager.StartCurStep -> SelectConsume consume == null for consumeTemplId={0} step='{1}'",
                   p.consume.value, p.key.value);
        return false;
    }
    struct Placement {
        const char* key;
        glm::vec2 offset;
        int arrow;
        bool liftSlots;   // the window's three kit slots lifted with the card
        int hiddenCheck;  // the window's kit slot whose check mark is hidden; -1 none
    };
    // The layout is found by the step's text key, so a renamed key makes the step fail with the
    // error below. The first choice lifts no slots, the second hides the check mark of slot 0 and
    // the third that of slot 1. showWindowClose carries this on with slot 2.
    static constexpr Placement kPlacements[] = {{"Tutorial_Tooltip_SelectConsume_1", {-200, 36}, 3, false, -1},
                                                {"Tutorial_Tooltip_SelectConsume_2", {-200, 123}, 4, true, 0},
                                                {"Tutorial_Tooltip_SelectConsume_3", {-200, -124}, 3, true, 1}};
    const Placement* placement = nullptr;
    for (const Placement& pl : kPlacements)
        if (p.key.value == pl.key) placement = &pl;
    if (!placement) {
        Log::error("TutorialManager.StartCurStep -> SelectConsume unknown behaviour for consumeTemplId={0} step='{1}'",
                   p.consume.value, p.key.value);
        return false;
    }
    EnablePanels(true);
    GameObject* go = item->GetGameObject();
    GameObject* view = ConsumesView();
    // This highlight has to be the first one: Update copies the list's clip region only when the
    // front entry is of this mode. The blinking is therefore recorded after it.
    ShowHighlight(go, Mode::Camera, view);
    // The check box lies on the highlighted card and would be clickable with it. It is fixed for
    // the length of the step, and EndStep frees it.
    if (GameObject* cost = Helper::FindChild(go, "CostChk")) {
        if (auto* toggle = cost->GetComponent<engine::ui::Toggle>()) Helper::SetEnableChk(toggle, false);
        disabled.emplace_back(cost);
    }
    SetBlinkEffect(go, kItemSet);
    ShowHighlight(go, Mode::Blink);
    // The list is brought to the card for every hint: the list keeps where the player left it
    // scrolled, and the hint's arrow points at the card's place in the view.
    window->ScrollCameraToItem(item);
    // The hint is placed by the list view, which stays where it is, and not by the card, which
    // scrolls. The card is still passed as the target, so the hint is moved off it.
    SetTipText(Log::FormatArgs(Localized(p.key.value), ConsumeName(p.consume)), view, placement->offset, placement->arrow,
               go);
    if (placement->liftSlots) {
        GameObject* w = window->GetGameObject();
        for (int i = 0; i < 3; ++i) {
            GameObject* slot = Helper::FindChild(w, "ConsumeItem_" + std::to_string(i));
            lift(slot);
            if (i == placement->hiddenCheck) hideChild(slot, "Checkmark");
        }
    }
    return true;
}

// Turns off the player's control of the camera before moving it, so that the cell cannot be
// scrolled out of sight. EndStep does not turn it on again. Without a map the distance is still
// set, but the camera does not jump.
void TutorialOverlay::LookAtCell(const TileTap& p) {
    CameraScrolling* scrolling = CameraScrolling::Instance.Get();
    if (!scrolling) return;
    scrolling->EnableCameraControl = false;
    if (RtsCamera* rig = scrolling->_rtsCamera.Get()) {
        rig->Distance = p.cameraDistance;
        rig->SetCurrentDistance(p.cameraDistance);
        if (HexMapManager* map = HexMapManager::Instance.Get()) rig->JumpTo(map->GetPositionByCellIndex(p.cell), false);
    }
}

// The fade stays off, so the field is visible around the cell to be tapped. The marker is the only
// highlight of this step and thus heads the list, as its blinking in Update requires. A step
// without an offset of its own uses -190, -140.
void TutorialOverlay::showTileTap(const TileTap& p) {
    EnablePanels(true, false, true, false);
    LookAtCell(p);
    ShowCellMarker(p.marker, p.cell);
    setTip(p.key, UnderSceneRoot(p.anchor), p.tipOffset.value_or(TipOffset{-190, -140}), 0);
}

// Takes back everything ShowStep did and empties the lists, so that the next step, or the same one
// shown again, starts from the scene's normal state. Objects that went with their scene are
// skipped.
void TutorialOverlay::EndStep(const TutorialStep& step) {
    for (auto& go : disabled) {
        if (!go) continue;
        // The list holds both check boxes and buttons; the presence of a toggle decides which
        // helper enables the control again.
        if (auto* toggle = go->GetComponent<engine::ui::Toggle>()) Helper::SetEnableChk(toggle, true);
        else Helper::SetEnableBtn(go.Get(), true, true);
    }
    disabled.clear();
    HideHighlights();
    for (auto& go : hidden) SetActive(go.Get(), true);
    hidden.clear();
    // Forgets the covering window as well. Otherwise its closing would bring back the fade and
    // hint of a step that is already over.
    coveredBy.reset();
    // A step without hints of its own (a round's start) leaves the panels as they are.
    if (step.Type != T::WaitRoundStart) EnablePanels(false);
}

// Applies only to the step that leads through the first kit slot. ShowStep lifted that slot before
// anything else, so the front highlight is the slot itself. Only its blinking ends here; the lift
// stays until the highlights are hidden.
void TutorialOverlay::ContentLoaded(const TutorialStep& step) {
    // The kit slot that led into the window stops blinking before its highlight goes.
    const auto* p = step.As<WindowWait>();
    if (!p || p->highlight.value != "ConsumeItem_0" || highlights.empty()) return;
    SetBlinkEffect(highlights.front().target.Get(), std::nullopt);
}

// Runs the two effects that need work every frame. Both look only at the front highlight, so the
// order in which a step adds its highlights matters.
void TutorialOverlay::Update(const TutorialStep& step) {
    if (highlights.empty()) return;
    Highlight& first = highlights.front();
    if (step.Type == T::SelectConsume && first.mode == Mode::Camera && first.sourceView && first.tutorialView) {
        // The list's clip region can change while the step waits, so it is compared each time but
        // written only when it differs.
        engine::ui::Panel* source = first.sourceView.Get();
        engine::ui::Panel* own = first.tutorialView.Get();
        if (source->ClipCenter() != own->ClipCenter() || source->ClipSize() != own->ClipSize())
            own->SetClipRegion(source->ClipCenter(), source->ClipSize());
    }
    if (step.Type == T::ClickToTile && first.mode == Mode::CellMarker) {
        // Unscaled time keeps the marker blinking even while the game's time is slowed or stopped.
        curBlinkTime += engine::Time::UnscaledDeltaTime();
        if (curBlinkTime <= kMarkerBlinkTime) return;
        curBlinkTime = 0.f;
        SelectionGrid* grid = SelectionGrid::Instance.Get();
        if (!grid) return;
        // The grid itself tells which half of the blink is showing, so no flag is kept that could
        // disagree with it.
        if (grid->CheckPointInSelection(first.marker, first.cell)) grid->RemoveSelection(first.marker, first.cell, 0);
        else grid->SetSelection(first.marker, first.cell, 0);
    }
}

// ---- windows and scenes ----

void TutorialOverlay::OnWindowOpened(WindowType type, const TutorialStep& step) {
    // The reward's OK button is held in rewardBlink and not among the highlights, so ending a step
    // does not stop its blinking. The window's closing or Release does.
    if (type == WindowType::Reward) {
        ShowLanguagePanel(false);
        RewardWindow* reward = RewardWindow::Instance.Get();
        rewardBlink = reward ? Helper::FindChild(reward->GetGameObject(), "OkBtn") : nullptr;
        SetBlinkEffect(rewardBlink.Get(), kOkSet);
    }
    // A window the step does not lead to, opened over the fade, would be out of reach under it:
    // the fade and the hint make way until it closes.
    if (coveredBy || !IsActive(fadePanel.Get()) || step.Window() == type) return;
    // The states are saved once, for the first window that covers the fade. A second window finds
    // coveredBy set and returns above; otherwise it would save the panels as already hidden and
    // they would never come back.
    coveredBy = type;
    coverFade = IsActive(fadePanel.Get());
    coverPanel = IsActive(tutorialPanel.Get());
    coverExit = IsActive(exitPanel.Get());
    SetActive(fadePanel.Get(), false);
    SetActive(tutorialPanel.Get(), false);
}

void TutorialOverlay::OnWindowClosed(WindowType type) {
    if (type == WindowType::Reward) {
        SetBlinkEffect(rewardBlink.Get(), std::nullopt);
        rewardBlink.Reset();
    }
    // An empty coveredBy matches no type, so the closing of a window that covered nothing, or of
    // one whose step has ended, changes nothing here.
    if (coveredBy == type) restoreCover();
}

void TutorialOverlay::restoreCover() {
    coveredBy.reset();
    SetActive(fadePanel.Get(), coverFade);
    SetActive(tutorialPanel.Get(), coverPanel);
    SetActive(exitPanel.Get(), coverExit);
}

void TutorialOverlay::OnSceneLeft(const TutorialStep& step) {
    EndStep(step);
    // Needed for the step that waits for a round's start, since EndStep leaves that step's panels
    // as they are.
    EnablePanels(false);
}

// ---- dialogs ----

// A yes/no question whose answer goes to the manager's handler, once, while it still runs.
WindowInfoRef TutorialOverlay::ask(std::string_view titleKey, std::string_view textKey, int priority,
                                   WindowShowFlags flags, int depth, WindowInfoRef TutorialOverlay::*slot,
                                   void (TutorialManager::*answer)(bool)) {
    // Both the slot and the handler are member pointers, so the callback holds no pointer to this
    // overlay, which may be gone by the time the dialog closes. An answer counts only while its
    // request is still the one in the slot. The slot is emptied before the handler runs, so the
    // same request cannot answer twice.
    return ConfirmWindow::ShowConfirmWindowKey(
        ConfirmBtnType::YesNo, titleKey, textKey, priority,
        [slot, answer](const WindowInfoRef& request) {
            TutorialManager* m = TutorialManager::Instance.Get();
            if (!m || request != m->Overlay().*slot) return;
            (m->Overlay().*slot).reset();
            (m->*answer)(Accepted(request));
        },
        flags, depth);
}

void TutorialOverlay::showWelcome() {
    welcome = ask("GameTitle", "Tutorial_WelcomeStep", 0, WindowShowFlags::None, 11, &TutorialOverlay::welcome,
                  &TutorialManager::OnWelcomeAnswer);
    auto* info = dynamic_cast<ConfirmWindowInfo*>(welcome.get());
    // Without a confirm request there is nothing to add the selector to, and the button is not
    // made to blink either.
    if (!info) return;
    // The text is moved up to make room for the language selector placed lower in the same dialog.
    info->textPos = {0.f, 80.f, 0.f};
    if (GameObject* selector = Helper::CreateChild(nullptr, kLanguageSelector, false)) {
        info->AddToDynamicContent(selector);
        selector->GetTransform().SetLocalPosition({0.f, -110.f, 0.f});
        GameObject* list = Helper::FindChild(selector, "LanguageList");
        PrepareLanguageList(list ? list->GetComponent<engine::ui::PopupList>() : nullptr);
    }
    // The dialog may not be on screen yet; then it opens without the blinking button, but its
    // answer still arrives.
    if (ConfirmWindow* dialog = ConfirmWindow::Instance.Get()) {
        GameObject* ok = Helper::FindChild(dialog->GetGameObject(), "OkBtn");
        SetBlinkEffect(ok, kOkSet);
        ShowHighlight(ok, Mode::Blink);
    }
}

// Remembers which panels are shown, hides them all and asks. The states travel inside the
// callback, so they are restored even if nothing else remembers them. As the fade is off before
// the dialog opens, OnWindowOpened does not treat it as a covering window.
void TutorialOverlay::AskAbort() {
    const bool exit = IsActive(exitPanel.Get()), tip = IsActive(tutorialPanel.Get()),
               fade = IsActive(fadePanel.Get()), language = IsActive(languagePanel.Get());
    ShowHidePanels(false, false, false, false, false);
    if (SceneManager* m = SceneManager::Instance.Get()) m->CloseWindows(WindowType::Confirm, WindowType::None, true);
    abortQuestion = ConfirmWindow::ShowConfirmWindowKey(
        ConfirmBtnType::YesNo, "Tutorial_Title", "Tutorial_AbortTutorial", 1000,
        [exit, tip, fade, language](const WindowInfoRef& request) {
            TutorialManager* m = TutorialManager::Instance.Get();
            if (!m || request != m->Overlay().abortQuestion) return;
            m->Overlay().abortQuestion.reset();
            // The panels return before the answer is passed on, whatever it is. After a no the
            // step thus stands as it was, and after a yes the manager can take everything down
            // from its usual state.
            m->Overlay().ShowHidePanels(true, exit, tip, fade, language);
            m->OnAbortAnswer(Accepted(request));
        },
        WindowShowFlags::DontCloseOther | WindowShowFlags::DontUseQueue, 30);
}

// ---- language ----

void TutorialOverlay::PrepareLanguageList(engine::ui::PopupList* list) {
    // Used for the corner panel as well as for the list in the welcome dialog. Entries are added
    // in the order of SettingsWindow::languages, and OnLanguageChanged relies on that when it
    // turns an entry's position back into a language.
    if (!list) return;
    SettingsWindow::correctUIPopupListControl(list);
    list->ClearItems();
    for (std::string_view name : SettingsWindow::languages)
        list->AddItem(SettingsWindow::LanguageEntryPrefix + std::string(name));
    // A saved language that is not in the table has a negative index, which is raised to 0, so the
    // first entry is chosen instead of reading outside the list.
    const int index = std::max(SettingsWindow::LanguageIndex(GlobalSettings::GetString("GameLanguage", "English")), 0);
    list->SetValue(list->Items()[static_cast<size_t>(index)]);
    // The initial value is set before the handler is connected, so filling the list is not taken
    // for the player's choice. The weak handle covers a list that goes away with its dialog.
    engine::Ptr<engine::ui::PopupList> self = list;
    list->Changed.Connect([self](const std::string&) {
        TutorialManager* m = TutorialManager::Instance.Get();
        if (m && self) m->Overlay().OnLanguageChanged(self.Get());
    });
}

// Stores the new language, brings the other list into line and shows the current step again,
// because hint texts are looked up only when they are set.
void TutorialOverlay::OnLanguageChanged(engine::ui::PopupList* list) {
    if (!list) return;
    const auto& items = list->Items();
    const auto it = std::find(items.begin(), items.end(), list->Value());
    const size_t index = static_cast<size_t>(it - items.begin());
    // A value that is not found gives an index equal to the number of items; both tests come
    // before that index is used.
    if (it == items.end() || index >= SettingsWindow::languages.size()) {
        Log::warning("TutorialManager.OnLanguageChanged - '{0}' is not a game language", list->Value());
        return;
    }
    const std::string language(SettingsWindow::languages[index]);
    // Also ends the round trip between the lists: setting the corner list below may call this
    // method again, which then finds the language already in force. SetLanguage must therefore
    // come before that SetValue.
    if (language == engine::ui::Localization::Language()) return;
    engine::ui::Localization::SetLanguage(language);
    GlobalSettings::SetString("GameLanguage", language);
    if (engine::ui::PopupList* panelList = languageList.Get(); panelList && panelList != list)
        panelList->SetValue(list->Value());
    if (SettingsWindow::switchChatChannel) SettingsWindow::switchChatChannel();
    const TutorialStep& step = manager.CurStep();
    if (step.Type == T::Welcome) {
        // The welcome comes back in the new language with the scene; the old dialog's closing is
        // not the player's answer (the request is forgotten here, so its close reaches nobody).
        welcome.reset();
        // Loads the scene that is running now, or the lobby if there is no current world.
        engine::World* world = engine::World::Current();
        SceneManager::LoadLevel(world ? world->SceneName() : LOBBY_SCENE, SceneManager::gameMode);
        return;
    }
    // The old hints have to be removed first, or the objects would be lifted and recorded a second
    // time while still under the overlay, and their real parents would be lost.
    EndStep(step);
    manager.StartCurStep();
    // The kit's cards follow the language by themselves; the missions window is filled again.
    if (step.Type == T::TakeDaylyReward || (step.Type == T::WaitWindowClose && step.Window() == WindowType::CombatMissions)) {
        if (CombatMissionsWindow* w = CombatMissionsWindow::Instance.Get()) w->updateLanguageText();
    }
}
