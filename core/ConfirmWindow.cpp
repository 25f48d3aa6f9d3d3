/*
 * Turns a request for a message with buttons into the one dialog of the process. The static calls
 * build a ConfirmWindowInfo, connect the caller's callback and hand the request to Instance.
 * initData blanks the widgets and may raise the request's depth; applyData must come after it,
 * because it fills the widgets from the request and places the panels by that depth. A click, the
 * Enter key or a close then writes resultCode into the request before closing, so the callback can
 * read it.
 */
#include "core/ConfirmWindow.h"

#include <algorithm>
#include <limits>

#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TextTheme.h"
#include "core/WindowsQueue.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/Widget.h"

ENGINE_COMPONENT(ConfirmWindow)

using engine::GameObject;

// Empty until the dialog's Awake has run; requests made before that are logged and not shown.
engine::Ptr<ConfirmWindow> ConfirmWindow::Instance;

namespace {

WINDOW_SINGLETON_FOR_PROCESS(Confirm, ConfirmWindow, "GUI/ConfirmWindow");

// The nearest panel from the object upwards, or null for a null object, so an unresolved pointer
// can be passed in directly.
engine::ui::Panel* PanelOf(GameObject* go) { return go ? go->GetComponentInParent<engine::ui::Panel>() : nullptr; }

// The highest drawing depth of the panels of the windows open now, other than the dialog.
int HighestOpenWindowDepth(const WindowBase* dialog) {
    // The smallest int stands for "no panel found", which lets initData tell that case from a
    // panel with a low or negative depth.
    int highest = std::numeric_limits<int>::min();
    if (SceneManager* manager = SceneManager::Instance.Get()) {
        for (WindowBase* w : manager->OpenWindows()) {
            // The dialog itself must not count: with its own panel at 11, showing it again would
            // raise it to 13, then to 15, and so on.
            if (!w || w == dialog) continue;
            for (engine::ui::Panel* p : w->GetGameObject()->GetComponentsInChildren<engine::ui::Panel>()) {
                highest = std::max(highest, p->Depth());
            }
        }
    }
    return highest;
}

}  // namespace

// Awake finds the button objects by these names, so they have to match the dialog's content.
std::string ConfirmWindowControlName(ConfirmWindowControl control) {
    return control == ConfirmWindowControl::OkBtn ? "OkBtn" : "CancelBtn";
}

// ---- Request ----

ConfirmWindowInfo::~ConfirmWindowInfo() = default;

// Changes the request only. applyData reads these states when it fills the dialog; for a button
// already on screen use ConfirmWindow::SetButtonInfo.
void ConfirmWindowInfo::SetButtonInfo(ConfirmWindowControl control, bool shown, bool enabled) {
    btnsInfo[static_cast<int>(control)] = ButtonInfo{shown, enabled};
}

// A null object is ignored, and without a current world the object stays where it was. The first
// call makes the container, later ones add to the same one.
void ConfirmWindowInfo::AddToDynamicContent(GameObject* object) {
    if (!object) return;
    if (!dynamicContent) {
        engine::World* world = engine::World::Current();
        if (!world) return;
        GameObject* container = world->CreateGameObject("DynamicContent");
        Helper::SetLayer(container, "wexel");
        container->AddComponent<engine::ui::Panel>();
        // Kept inactive so that the content does not appear in the scene before applyData moves it
        // into the dialog and activates it.
        container->SetActive(false);
        dynamicContent = container;
    }
    // The object keeps its local placement. Since applyData puts the container at local zero with
    // scale 1, positions given here are relative to the dialog's animCont.
    object->GetTransform().SetParent(&dynamicContent->GetTransform(), engine::Placement::KeepLocal);
}

// ---- Showing ----

