// Windows at scene level: the queue, the confirmation dialog, the open-window stack and the
// context menu, driven through the frame loop with the real templates.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/ClientEvents.h"
#include "core/ConfirmWindow.h"
#include "core/ContextMenuWindow.h"
#include "core/Helper.h"
#include "core/SceneManager.h"
#include "core/TextThemeController.h"
#include "core/WindowBase.h"
#include "core/WindowsQueue.h"
#include "engine/input/Input.h"
#include "engine/scene/Time.h"
#include "engine/testing/LogCapture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "tests/core/FrameworkScene.h"

namespace {

using engine::KeyCode;
using frametest::FrameworkScene;
using frametest::kDialog;

// A window built in code, with the one child every window has.
class TestWindow : public WindowBase {
public:
    // Records the calls in order, so a test can tell which hooks have run so far and which still
    // wait for a frame.
    std::vector<std::string> hooks;

protected:
    void initData(const WindowInfoRef&) override { hooks.push_back("init"); }
    void applyData(const WindowInfoRef&) override { hooks.push_back("apply"); }
};

// With animated set, the container gets a WindowAnimation and a close can take several frames.
// Without it there is no hide clip, and a close finishes inside the call; several tests rely on
// that difference.
TestWindow* MakeWindow(engine::World& world, const std::string& name, bool animated = false) {
    // Parented to the scene's own root, so a scene must have been started before this is called.
    auto* go = world.CreateGameObject(name, SceneManager::sceneSpecificRoot.Get());
    auto* container = world.CreateGameObject("AnimationContainer", go);
    if (animated) container->AddComponent<WindowAnimation>();
    // The window component comes last, when the container child it expects is already in place.
    return go->AddComponent<TestWindow>();
}

// The order of arguments differs from the constructor's: priority comes second here, and the
// scenes last. By default the request has no show flags and no scene limits, so a test names only
// what it is about.
WindowInfoRef Request(WindowType type, int priority, WindowShowFlags show = WindowShowFlags::None,
                      SceneTypeFlags scenes = SceneTypeFlags::None) {
    return std::make_shared<WindowInfoParams>(type, scenes, WindowInfoFlags::None, priority, std::any{}, show);
}

// A listener on a process-wide signal that lives only as long as the test's locals it writes to.
template <typename S>
struct Listening {
    // Held by reference, so the signal has to outlive the listener, as a process-wide one does.
    S& signal;
    engine::Connection connection;
    // The handler has a template parameter of its own, which lets the compiler deduce S from the
    // signal alone: Listening tick(ClientEvents::chatTick, ...) needs no type written out.
    template <typename F>
    Listening(S& s, F&& f) : signal(s), connection(s.Connect(std::forward<F>(f))) {}
    // The handlers capture test locals by reference. Declare those locals before the listener, so
    // that it is destroyed and disconnected first; a handler left connected would write to dead
    // variables in a later test.
    ~Listening() { signal.Disconnect(connection); }
};

// An enabled item without a suffix. The fields are the key, the enabled flag and the optional
// suffix.
ContextMenuItemRecord Item(std::string key) { return {std::move(key), true, std::nullopt}; }

class Windows : public FrameworkScene {
protected:
    void SetUp() override {
        // The base set-up runs first, then the login scene is started; it supplies the root, the
        // fade panel and the dialog that the tests use.
        FrameworkScene::SetUp();
        Start("login");
    }
};

// Each row queues A, B and C in that order before a frame runs, then answers the dialogs one by
// one and compares the order shown with the order of the callbacks.
TEST_F(Windows, QueuedRequestsShowOneAtATimeByPriorityThenArrival) {
    struct Case {
        std::vector<int> priorities;
        std::vector<std::string> order;
    };
    // In the first row B and C tie at 1000 and keep their order of arrival, with A at 0 last: B,
    // C, A. In the third all are equal, so arrival alone decides.
    const std::vector<Case> cases = {
        {{0, 1000, 1000}, {"B", "C", "A"}},
        {{5, 50, 500}, {"C", "B", "A"}},
        {{7, 7, 7}, {"A", "B", "C"}},
        {{3, 9, 1}, {"B", "A", "C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.priorities));
        std::vector<std::string> closed;
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            // The name is copied into the callback, because the callback runs later, when the
            // dialog closes; closed is captured by reference and outlives the loop that answers
            // the dialogs.
            ConfirmWindow::ShowConfirmWindow(ConfirmBtnType::Ok, names[i], "text", c.priorities[i],
                                             [&closed, n = std::string(names[i])](const WindowInfoRef&) {
                                                 closed.push_back(n);
                                             });
        }
        // No frame has run since the calls, so nothing has been taken off the queue yet.
        EXPECT_EQ(WindowsQueue::Requests().size(), 3u);
        std::vector<std::string> shown;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(RunUntilShown(Dialog()));
            EXPECT_EQ(SceneManager::Instance->OpenWindowsCount(), 1);
            // A request leaves the queue when its window shows: 2 are left while the first is on
            // screen, then 1, then 0.
            EXPECT_EQ(WindowsQueue::Requests().size(), static_cast<size_t>(2 - i));
            shown.push_back(DialogTitle());
            tw->PressKey(KeyCode::Return);
            ASSERT_TRUE(RunUntilHidden(Dialog()));
            // Never more than one window on screen while the queue drains.
            EXPECT_LE(SceneManager::Instance->OpenWindowsCount(), 1);
        }
        EXPECT_EQ(shown, c.order);
        EXPECT_EQ(closed, c.order);
    }
}

TEST_F(Windows, ConfirmationDialogAnswersKeysAndButtons) {
    enum class Act { Enter, KeypadEnter, Escape, ClickOk, ClickCancel };
    struct Case {
        const char* name;
        ConfirmBtnType type;
        bool disableOk;
        Act act;
        bool closes;
        // Rows that do not close expect CancelBtn, because that is what the request holds before
        // an answer is taken.
        ConfirmWindowControl result;
    };
    const std::vector<Case> cases = {
        {"Ok + Enter", ConfirmBtnType::Ok, false, Act::Enter, true, ConfirmWindowControl::OkBtn},
        {"Ok + keypad Enter", ConfirmBtnType::Ok, false, Act::KeypadEnter, true, ConfirmWindowControl::OkBtn},
        {"Ok + Escape", ConfirmBtnType::Ok, false, Act::Escape, true, ConfirmWindowControl::CancelBtn},
        {"YesNo + Enter", ConfirmBtnType::YesNo, false, Act::Enter, true, ConfirmWindowControl::OkBtn},
        {"YesNo, Ok disabled + Enter", ConfirmBtnType::YesNo, true, Act::Enter, false, ConfirmWindowControl::CancelBtn},
        {"YesNo + click Ok", ConfirmBtnType::YesNo, false, Act::ClickOk, true, ConfirmWindowControl::OkBtn},
        {"YesNo + click Cancel", ConfirmBtnType::YesNo, false, Act::ClickCancel, true, ConfirmWindowControl::CancelBtn},
        {"Cancel + Enter", ConfirmBtnType::Cancel, false, Act::Enter, false, ConfirmWindowControl::CancelBtn},
        {"Cancel + Escape", ConfirmBtnType::Cancel, false, Act::Escape, true, ConfirmWindowControl::CancelBtn},
    };
    const std::string buttons = std::string(kDialog) + "/AnimationContainer/Buttons/";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted afresh for each row; the callback must run once for a dialog that closes and not
        // at all for one that stays.
        int calls = 0;
        auto info = ConfirmWindow::ShowConfirmWindowKey(c.type, "GameTitle", "Some_Question",
                                                        [&calls](const WindowInfoRef&) { ++calls; });
        ASSERT_TRUE(RunUntilShown(Dialog()));
        // The dialog holds the very request that the call returned, so the result can be read from
        // info after it closes.
        EXPECT_EQ(Dialog()->WndInfo(), info);
        if (c.disableOk) {
            // Done once the dialog is shown, on the live window and not on the request. The button
            // stays visible, as the first flag says, and is disabled by the second.
            Dialog()->SetButtonInfo(ConfirmWindowControl::OkBtn, true, false);
            // Greyed with its label, not only refusing clicks.
            auto* label = tw->FindAny(buttons + "OkBtn")->GetComponentInChildren<engine::ui::Label>(true);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->Color(), TextThemeController::GetColorTheme(TextColorTheme::DisableButton));
        }
        switch (c.act) {
            case Act::Enter: tw->PressKey(KeyCode::Return); break;
            case Act::KeypadEnter: tw->PressKey(KeyCode::KeypadEnter); break;
            case Act::Escape: tw->PressKey(KeyCode::Escape); break;
            case Act::ClickOk: ASSERT_TRUE(tw->Click(buttons + "OkBtn")); break;
            case Act::ClickCancel: ASSERT_TRUE(tw->Click(buttons + "CancelBtn")); break;
        }
        // A fixed wait instead of RunUntilHidden, because some rows have to prove that the dialog
        // is still there after plenty of frames.
        tw->RunFrames(60);
        EXPECT_EQ(calls, c.closes ? 1 : 0);
        EXPECT_EQ(Dialog()->ProcessState(), c.closes ? WindowProcessState::Hiden : WindowProcessState::Shown);
        EXPECT_EQ(info->resultCode, c.result);
        if (!c.closes) {
            // Closes the dialogs that ignored the input, so the next row starts with none open. A
            // close from code also runs the callback, inside the call, hence the count of 1.
            Dialog()->Close(true);
            EXPECT_EQ(calls, 1);
        }
        EXPECT_FALSE(SceneManager::Instance->IsOpenWindow());
    }
}

