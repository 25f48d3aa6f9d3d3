/*
 * Takes a window through opening and closing. Show either queues a request or starts the show
 * coroutine, and Close starts the close coroutine; both call the window's data hooks in a fixed
 * order with waits between them. They share processState, which goes from StartShow to Shown and
 * from StartHide to Hiden, and decides whether the window can be closed or reacts to input.
 * SceneManager keeps the stack of open windows, without context menus. WindowAnimation supplies
 * the opening and dismissing clips that the coroutines play.
 */
#include "core/WindowBase.h"

#include <algorithm>

#include "core/ClientEvents.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/DebugConsole.h"
#include "core/SceneManager.h"
#include "core/WindowsQueue.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Tween.h"
#include "engine/ui/Widget.h"

ENGINE_COMPONENT(WindowAnimation)

using engine::GameObject;


namespace {

constexpr const char* kShowRoutine = "show";
constexpr const char* kCloseRoutine = "close";

void SetFade(bool active, int depth) {
    GameObject* fade = SceneManager::FadePanel.Get();
    // Without a fade panel, windows open and close with no fade.
    if (!fade) return;
    if (active) fade->SetActive(true);
    if (auto* panel = fade->GetComponent<engine::ui::Panel>()) panel->SetDepth(depth);
    if (!active) fade->SetActive(false);
}

}  // namespace

// ---- Creation ----

void WindowBase::Awake() {
    GameObject* go = GetGameObject();
    animCont = Helper::FindChild(go, "AnimationContainer");
    if (!animCont) Log::error("WindowBase - the window '{0}' has no 'AnimationContainer'", go->Name());
    SceneManager::InitAnchors(go);
    if (GameObject* closeBtn = Helper::FindChild(go, "CloseBtn")) {
        if (auto* button = closeBtn->GetComponent<engine::ui::Button>()) {
            engine::Ptr<GameObject> closeRef = closeBtn;
            button->Clicked.Connect([this, closeRef] { OnClose(closeRef.Get()); });
        }
    }
    GetTransform().SetLocalPosition(glm::vec3(0.f));
    // Both start switched off. Show activates the window's object, and show() activates the
    // container after the request's delay.
    if (animCont) animCont->SetActive(false);
    go->SetActive(false);
    // These button groups are switched on late in show() and switched off at the start of close().
    for (const char* name : {"AnchorBottomLeft", "AnchorBottomRight"}) {
        if (GameObject* group = Helper::FindChild(go, name)) buttonsList.emplace_back(group);
    }
}

// ---- State ----

bool WindowBase::IsShown() const {
    // True from the first step of opening, so code can close a window that is still on its way in.
    return GetGameObject() && !GetGameObject()->IsDestroyPending() &&
           (processState == WindowProcessState::StartShow || processState == WindowProcessState::Shown);
}

// Stricter than IsShown: while the window opens or closes it counts as locked, so the close button
// and Escape do nothing, although a direct Close still works during opening.
bool WindowBase::Lock() const { return SceneManager::LockControls() || processState != WindowProcessState::Shown; }

bool WindowBase::CanProcessKeyClick() const {
    if (DebugConsole::Instance && DebugConsole::Instance->IsShown()) return false;
    if (SceneManager::LockControls()) return false;
    // Only the window opened last reacts to keys, so one Escape does not reach those beneath it.
    if (!SceneManager::Instance || SceneManager::Instance->LastOpenedWindow() != this) return false;
    // The guided tutorial leads the windows while it runs.
    if (ClientQueries::IsTutorial()) return false;
    return true;
}

WindowAnimation* WindowBase::Animation() const {
    return animCont ? animCont->GetComponentInChildren<WindowAnimation>(true) : nullptr;
}

// ---- Showing ----

void WindowBase::Show(const WindowInfoRef& request, bool pImmediately) {
    if (!request) {
        Log::warning("WindowBase.Show pWndInfo == null this='{0}'", GetGameObject()->Name());
        return;
    }
    // A context menu skips the queue, leaves other windows open and is detached from its parent.
    if (request->CheckFlag(WindowShowFlags::ContextMenu)) {
        GetGameObject()->SetActive(true);
        GetTransform().SetParent(nullptr);
        startShowSequence(request);
        return;
    }
    if (!pImmediately) {
        // The request is dropped here, not postponed.
        if (request->CheckFlag(WindowShowFlags::ShowAloneOnly) && WindowsQueue::IsWindowInQueue()) return;
        // The lock holds while the request waits in the queue and through its showDelay; show()
        // releases it.
        if (request->priorityLvl >= 1000) SceneManager::SetLockControls(true);
        if (request->CheckFlag(WindowShowFlags::DontUseQueue)) {
            // The second pass, with pImmediately set, goes past this block to the part that opens
            // the window.
            Show(request, true);
        } else {
            WindowsQueue::AddWindow(request);
        }
        return;
    }
    CloseOtherWindows(request, true);
    GetGameObject()->SetActive(true);
    startShowSequence(request);
}