ConfirmWindowInfoRef ConfirmWindow::ShowConfirmWindow(ConfirmBtnType confirmBtnType, std::string title,
                                                      std::string text, int pPriority, CloseCallback closeMth,
                                                      WindowShowFlags showFlags, int pDepth) {
    auto info = std::make_shared<ConfirmWindowInfo>(pPriority);
    info->title = std::move(title);
    info->text = std::move(text);
    info->showFlags = showFlags;
    info->confirmBtnType = confirmBtnType;
    info->depth = pDepth;
    // Only the buttons named here get a state; one left unset is hidden by applyData. YesNo uses
    // OkBtn for yes and CancelBtn for no.
    switch (confirmBtnType) {
        case ConfirmBtnType::Ok: info->SetButtonInfo(ConfirmWindowControl::OkBtn, true, true); break;
        case ConfirmBtnType::YesNo:
            info->SetButtonInfo(ConfirmWindowControl::OkBtn, true, true);
            info->SetButtonInfo(ConfirmWindowControl::CancelBtn, true, true);
            break;
        case ConfirmBtnType::Cancel: info->SetButtonInfo(ConfirmWindowControl::CancelBtn, true, true); break;
        default:
            // An unknown type still gives a request, but one without buttons unless the caller
            // sets them.
            Log::warning("ConfirmWindow.applyData - unknown behaviour for confirmBtnType={0}",
                         static_cast<int>(confirmBtnType));
            break;
    }
    // Connected before Show, so the callback is in place from the moment the dialog takes the
    // request.
    if (closeMth) info->WindowClosed.Connect(std::move(closeMth));
    if (ConfirmWindow* window = Instance.Get()) {
        window->Show(info);
    } else {
        // The caller still gets a request that is not null, but it was not handed to any dialog.
        Log::error("ConfirmWindow.ShowConfirmWindow - there is no confirmation dialog for '{0}'", info->text);
    }
    return info;
}

ConfirmWindowInfoRef ConfirmWindow::ShowConfirmWindow(ConfirmBtnType confirmBtnType, std::string title,
                                                      std::string text, CloseCallback closeMth,
                                                      WindowShowFlags showFlags, int pDepth) {
    return ShowConfirmWindow(confirmBtnType, std::move(title), std::move(text), 0, std::move(closeMth), showFlags,
                             pDepth);
}

ConfirmWindowInfoRef ConfirmWindow::ShowConfirmWindowKey(ConfirmBtnType confirmBtnType, std::string_view titleKey,
                                                         std::string_view textKey, int pPriority,
                                                         CloseCallback closeMth, WindowShowFlags showFlags,
                                                         int pDepth) {
    // The keys are resolved here, at the time of the call, so the request carries finished text.
    return ShowConfirmWindow(confirmBtnType, Helper::Localize(titleKey), Helper::Localize(textKey), pPriority,
                             std::move(closeMth), showFlags, pDepth);
}

ConfirmWindowInfoRef ConfirmWindow::ShowConfirmWindowKey(ConfirmBtnType confirmBtnType, std::string_view titleKey,
                                                         std::string_view textKey, CloseCallback closeMth) {
    return ShowConfirmWindowKey(confirmBtnType, titleKey, textKey, 0, std::move(closeMth), WindowShowFlags::None, 11);
}

// ---- The dialog ----