TEST_F(Windows, DialogShowsTheButtonsOfItsTypeAndWarnsOnAnUnknownOne) {
    // Opened outside the loop, so the warning from the last row is still held when it is looked
    // for at the end.
    engine::testing::LogCapture log;
    const std::string buttons = std::string(kDialog) + "/AnimationContainer/Buttons/";
    struct Case {
        ConfirmBtnType type;
        bool ok, cancel;
    };
    // The last row casts 7, which has no button layout. The dialog still opens, with both buttons
    // hidden, and the warning names the number.
    for (const Case& c : std::vector<Case>{{ConfirmBtnType::Ok, true, false},
                                           {ConfirmBtnType::YesNo, true, true},
                                           {ConfirmBtnType::Cancel, false, true},
                                           {static_cast<ConfirmBtnType>(7), false, false}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        ConfirmWindow::ShowConfirmWindow(c.type, "T", "X", nullptr, WindowShowFlags::DontUseQueue);
        // The buttons are set in applyData, which runs a frame after the show and not inside it,
        // so they cannot be checked straight after the call.
        tw->RunFrames(2);
        EXPECT_EQ(tw->FindAny(buttons + "OkBtn")->ActiveSelf(), c.ok);
        EXPECT_EQ(tw->FindAny(buttons + "CancelBtn")->ActiveSelf(), c.cancel);
        Dialog()->Close(true);
    }
    EXPECT_TRUE(log.Contains("ConfirmWindow.applyData - unknown behaviour for confirmBtnType=7"));
}

TEST_F(Windows, EscapeGoesToTheTopWindowOnlyAndNotWhileLocked) {
    auto* lower = MakeWindow(tw->GetWorld(), "Lower");
    auto* upper = MakeWindow(tw->GetWorld(), "Upper");
    lower->Show(Request(WindowType::Settings, 0, WindowShowFlags::DontUseQueue));
    // DontCloseOther leaves Lower open underneath, giving the stack of two that this test needs.
    upper->Show(Request(WindowType::Shop, 0, WindowShowFlags::DontUseQueue | WindowShowFlags::DontCloseOther));
    ASSERT_TRUE(RunUntilShown(upper));
    ASSERT_TRUE(RunUntilShown(lower));
    // The stack is listed from the bottom up; the last entry is the one that gets the key.
    EXPECT_EQ(SceneManager::Instance->OpenWindows(), (std::vector<WindowBase*>{lower, upper}));

    // Locked only after both windows are up, since a direct Show clears the lock.
    SceneManager::SetLockControls(true);
    tw->PressKey(KeyCode::Escape);
    tw->RunFrames(30);
    // Thirty frames passed with the lock on and both windows are still there: the key was ignored,
    // not put off. A new press is needed after unlocking.
    EXPECT_EQ(SceneManager::Instance->OpenWindowsCount(), 2);
    SceneManager::SetLockControls(false);

    tw->PressKey(KeyCode::Escape);
    ASSERT_TRUE(RunUntilHidden(upper));
    EXPECT_EQ(lower->ProcessState(), WindowProcessState::Shown);
    EXPECT_EQ(SceneManager::Instance->LastOpenedWindow(), lower);
    // The fade stays for the window below a DontCloseOther window.
    EXPECT_TRUE(SceneManager::FadePanel->ActiveSelf());

    // With Upper gone, Lower is on top and takes the next press; the fade goes only with the last
    // window.
    tw->PressKey(KeyCode::Escape);
    ASSERT_TRUE(RunUntilHidden(lower));
    EXPECT_FALSE(SceneManager::FadePanel->ActiveSelf());
}

// The windows are made in both orders so that each of them is once the first to exist. In both
// rounds Lower is shown first and Upper second, so the stack is the same and only the order of
// creation differs.
TEST_F(Windows, OneEscapeClosesOneWindowWhicheverOfTheTwoUpdatesFirst) {
    // Windows without a hide clip leave the stack inside the frame of the key: the one
    // uncovered must not take the same release, whether it updates before or after.
    window = engine::testing::TestWorld::Window{640, 360};
    // SetUp has already started a scene, so that world is dropped and the login scene started
    // again for the window size set above to be used.
    tw.reset();
    Start("login");
    for (bool upperMadeFirst : {false, true}) {
        SCOPED_TRACE(upperMadeFirst);
        // Lower is made between the two places where Upper can be made: in the first round Upper
        // comes after it, in the second before it.
        TestWindow* upper = upperMadeFirst ? MakeWindow(tw->GetWorld(), "Upper") : nullptr;
        TestWindow* lower = MakeWindow(tw->GetWorld(), "Lower");
        if (!upper) upper = MakeWindow(tw->GetWorld(), "Upper");
        lower->Show(Request(WindowType::Settings, 0, WindowShowFlags::DontUseQueue));
        upper->Show(Request(WindowType::Shop, 0, WindowShowFlags::DontUseQueue | WindowShowFlags::DontCloseOther));
        ASSERT_TRUE(RunUntilShown(upper));
        ASSERT_TRUE(RunUntilShown(lower));
        player->PressKey(KeyCode::Escape);
        tw->RunFrames(30);
        // One press, one window: Upper is hidden and Lower still shown after 30 frames.
        EXPECT_EQ(upper->ProcessState(), WindowProcessState::Hiden);
        EXPECT_EQ(lower->ProcessState(), WindowProcessState::Shown);
        // Lower is the one still open. Closing it gives the next round an empty stack.
        lower->Close(true);
        tw->RunFrames(2);
    }
}

// The release of Escape is taken once per frame by the window stack. The memory of that frame
// belongs to the scene framework that took it: a new one (here a new world, whose clock starts
// again at frame 0) closes its window on a release at the same frame number.
TEST_F(Windows, EscapeClosesTheTopWindowOfANewSceneFrameworkAtAFrameNumberAnOldOneUsed) {
    window = engine::testing::TestWorld::Window{640, 360};
    // Both worlds release the key at this frame number. It has to leave room for the start of the
    // scene and the showing of the window, which the check below confirms.
    const uint64_t releaseFrame = 40;
    for (int world = 0; world < 2; ++world) {
        SCOPED_TRACE(world);
        // The driver goes before the world it works on. Both are then made new, and the frame
        // clock with them.
        player.reset();
        tw.reset();
        Start("login");
        auto* w = MakeWindow(tw->GetWorld(), "Plain");
        w->Show(Request(WindowType::Settings, 0, WindowShowFlags::DontUseQueue));
        ASSERT_TRUE(RunUntilShown(w));
        // The key goes down one frame and comes up the next.
        ASSERT_LT(engine::Time::FrameCount(), releaseFrame - 2);
        while (engine::Time::FrameCount() < releaseFrame - 2) tw->RunFrames(1);
        // The wait above ends at frame 38; the press then runs frame 39 with the key down and
        // frame 40 with its release, and the next line verifies it.
        player->PressKey(KeyCode::Escape);
        ASSERT_EQ(engine::Time::FrameCount(), releaseFrame);
        EXPECT_TRUE(RunUntilHidden(w));
    }
}

// Checks that opening and closing are each announced once with the window's type, and that Escape
// has no effect as long as the tutorial query answers true.
TEST_F(Windows, StackedWindowsAreToldOpenAndClosedAndTakeNoKeysWhileTheTutorialRuns) {
    // Declared before the listeners that write to it, so it is still alive when they disconnect.
    std::vector<std::pair<char, WindowType>> told;
    Listening opened(ClientEvents::windowOpened, [&](WindowType t) { told.emplace_back('O', t); });
    Listening closed(ClientEvents::windowClosed, [&](WindowType t) { told.emplace_back('C', t); });
    auto* w = MakeWindow(tw->GetWorld(), "Plain");
    w->Show(Request(WindowType::Settings, 0, WindowShowFlags::DontUseQueue));
    ASSERT_TRUE(RunUntilShown(w));
    EXPECT_EQ(told, (std::vector<std::pair<char, WindowType>>{{'O', WindowType::Settings}}));

    // This query is shared by the whole process. Only an EXPECT stands between setting and
    // emptying it, so it is reset even when that check fails; an ASSERT there would return early
    // and leave the tutorial running for later tests.
    ClientQueries::tutorialRunning = [] { return true; };
    tw->PressKey(KeyCode::Escape);
    tw->RunFrames(30);
    EXPECT_EQ(w->ProcessState(), WindowProcessState::Shown);
    ClientQueries::tutorialRunning = {};
    // The Escape pressed during the tutorial was dropped, so a second press does the closing, and
    // just one 'C' is recorded.
    tw->PressKey(KeyCode::Escape);
    ASSERT_TRUE(RunUntilHidden(w));
    EXPECT_EQ(told, (std::vector<std::pair<char, WindowType>>{{'O', WindowType::Settings}, {'C', WindowType::Settings}}));
}

TEST_F(Windows, TheChatTickRunsEveryFrameBeforeTheWindowQueue) {
    std::vector<size_t> waiting;  // requests in the queue at each tick
    Listening tick(ClientEvents::chatTick, [&] { waiting.push_back(WindowsQueue::Requests().size()); });
    ConfirmWindow::ShowConfirmWindow(ConfirmBtnType::Ok, "T", "queued", nullptr);
    tw->RunFrames(2);
    // In the first frame the tick still finds the request waiting, and the queue takes it
    // afterwards in the same frame, so the second tick finds none. If the queue ran first, the
    // list would be 0, 0.
    EXPECT_EQ(waiting, (std::vector<size_t>{1, 0}));
}

// The window is shown again in the middle of its hide animation. The new request takes over: the
// stack keeps one entry, and the interrupted close does not report to the old request's listener.
TEST_F(Windows, ShowingAClosingWindowLeavesOneEntryAndNoCallback) {
    // Animated on purpose: without a clip the window would be gone inside Close, and there would
    // be no hiding state to interrupt.
    auto* w = MakeWindow(tw->GetWorld(), "W", true);
    int firstClosed = 0;
    auto first = Request(WindowType::Settings, 0, WindowShowFlags::DontUseQueue);
    first->WindowClosed.Connect([&](const WindowInfoRef&) { ++firstClosed; });
    w->Show(first);
    ASSERT_TRUE(RunUntilShown(w));
    w->Close(false);
    // Two frames are enough to be inside the hide clip and too few to finish it, which the state
    // check confirms.
    tw->RunFrames(2);
    ASSERT_EQ(w->ProcessState(), WindowProcessState::StartHide);

    // Captured from here on, so only a message caused by the second show can fail the check.
    engine::testing::LogCapture log;
    auto second = Request(WindowType::Settings, 0, WindowShowFlags::DontUseQueue);
    w->Show(second);
    EXPECT_EQ(SceneManager::Instance->OpenWindowsCount(), 1);
    EXPECT_FALSE(log.Contains("already set to openedWindows"));
    ASSERT_TRUE(RunUntilShown(w));
    // Still zero once the window is fully shown: the first close was abandoned, not merely
    // delayed.
    EXPECT_EQ(firstClosed, 0);
    EXPECT_EQ(w->WndInfoParams(), second);

    w->Close(true);
    EXPECT_FALSE(SceneManager::Instance->IsOpenWindow());
    // The later close belongs to the second request, so the first listener is not told even now.
    EXPECT_EQ(firstClosed, 0);
}

TEST_F(Windows, ImmediateShowAndCloseRunTheirFirstStepsInsideTheCall) {
    auto* w = MakeWindow(tw->GetWorld(), "W");
    // Locked beforehand so that the test can see Show remove the lock.
    SceneManager::SetLockControls(true);
    int closed = 0;
    auto request = Request(WindowType::Settings, 0, WindowShowFlags::DontUseQueue);
    request->WindowClosed.Connect([&](const WindowInfoRef&) { ++closed; });
    w->Show(request);
    // Unlocked, fade on and initData run within the call; applyData waits a frame.
    EXPECT_FALSE(SceneManager::LockControls());
    // The fade is on before a frame has passed, so the screen behind the window is dimmed from the
    // start.
    EXPECT_TRUE(SceneManager::FadePanel->ActiveSelf());
    EXPECT_EQ(w->hooks, (std::vector<std::string>{"init"}));
    tw->RunFrames(1);
    EXPECT_EQ(w->hooks, (std::vector<std::string>{"init", "apply"}));

    // A close without a hide clip finishes within the call.
    w->Close(true);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(SceneManager::Instance->IsOpenWindow());
    EXPECT_EQ(w->ProcessState(), WindowProcessState::Hiden);
    // A finished close also switches the window's object off.
    EXPECT_FALSE(w->GetGameObject()->ActiveSelf());
}

// The request goes through the queue, yet it does not wait for the user to close the open window.
// The controls stay locked from the call until the urgent dialog is shown.
TEST_F(Windows, HighPriorityRequestClosesTheOpenWindowAndShowsOnceTheStackIsEmpty) {
    auto* open = MakeWindow(tw->GetWorld(), "Open");
    open->Show(Request(WindowType::Settings, 0, WindowShowFlags::DontUseQueue));
    ASSERT_TRUE(RunUntilShown(open));
    // No show flags are passed, so the priority of 1000 alone brings this about.
    ConfirmWindow::ShowConfirmWindow(ConfirmBtnType::Ok, "Urgent", "now", 1000, nullptr);
    EXPECT_TRUE(SceneManager::LockControls());
    EXPECT_EQ(open->ProcessState(), WindowProcessState::Hiden);  // no hide clip on it: closed at once
    ASSERT_TRUE(RunUntilShown(Dialog()));
    EXPECT_EQ(DialogTitle(), "Urgent");
    // The lock set by the request is gone once its window is up; otherwise the dialog could not be
    // answered.
    EXPECT_FALSE(SceneManager::LockControls());
    EXPECT_EQ(SceneManager::Instance->OpenWindows(), (std::vector<WindowBase*>{Dialog()}));
}

// Three rules in turn: how ShowAloneOnly gives way to other requests, how a request whose window
// is missing holds up those behind it, and how a type without a window class is removed.
TEST_F(Windows, QueueRulesForAloneOnlyRequestsMissingWindowsAndUnknownTypes) {
    engine::testing::LogCapture log;
    // ShowAloneOnly behind a usable request is dropped at once; one already queued is dropped by
    // any later request.
    auto* blocker = MakeWindow(tw->GetWorld(), "Blocker");
    // An open window keeps the ordinary requests below waiting, so the queue can be inspected.
    blocker->Show(Request(WindowType::Settings, 0, WindowShowFlags::DontUseQueue));
    ConfirmWindow::ShowConfirmWindow(ConfirmBtnType::Ok, "first", "", nullptr);
    ConfirmWindow::ShowConfirmWindow(ConfirmBtnType::Ok, "alone", "", nullptr, WindowShowFlags::ShowAloneOnly);
    // Only "first" is left: the alone-only request came second and was dropped on arrival.
    EXPECT_EQ(WindowsQueue::Requests().size(), 1u);
    WindowsQueue::RemoveAllWindows();
    ConfirmWindow::ShowConfirmWindow(ConfirmBtnType::Ok, "alone", "", nullptr, WindowShowFlags::ShowAloneOnly);
    ConfirmWindow::ShowConfirmWindow(ConfirmBtnType::Ok, "later", "", nullptr);
    ASSERT_EQ(WindowsQueue::Requests().size(), 1u);
    // The same pair in the opposite order: "alone" was accepted into an empty queue and gave way
    // when "later" came. The cast fits because the dialog's show calls queue ConfirmWindowInfo
    // objects.
    EXPECT_EQ(std::static_pointer_cast<ConfirmWindowInfo>(WindowsQueue::Requests()[0])->title, "later");

    EXPECT_TRUE(WindowsQueue::IsWindowInQueue(WindowType::Confirm));
    std::any params = std::vector<int>{1};
    // When parameters are passed they must match too, so the right type with other parameters does
    // not count as queued.
    EXPECT_FALSE(WindowsQueue::IsWindowInQueue(WindowType::Confirm, &params));
    WindowsQueue::RemoveAllWindows();
    // The blocker must go before the next part, or it would be the reason for the requests to wait
    // instead of the missing window.
    blocker->Close(true);

    // A window class whose singleton does not exist holds the queue; a type without a window
    // class is dropped with a warning.
    WindowsQueue::AddWindow(Request(WindowType::Shop, 5));
    // The dialog exists and could be shown, but its priority of 1 puts it behind the Shop request
    // at 5.
    WindowsQueue::AddWindow(Request(WindowType::Confirm, 1));
    tw->RunFrames(5);
    // After five frames neither has moved: the head of the queue is not skipped in favour of a
    // request that could be shown.
    EXPECT_EQ(WindowsQueue::Requests().size(), 2u);
    EXPECT_FALSE(SceneManager::Instance->IsOpenWindow());
    WindowsQueue::RemoveWindow(WindowType::Shop);
    // Priority 9 puts this in front of the dialog's 1, so the single frame below deals with it
    // first.
    WindowsQueue::AddWindow(Request(WindowType::TankInfo, 9));
    tw->RunFrames(1);
    EXPECT_TRUE(log.Contains("WindowsQueue.Update() - unknown behaviour for WindowType = TankInfo"));
    EXPECT_FALSE(WindowsQueue::IsWindowInQueue(WindowType::TankInfo));
}

TEST_F(Windows, RequestsWaitForTheirScenesAndSceneRequestsAreDropped) {
    auto keep = Request(WindowType::Confirm, 0, WindowShowFlags::None, SceneTypeFlags::Lobby);
    // Made directly and not through Request, to keep the flags that ConfirmWindowInfo sets itself;
    // only the scenes are added.
    auto drop = std::make_shared<ConfirmWindowInfo>(0);  // RemoveAfterChangeScene
    drop->sceneFlags = SceneTypeFlags::Lobby;
    auto game = Request(WindowType::Confirm, 0, WindowShowFlags::None, SceneTypeFlags::GameScene);
    // The order of adding matters: all three have priority 0, so arrival decides which is looked
    // at first.
    for (const WindowInfoRef& r : std::vector<WindowInfoRef>{keep, drop, game}) WindowsQueue::AddWindow(r);
    tw->RunFrames(5);
    EXPECT_EQ(WindowsQueue::Requests().size(), 3u);  // none is usable in the login scene
    ASSERT_TRUE(LoadLevel("lobby"));
    // The lobby's first frame drops the scene-bound request and shows the first usable one.
    EXPECT_EQ(Dialog()->WndInfoParams(), keep);
    // The scene-bound request is gone, and the last one waits only because the dialog is in use.
    EXPECT_EQ(WindowsQueue::Requests(), (std::vector<WindowInfoRef>{game}));
    Dialog()->Close(true);
    // The GameScene request shows without another change of scene, so that flag admits the lobby
    // as well.
    ASSERT_TRUE(RunUntilShown(Dialog()));
    EXPECT_EQ(Dialog()->WndInfoParams(), game);
}

TEST_F(Windows, ContextMenuLaysOutItsItemsAndReportsTheChoice) {
    struct Case {
        std::string title, text;
        std::vector<ContextMenuItemRecord> items;
        // The expected height of the menu's background.
        int frame;
    };
    // The height starts at 75, or 135 with a title. Text adds 35 per line and 10 once, and each
    // item adds 100. The third row has no title, two lines and two items: 75 + 70 + 10 + 200 =
    // 355. The fourth has a title, one line and three items: 135 + 35 + 10 + 300 = 480.
    const std::vector<Case> cases = {
        {"", "", {}, 75},
        {"Title", "", {Item("A")}, 135 + 100},
        {"", "one\ntwo", {Item("A"), Item("B")}, 75 + 2 * 35 + 10 + 200},
        {"T", "line", {Item("A"), Item("B"), Item("C")}, 135 + 35 + 10 + 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title + "|" + c.text);
        auto info = ContextMenuWindow::Show(c.title, c.text, nullptr);
        // The items are filled in after Show and before the next frame. This works because the
        // layout is built only in the frames that follow; items set later would come too late for
        // it.
        info->menuItemKeys = c.items;
        tw->RunFrames(2);
        auto* frame = Helper::FindChild(ContextMenuWindow::Instance->GetGameObject(), "frameBG");
        EXPECT_EQ(frame->GetComponent<engine::ui::Sprite>()->Height(), c.frame);
        // The context menu is shown without joining the stack of open windows.
        EXPECT_FALSE(SceneManager::Instance->IsOpenWindow());
        ContextMenuWindow::Instance->Close(true);
    }

    // Captions with and without a suffix; a disabled item closes the menu without a choice.
    std::vector<std::string> results;
    auto info = ContextMenuWindow::Show("Menu", "", [&](const WindowInfoRef& r) {
        results.push_back(std::static_pointer_cast<ContextMenuWindowInfo>(r)->result);
    });
    // Covers the three forms of a suffix: "3" is added in brackets, while an empty string is not
    // shown. The item without a suffix is also the disabled one.
    info->menuItemKeys = {{"Add", true, "3"}, {"Plain", true, ""}, {"Off", false, std::nullopt}};
    ASSERT_TRUE(RunUntilShown(ContextMenuWindow::Instance.Get()));
    // Each item's object is named after its key, so the key is enough to find it and the caption
    // inside it.
    auto caption = [&](const char* item) {
        auto* go = Helper::FindChild(Helper::FindChild(ContextMenuWindow::Instance->GetGameObject(), item), "TextLbl");
        return go->GetComponent<engine::ui::Label>()->Text();
    };
    EXPECT_EQ(caption("Add"), "Add (3)");
    EXPECT_EQ(caption("Plain"), "Plain");
    // The disabled item is greyed with its caption.
    auto captionColor = [&](const char* item) {
        auto* go = Helper::FindChild(Helper::FindChild(ContextMenuWindow::Instance->GetGameObject(), item), "TextLbl");
        return go->GetComponent<engine::ui::Label>()->Color();
    };
    // The same colour that the dialog gives the label of a disabled button.
    const glm::vec4 greyed = TextThemeController::GetColorTheme(TextColorTheme::DisableButton);
    EXPECT_EQ(captionColor("Off"), greyed);
    EXPECT_NE(captionColor("Plain"), greyed);
    const std::string items = "UIRoot2D/Wexel_Camera/SceneSpecific/ContextMenuWindow/AnimationContainer/Items/";
    // The click itself lands, so this is true for the disabled item as well; the menu then hides
    // and reports an empty result.
    ASSERT_TRUE(tw->Click(items + "Off"));
    ASSERT_TRUE(RunUntilHidden(ContextMenuWindow::Instance.Get()));

    // Shown again with the same list of results, so the final check covers both menus in order: an
    // empty string for the disabled item, then "Plain".
    info = ContextMenuWindow::Show("Menu", "", [&](const WindowInfoRef& r) {
        results.push_back(std::static_pointer_cast<ContextMenuWindowInfo>(r)->result);
    });
    info->menuItemKeys = {{"Add", true, "3"}, {"Plain", true, ""}};
    ASSERT_TRUE(RunUntilShown(ContextMenuWindow::Instance.Get()));
    ASSERT_TRUE(tw->Click(items + "Plain"));
    ASSERT_TRUE(RunUntilHidden(ContextMenuWindow::Instance.Get()));
    EXPECT_EQ(results, (std::vector<std::string>{"", "Plain"}));
}

}  // namespace