void WindowBase::startShowSequence(const WindowInfoRef& request) {
    // Stopping first leaves a single show coroutine; two would run the data hooks twice and
    // compete over processState.
    StopRoutine(kShowRoutine);
    StartRoutine(kShowRoutine, show(request));
}

void WindowBase::CloseOtherWindows(const WindowInfoRef& request, bool pImmediately) {
    SceneManager* manager = SceneManager::Instance.Get();
    if (!manager || !manager->IsOpenWindow()) return;
    if (request && request->CheckFlag(WindowShowFlags::DontCloseOther)) return;
    // Works on a copy of the list, since closing takes windows off the manager's stack. The
    // handles are tested before use because a listener may have destroyed a window in the
    // meantime.
    std::vector<engine::Ptr<WindowBase>> windows;
    for (WindowBase* w : manager->OpenWindows()) windows.emplace_back(w);
    for (auto& w : windows) {
        if (w) w->Close(pImmediately);
    }
}

// The request is taken by value because a reference could dangle once the coroutine suspends.
// After showDelay, initData runs, applyData follows a frame later, applyDataPost 0.1 s after that
// and applyDataFinish another 0.2 s later. Until then the state is StartShow and Lock() holds.
engine::Routine WindowBase::show(WindowInfoRef request) {
    const bool contextMenu = request->CheckFlag(WindowShowFlags::ContextMenu);
    if (processState == WindowProcessState::StartHide) {
        StopRoutine(kCloseRoutine);
        // The interrupted close never pops; the window keeps one entry, which moves to the top.
        if (SceneManager::Instance && !contextMenu) SceneManager::Instance->RemoveOpenedWindow(this);
    }
    // Set before the delay, so that Close can already cancel a window that is still waiting to
    // appear.
    processState = WindowProcessState::StartShow;
    wndInfoParams = request;
    if (!contextMenu && SceneManager::Instance) {
        SceneManager::Instance->SetLastOpenedWindow(this);
        // Listeners hear of the window before its delay and before initData, so its contents are
        // not filled in yet.
        ClientEvents::windowOpened.Emit(request->wndType);
    }
    if (request->showDelay > 0) co_await engine::WaitRealSeconds{request->showDelay};

    SceneManager::SetLockControls(false);
    if (animCont) animCont->SetActive(true);
    if (!request->CheckFlag(WindowShowFlags::DontUseFade)) SetFade(true, kFadeDepth);
    initData(request);
    co_await engine::NextFrame{};

    WindowAnimation* animation = Animation();
    if (request->useShowAnimation && animation) {
        animation->PlayDefault();
    } else if (animCont) {
        // Without a clip to bring the container to full size, the scale is set directly.
        animCont->GetTransform().SetLocalScale(glm::vec3(1.f));
    }
    applyData(request);
    co_await engine::WaitRealSeconds{0.1};

    applyDataPost(request);
    for (auto& group : buttonsList) {
        if (group) group->SetActive(true);
    }
    co_await engine::WaitRealSeconds{0.2};

    applyDataFinish(request);
    processState = WindowProcessState::Shown;
}

// ---- Closing ----

void WindowBase::OnClose(GameObject*) {
    if (!Lock()) Close(false);
}

void WindowBase::Close(bool pImmediately) {
    // A window already closing is left alone, so its hooks and WindowClosed do not run twice.
    if (!IsShown()) return;
    // Otherwise the show coroutine would resume during the close and set the state back to Shown.
    if (processState == WindowProcessState::StartShow) StopRoutine(kShowRoutine);
    StopRoutine(kCloseRoutine);
    StartRoutine(kCloseRoutine, close(!pImmediately));
}