void ConfirmWindow::Awake() {
    Instance = this;
    WindowBase::Awake();
    GameObject* go = GetGameObject();
    // The enum value doubles as the index into btnArr and btnsInfo, so the loop covers every
    // control.
    for (int i = 0; i < ConfirmWindowControlCount; ++i) {
        const auto control = static_cast<ConfirmWindowControl>(i);
        GameObject* btn = Helper::FindChild(go, ConfirmWindowControlName(control));
        btnArr[i] = btn;
        if (!btn) {
            Log::error("ConfirmWindow - the dialog has no button '{0}'", ConfirmWindowControlName(control));
            // The slot stays empty, and the code that uses btnArr later checks for that.
            continue;
        }
        if (auto* button = btn->GetComponent<engine::ui::Button>()) {
            button->Clicked.Connect([this, control] { OnClicked(control); });
        }
    }
    GameObject* cont = animCont.Get();
    if (GameObject* bg = Helper::FindChild(cont, "windowBG")) windowBG = bg->GetComponent<engine::ui::Sprite>();
    if (GameObject* title = Helper::FindChild(cont, "ConfirmWindowTitle")) {
        titleLbl = title->GetComponent<engine::ui::Label>();
    }
    TextRoot = Helper::FindChild(cont, "MultiTextRoot");
    if (GameObject* text = Helper::FindChild(TextRoot.Get(), "text")) textLbl = text->GetComponent<engine::ui::Label>();
    if (!windowBG || !titleLbl || !TextRoot || !textLbl) {
        Log::error("ConfirmWindow - the dialog lacks one of 'windowBG', 'ConfirmWindowTitle', 'MultiTextRoot/text'");
    }
}

void ConfirmWindow::initData(const WindowInfoRef& request) {
    // Back to a neutral look, so that nothing of the previous request shows through until
    // applyData sets the new values.
    if (titleLbl) titleLbl->SetText("");
    if (engine::ui::Label* label = textLbl.Get()) {
        label->SetText("");
        label->SetSpacing(0, 10);
        label->SetPivot(engine::ui::Pivot::Center);
        TextTheme::Apply(label, TextColorTheme::Custom);
        label->SetColor(glm::vec4(1.f));
        label->SetFontSize(48);
    }
    if (windowBG) windowBG->SetHeight(640);
    // Both buttons start hidden; applyData shows those the request asks for.
    for (auto& btn : btnArr) {
        if (btn) btn->SetActive(false);
    }
    auto info = std::dynamic_pointer_cast<ConfirmWindowInfo>(request);
    // A dialog opened over a window is drawn and picked above all of that window: its panel,
    // text and buttons on top (and the fade, kept for the window, just under it). The depth
    // asked for is a floor.
    if (info) {
        const int highest = HighestOpenWindowDepth(this);
        // The gap of two leaves a free depth for the fade. With the highest panel at 20, a request
        // for 11 becomes 22 and the fade goes to 21; with the highest at 9, 11 stays and the fade
        // goes to 10. The result is stored in the request, where applyData picks it up.
        if (highest != std::numeric_limits<int>::min() && info->depth <= highest + 1) info->depth = highest + 2;
    }
    // The fade is moved only when the other windows stay open under the dialog.
    if (info && info->CheckFlag(WindowShowFlags::DontCloseOther) && SceneManager::FadePanel) {
        if (auto* panel = SceneManager::FadePanel->GetComponent<engine::ui::Panel>()) panel->SetDepth(info->depth - 1);
    }
}