namespace {

// Reads the component from the current fade panel at each call, so no pointer is kept across
// scenes.
engine::ui::Panel* FadePanelOf() { return SceneManager::FadePanel->GetComponent<engine::ui::Panel>(); }

// There is one fade panel for all windows, so it has to move: below the top window while two are
// open, then back to its old depth when the upper one closes.
TEST_F(Windows, DialogOverAnOpenWindowPutsTheFadeJustBelowItselfAndGivesItBack) {
    auto* below = MakeWindow(tw->GetWorld(), "Below");
    below->Show(Request(WindowType::Settings, 0, WindowShowFlags::DontUseQueue));
    ASSERT_TRUE(RunUntilShown(below));
    // The depth of the fade under a single window, and the value it must return to at the end.
    EXPECT_EQ(FadePanelOf()->Depth(), 10);
    // The final argument, 30, is the depth of the dialog. The fade is expected one below it, at
    // 29, which puts it above the first window and dims that one too.
    ConfirmWindow::ShowConfirmWindow(ConfirmBtnType::Ok, "Over", "it", nullptr,
                                     WindowShowFlags::DontCloseOther | WindowShowFlags::DontUseQueue, 30);
    ASSERT_TRUE(RunUntilShown(Dialog()));
    EXPECT_EQ(FadePanelOf()->Depth(), 29);
    EXPECT_EQ(below->ProcessState(), WindowProcessState::Shown);
    tw->PressKey(engine::KeyCode::Return);
    ASSERT_TRUE(RunUntilHidden(Dialog()));
    // The fade stays on after the dialog has closed, because a window is still open beneath it.
    EXPECT_TRUE(SceneManager::FadePanel->ActiveSelf());
    EXPECT_EQ(FadePanelOf()->Depth(), 10);
    EXPECT_EQ(SceneManager::Instance->OpenWindows(), (std::vector<WindowBase*>{below}));
}

TEST_F(Windows, AWindowWithoutAHideClipClosesAtOnceEvenWhenAnimated) {
    auto* w = MakeWindow(tw->GetWorld(), "W", true);
    auto request = Request(WindowType::Settings, 0, WindowShowFlags::DontUseQueue);
    // The window has an animation, but the request turns the hide clip off. That alone makes the
    // close below finish at once.
    request->useHideAnimation = false;
    w->Show(request);
    ASSERT_TRUE(RunUntilShown(w));
    // False does not ask for an immediate close, so the result comes from the missing clip and not
    // from the argument.
    w->Close(false);
    EXPECT_EQ(w->ProcessState(), WindowProcessState::Hiden);
    EXPECT_FALSE(SceneManager::Instance->IsOpenWindow());
}

// Extra content is tied to the request until it shows, then to the dialog. It outlives the close
// and is destroyed only when another request is applied.
TEST_F(Windows, DialogExtraContentStaysUntilTheNextRequestShows) {
    auto info = std::make_shared<ConfirmWindowInfo>(0);
    // Sends the request straight to the window, since this test calls Show on the dialog itself
    // and leaves the queue out.
    info->showFlags = WindowShowFlags::DontUseQueue;
    info->SetButtonInfo(ConfirmWindowControl::OkBtn, true, true);
    auto* extra = tw->GetWorld().CreateGameObject("Extra");
    info->AddToDynamicContent(extra);
    // An engine::Ptr turns false when its object is destroyed, so it can still be asked at the end
    // of the test, where a raw pointer could not.
    engine::Ptr<engine::GameObject> content = info->dynamicContent;
    ASSERT_TRUE(content);
    // Kept switched off until the dialog takes it over, so it is not visible on its own before
    // that.
    EXPECT_FALSE(content->ActiveSelf());
    Dialog()->Show(info);
    tw->RunFrames(2);
    EXPECT_TRUE(content->ActiveInHierarchy());
    // Placed under the animation container, so the content moves with the dialog's animation.
    EXPECT_EQ(content->GetTransform().Parent(), &Dialog()->AnimCont()->GetTransform());
    EXPECT_EQ(content->GetComponent<engine::ui::Panel>()->Depth(), 21);
    Dialog()->Close(true);
    // A frame passes before the check, so a destruction put off to the end of the frame would be
    // noticed.
    tw->RunFrames(1);
    EXPECT_TRUE(content);
    ConfirmWindow::ShowConfirmWindow(ConfirmBtnType::Ok, "next", "", nullptr, WindowShowFlags::DontUseQueue);
    // Two frames, because the old content goes when the new request is applied and not inside the
    // call that shows it.
    tw->RunFrames(2);
    EXPECT_FALSE(content);
}

}  // namespace