engine::Routine WindowBase::close(bool useWait) {
    // Kept locally because a WindowClosed listener may show the window again, which replaces
    // wndInfoParams.
    WindowInfoRef request = wndInfoParams;
    processState = WindowProcessState::StartHide;
    WindowAnimation* animation = Animation();
    const bool hideAnimation = request && request->useHideAnimation && animation && animation->Enabled();
    if (hideAnimation) {
        animation->Play(WindowAnimation::kDismissClip);
    } else {
        // With no clip to wait for, all waits are skipped and the close runs through without
        // suspending. With one, they add up to 0.4 s: 0.2, 0.1 and 0.1.
        useWait = false;
    }

    for (auto& group : buttonsList) {
        if (group) group->SetActive(false);
    }
    clearDataPrev();
    if (useWait) co_await engine::WaitRealSeconds{0.2};

    if (!request || !request->CheckFlag(WindowShowFlags::DontUseFade)) {
        // This window is still on the stack here, so a count of 2 means that one other window
        // remains and needs the fade. A count of 1 is this window alone, and the fade goes.
        const bool keepForBelow = request && request->CheckFlag(WindowShowFlags::DontCloseOther) &&
                                  SceneManager::Instance && SceneManager::Instance->OpenWindowsCount() >= 2;
        SetFade(keepForBelow, kFadeDepth);
    }
    clearData();
    if (useWait) co_await engine::WaitRealSeconds{0.1};

    clearDataFinish();
    if (animCont) {
        // Stop also restores full scale and alpha, which the dismiss clip had lowered, so the next
        // opening does not begin with a shrunken or transparent container.
        if (request && request->useHideAnimation && animation) animation->Stop();
        animCont->SetActive(false);
    }
    if (useWait) co_await engine::WaitRealSeconds{0.1};

    // Listeners run while the state is still StartHide and the window's object has not been
    // switched off, which is why the state is tested again afterwards.
    if (request) request->WindowClosed.Emit(request);
    // A callback that showed this window again has taken it over: the rest is not ours.
    if (processState != WindowProcessState::StartHide) co_return;
    GetGameObject()->SetActive(false);
    // show() did not put a context menu on the stack or announce it with windowOpened, so closing
    // one must not take an entry off or emit windowClosed.
    const bool stacked = !(request && request->CheckFlag(WindowShowFlags::ContextMenu)) && SceneManager::Instance;
    if (stacked) SceneManager::Instance->SetLastOpenedWindow(nullptr);
    // Set before closeFinish and the event, so both find IsShown() false.
    processState = WindowProcessState::Hiden;
    closeFinish();
    if (stacked) ClientEvents::windowClosed.Emit(request ? request->wndType : WindowType::None);
}

// ---- Keys ----

void WindowBase::Update() {
    if (!GetGameObject()->ActiveInHierarchy()) return;
    // The order of the tests matters: CanProcessKeyClick is false without a SceneManager, so the
    // call after it has an instance, and the key release is taken only by a window that passed the
    // earlier checks.
    if (engine::Input::GetKeyUp(engine::KeyCode::Escape) && CanProcessKeyClick() &&
        SceneManager::Instance->TakeEscapeRelease())
        OnClose(nullptr);
}

// ---- Animation ----

void WindowAnimation::addDefaultClips() {
    GameObject* go = GetGameObject();
    // The alpha track is added just for objects with a widget or panel; others only scale.
    const bool fades = go->GetComponent<engine::ui::Widget>() || go->GetComponent<engine::ui::Panel>();
    using Track = engine::scene3d::AnimationTrack;
    auto clipOf = [fades](const char* name, float length, float fromScale, float toScale, float fromAlpha,
                          float toAlpha) {
        engine::scene3d::AnimationClip c;
        c.name = name;
        c.length = length;
        Track scale;
        scale.property = Track::Property::Scale;
        scale.keys = {{0.f, glm::vec3(fromScale)}, {length, glm::vec3(toScale)}};
        c.tracks.push_back(scale);
        if (fades) {
            Track alpha;
            alpha.property = Track::Property::Alpha;
            alpha.keys = {{0.f, glm::vec3(fromAlpha)}, {length, glm::vec3(toAlpha)}};
            c.tracks.push_back(alpha);
        }
        return c;
    };
    // Authored clips take precedence: the show clip is built when no default clip is set, and the
    // dismiss clip when none has that name. With startScale 0.5, showing scales from 0.5 to 1 and
    // dismissing from 1 to 0.5.
    if (DefaultClip().empty()) {
        AddClip(clipOf(kShowClip, showDuration, startScale, 1.f, 0.f, 1.f));
        clip = kShowClip;
    }
    if (!GetClip(kDismissClip)) AddClip(clipOf(kDismissClip, hideDuration, 1.f, startScale, 1.f, 0.f));
}

void WindowAnimation::Awake() {
    // The window's container is authored at full size; the clips scale from there.
    engine::scene3d::Animation::Awake();
    // The durations and startScale are built into the clips here; changing them later does not
    // alter clips already added.
    addDefaultClips();
}

void WindowAnimation::PlayDefault() { PlayFromStart(DefaultClip()); }

void WindowAnimation::Play(std::string_view name) {
    // An unknown name leaves whatever is playing as it is.
    if (!GetClip(name)) {
        Log::warning("WindowAnimation.Play - unknown clip '{0}' on '{1}'", name, GetGameObject()->Name());
        return;
    }
    PlayFromStart(name);
}

void WindowAnimation::Stop() {
    engine::scene3d::Animation::Stop();
    GameObject* go = GetGameObject();
    // Stopping can leave a clip halfway, so the object is put back to its full-size, opaque state.
    go->GetTransform().SetLocalScale(glm::vec3(1.f));
    if (auto* widget = go->GetComponent<engine::ui::Widget>()) {
        widget->SetAlpha(1.f);
    } else if (auto* panel = go->GetComponent<engine::ui::Panel>()) {
        panel->SetAlpha(1.f);
    }
}

void WindowAnimation::Deserialize(engine::content::Fields& fields) {
    engine::scene3d::Animation::Deserialize(fields);
    fields.Get("showDuration", showDuration);
    fields.Get("hideDuration", hideDuration);
    fields.Get("startScale", startScale);
}