void ConfirmWindow::applyData(const WindowInfoRef& request) {
    auto info = std::dynamic_pointer_cast<ConfirmWindowInfo>(request);
    if (!info) {
        Log::error("ConfirmWindow.applyData - the request is not a confirmation request: {0}", request->ToString());
        return;
    }
    // Extra content of the previous request is destroyed once another takes its place. The
    // comparison spares it when the same request is applied again, since its container is then
    // still needed.
    if (shownDynamicContent && shownDynamicContent.Get() != info->dynamicContent.Get()) {
        shownDynamicContent->GetWorld().Destroy(shownDynamicContent.Get());
    }
    shownDynamicContent.Reset();
    wndInfo = info;

    if (titleLbl) titleLbl->SetText(info->title);
    if (engine::ui::Label* label = textLbl.Get()) {
        label->SetPivot(info->pivot);
        label->SetText(info->text);
        label->SetFontSize(info->fontSize);
        label->SetSpacing(static_cast<float>(info->textSpacing.X), static_cast<float>(info->textSpacing.Y));
        TextTheme::Apply(label, info->textColor);
    }
    if (TextRoot) TextRoot->GetTransform().SetLocalPosition(info->textPos);
    if (windowBG) windowBG->SetHeight(info->windowHeight);
    if (auto* panel = PanelOf(animCont.Get())) panel->SetDepth(info->depth);

    if (GameObject* content = info->dynamicContent.Get()) {
        // A request may carry an object set directly in dynamicContent, which need not have a
        // panel as the container from AddToDynamicContent does.
        auto* panel = content->GetComponent<engine::ui::Panel>();
        if (!panel) panel = content->AddComponent<engine::ui::Panel>();
        // Above the text and the buttons: for a dialog at 11 the buttons' panel is at 12 and the
        // extra content at 21.
        panel->SetDepth(info->depth + 10);
        content->GetTransform().SetParent(&animCont->GetTransform(), engine::Placement::KeepLocal);
        content->GetTransform().SetLocalPosition(glm::vec3(0.f));
        content->GetTransform().SetLocalScale(glm::vec3(1.f));
        content->SetActive(true);
        shownDynamicContent = content;
    }

    for (int i = 0; i < ConfirmWindowControlCount; ++i) {
        GameObject* btn = btnArr[i].Get();
        if (!btn) continue;
        const auto& state = info->btnsInfo[i];
        if (state && state->shown) {
            btn->SetActive(true);
            if (auto* parent = btn->GetTransform().Parent()) {
                // The search starts at the button's parent, so the panel that holds the button is
                // raised just above the dialog's text.
                if (auto* panel = PanelOf(parent->GetGameObject())) panel->SetDepth(info->depth + 1);
            }
            Helper::SetEnableBtn(btn, state->enabled);  // a disabled button is greyed with its labels
        } else {
            btn->SetActive(false);
        }
    }
    // Comes last because the input may sit in the extra content, which has to be attached to the
    // dialog before it can be found here.
    if (info->selectFirstInput) {
        if (auto* input = GetGameObject()->GetComponentInChildren<engine::ui::TextInput>()) input->Focus();
    }
}

// Acts on the button object and leaves the request's btnsInfo as it is, so applying the same
// request again brings back the state stored there.
void ConfirmWindow::SetButtonInfo(ConfirmWindowControl control, bool shown, bool enabled) {
    GameObject* btn = btnArr[static_cast<int>(control)].Get();
    if (!btn) return;
    btn->SetActive(shown);
    if (!shown) return;
    Helper::SetEnableBtn(btn, enabled);
}

void ConfirmWindow::OnClicked(ConfirmWindowControl control) {
    if (Lock() || !wndInfo) return;
    // Must precede Close: callers read resultCode in the WindowClosed callback.
    wndInfo->resultCode = control;
    Close(false);
}

// Closing without a button counts as CancelBtn, even for a dialog that has only an OK button.
// Unlike a click, it also closes when no request has been applied.
void ConfirmWindow::OnClose(GameObject*) {
    if (Lock()) return;
    if (wndInfo) wndInfo->resultCode = ConfirmWindowControl::CancelBtn;
    Close(false);
}

void ConfirmWindow::Update() {
    WindowBase::Update();
    // Reacts to the release of either Enter key, not to the press.
    if (!engine::Input::GetKeyUp(engine::KeyCode::Return) && !engine::Input::GetKeyUp(engine::KeyCode::KeypadEnter)) {
        return;
    }
    if (!CanProcessKeyClick()) return;
    GameObject* ok = btnArr[static_cast<int>(ConfirmWindowControl::OkBtn)].Get();
    // Enter stands for a click on OK, so it does nothing while that button is missing, hidden or
    // disabled. A dialog of type Cancel therefore ignores it.
    if (!ok || !ok->ActiveSelf()) return;
    auto* button = ok->GetComponent<engine::ui::Button>();
    if (button && !button->IsEnabled()) return;
    OnClicked(ConfirmWindowControl::OkBtn);
}
