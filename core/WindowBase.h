#pragma once
// WindowBase: every modal screen of the client derives from it. A window is shown by handing it
// a request (WindowInfoParams or a subclass) and closes itself; both run as routines with an
// animation, the full-screen fade panel behind the window, and hooks the concrete window
// overrides to fill and clear its content. Open windows form a stack on SceneManager; the top
// one owns the Escape key. Requests that must wait for a free screen go through WindowsQueue.
//
// Show sequence: StartShow, pushed on the stack (unless ContextMenu), optional delay; controls
// unlocked, the container and the fade shown, initData; next frame the show clip plays and
// applyData runs; 0.1 s later applyDataPost and the corner buttons; 0.2 s later
// applyDataFinish and Shown.
// Close sequence: StartHide, the "dismiss_window" clip; corner buttons hidden, clearDataPrev;
// (0.2 s) fade handled, clearData; (0.1 s) clearDataFinish, container hidden; (0.1 s) the
// WindowClosed callbacks, the object hidden, the stack popped, Hiden, closeFinish. Without a
// hide clip, or when closed immediately, it runs without waiting.
//
// A window that is shown again while it closes keeps a single entry on the stack, moved to the
// top; the interrupted close neither pops nor calls back.
#include <string>
#include <vector>

#include "core/WindowTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene3d/Animation.h"

class WindowAnimation;

class WindowBase : public engine::Component {
public:
    std::string_view TypeName() const override { return "WindowBase"; }

    static constexpr int kFadeDepth = 10;

    void Show(const WindowInfoRef& request) { Show(request, false); }
    virtual void Show(const WindowInfoRef& request, bool pImmediately);
    virtual bool Lock() const;
    // The close button and Escape; go is the clicked object, null for Escape.
    virtual void OnClose(engine::GameObject* go);
    virtual void Close(bool pImmediately);

    bool IsShown() const;
    WindowType GetWindowType() const { return wndInfoParams ? wndInfoParams->wndType : WindowType::None; }
    const std::any* Data() const { return wndInfoParams ? &wndInfoParams->data : nullptr; }
    bool CanProcessKeyClick() const;
    WindowProcessState ProcessState() const { return processState; }
    const WindowInfoRef& WndInfoParams() const { return wndInfoParams; }
    engine::GameObject* AnimCont() const { return animCont.Get(); }

    static void CloseOtherWindows(const WindowInfoRef& request, bool pImmediately);
    static bool CheckFlag(WindowShowFlags source, WindowShowFlags flag) { return HasAllFlags(source, flag); }

protected:
    // The set-up every window runs when its component is created; subclasses set their
    // Instance first.
    void Awake() override;
    void Update() override;

    virtual void initData(const WindowInfoRef&) {}
    virtual void applyData(const WindowInfoRef&) {}
    virtual void applyDataPost(const WindowInfoRef&) {}
    virtual void applyDataFinish(const WindowInfoRef&) {}
    virtual engine::Routine show(WindowInfoRef request);
    virtual void clearData() {}
    virtual void clearDataPrev() {}
    virtual void clearDataFinish() {}
    virtual void closeFinish() {}
    virtual engine::Routine close(bool useWait);

    WindowAnimation* Animation() const;

    engine::Ptr<engine::GameObject> animCont;
    WindowProcessState processState = WindowProcessState::Hiden;
    WindowInfoRef wndInfoParams;
    std::vector<engine::Ptr<engine::GameObject>> buttonsList;

private:
    void startShowSequence(const WindowInfoRef& request);
};

// The window's animation: named clips on the object it sits on, played in real time so that a
// paused game still opens and closes windows. Unless content gives its own, it has the default
// clip "show" (grows from startScale and fades in) and "dismiss_window" (the reverse), made from
// showDuration, hideDuration and startScale; the fade applies when the object has a widget or a
// panel. Put it on the "AnimationContainer" or below it.
class WindowAnimation : public engine::scene3d::Animation {
public:
    ENGINE_TYPE_NAME(WindowAnimation)
    static constexpr const char* kShowClip = "show";
    static constexpr const char* kDismissClip = "dismiss_window";

    WindowAnimation() { ignoreTimeScale = true; }

    // The default clip from its start.
    void PlayDefault();
    // A named clip from its start; unknown names are a warning.
    void Play(std::string_view clip);
    // Stops every clip and puts the object back at full size and opacity.
    void Stop();

    float showDuration = 0.2f;
    float hideDuration = 0.2f;
    float startScale = 0.8f;

    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Awake() override;

private:
    void addDefaultClips();
};
