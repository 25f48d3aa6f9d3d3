/*
 * Runs coroutine routines in a test world and checks when they resume, what stops them and where
 * their exceptions end up. A test starts a routine on a component, which becomes its owner, then
 * steps frames and reads what the coroutine wrote through references to the test's locals or to a
 * component. Those targets must outlive the routine. A counting guard inside some coroutines shows
 * whether stopping one really destroys its frame instead of leaving it suspended.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"

namespace {

using engine::NextFrame;
using engine::Routine;
using engine::Time;
using engine::WaitRealSeconds;
using engine::WaitSeconds;

// Adds nothing to the base; it just gives routines an owner whose object can be deactivated or
// destroyed.
class Host : public engine::Component {};

// Counts live coroutine frames, to prove that stopping destroys them.
struct Alive {
    explicit Alive(int& n) : count(n) { ++count; }
    ~Alive() { --count; }
    int& count;
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override { engine::log::SetEchoToStderr(false); }
    Host* NewHost(const char* name = "Host") { return tw.GetWorld().CreateGameObject(name)->AddComponent<Host>(); }
    engine::testing::TestWorld tw{{}, 0.1};
};

// The coroutine frame keeps a reference to the vector, not a copy. It notes the starting frame and
// one more per wait, so two waits give three entries.
Routine RecordFrames(std::vector<uint64_t>& frames, int waits) {
    frames.push_back(Time::FrameCount());
    for (int i = 0; i < waits; ++i) {
        co_await NextFrame{};
        frames.push_back(Time::FrameCount());
    }
}

TEST_F(RoutineTest, RunsAtOnceToItsFirstWaitThenOncePerFrame) {
    tw.RunFrames(3);
    std::vector<uint64_t> frames;
    auto handle = NewHost()->StartRoutine(RecordFrames(frames, 2));
    EXPECT_EQ(frames, (std::vector<uint64_t>{3}));  // ran inside the call
    EXPECT_TRUE(tw.GetWorld().IsRoutineRunning(handle));
    // Frames 4 and 5 end the two waits and the routine with them; the other three frames must add
    // nothing.
    tw.RunFrames(5);
    EXPECT_EQ(frames, (std::vector<uint64_t>{3, 4, 5}));
    EXPECT_FALSE(tw.GetWorld().IsRoutineRunning(handle));
}

Routine WaitThenNote(double seconds, bool real, double& at) {
    if (real) {
        co_await WaitRealSeconds{seconds};
    } else {
        co_await WaitSeconds{seconds};
    }
    // Written only once the wait is over, so a caller that starts with -1 can tell a pending wait
    // from a finished one.
    at = real ? Time::RealTime() : Time::GameTime();
}

class StartsInUpdate : public engine::Component {
public:
    std::vector<uint64_t> frames;
    bool started = false;

protected:
    void Update() override {
        if (started) return;
        started = true;
        StartRoutine(Waiter(*this));
    }
    static Routine Waiter(StartsInUpdate& self) {
        // Even a wait of zero seconds suspends; it does not run straight through.
        co_await WaitSeconds{0};
        self.frames.push_back(Time::FrameCount());
    }
};

TEST_F(RoutineTest, AWaitNeverEndsInTheFrameThatStartedIt) {
    auto* c = tw.GetWorld().CreateGameObject("U")->AddComponent<StartsInUpdate>();
    tw.RunFrames(1);  // Update of frame 1 starts the routine; the routine phase of frame 1 must skip it
    EXPECT_TRUE(c->frames.empty());
    tw.RunFrames(1);
    EXPECT_EQ(c->frames, (std::vector<uint64_t>{2}));
}

TEST_F(RoutineTest, ScaledWaitsStopWithTheGameClockRealWaitsDoNot) {
    double scaledAt = -1, realAt = -1;
    Host* host = NewHost();
    host->StartRoutine(WaitThenNote(1.0, false, scaledAt));
    host->StartRoutine(WaitThenNote(1.0, true, realAt));
    // Set after both routines have reached their waits, so it must also affect waits already under
    // way.
    Time::SetTimeScale(0);
    tw.RunFor(2.0);
    EXPECT_LT(scaledAt, 0);
    EXPECT_NEAR(realAt, 1.0, 1e-6);  // the first frame at or past one second on the real clock

    Time::SetTimeScale(2);  // the game clock now runs twice as fast: 0.5 s of real time
    double realBefore = Time::RealTime();
    // One second of game time is still owed, as the clock stood still before. At double speed that
    // takes half a second of real time.
    tw.RunUntil([&] { return scaledAt >= 0; }, 100);
    EXPECT_NEAR(scaledAt, 1.0, 1e-6);
    EXPECT_NEAR(Time::RealTime() - realBefore, 0.5, 1e-6);
}

Routine Forever(int& alive, int& ticks) {
    // Counted up inside StartRoutine, before the first wait. The loop never ends, so the count
    // falls only when the coroutine frame is destroyed.
    Alive guard(alive);
    while (true) {
        co_await NextFrame{};
        ++ticks;
    }
}

TEST_F(RoutineTest, StopsByHandleByNameAndAllOfAnOwner) {
    Host* host = NewHost();
    int alive = 0, a = 0, b = 0, c = 0;
    auto ha = host->StartRoutine(Forever(alive, a));
    host->StartRoutine("named", Forever(alive, b));
    host->StartRoutine("other", Forever(alive, c));
    EXPECT_EQ(alive, 3);
    tw.RunFrames(2);

    host->StopRoutine(ha);
    EXPECT_EQ(alive, 2);  // the frame and its locals are gone at once
    host->StopRoutine(std::string_view("named"));
    EXPECT_EQ(alive, 1);
    // Only the third routine is left, so its count goes from 2 to 4 while the stopped ones stay at
    // 2.
    tw.RunFrames(2);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 4);
    host->StopAllRoutines();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(tw.GetWorld().RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, StopWhenTheOwnersObjectIsDeactivatedOrDestroyed) {
    int alive = 0, ticks = 0;
    Host* parentHost = NewHost("Parent");
    engine::GameObject* child = tw.GetWorld().CreateGameObject("Child", parentHost->GetGameObject());
    Host* childHost = child->AddComponent<Host>();
    childHost->StartRoutine(Forever(alive, ticks));
    Host* other = NewHost("Other");
    other->StartRoutine(Forever(alive, ticks));
    EXPECT_EQ(alive, 2);

    parentHost->GetGameObject()->SetActive(false);  // deactivating an ancestor counts
    EXPECT_EQ(alive, 1);
    parentHost->GetGameObject()->SetActive(true);
    tw.RunFrames(1);
    EXPECT_EQ(alive, 1);  // reactivation does not bring it back

    // The object lives until the end of the frame, so the count is checked after one.
    engine::Destroy(other->GetGameObject());
    tw.RunFrames(1);
    EXPECT_EQ(alive, 0);

    engine::testing::LogCapture log;
    parentHost->GetGameObject()->SetActive(false);
    // A refused start gives a handle that tests false, and the coroutine passed in is not left
    // alive.
    EXPECT_FALSE(childHost->StartRoutine(Forever(alive, ticks)));
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "inactive"));
}

Routine Inner(std::vector<int>& steps) {
    steps.push_back(2);
    co_await NextFrame{};
    steps.push_back(3);
}
Routine Outer(std::vector<int>& steps, bool& untilFlag) {
    steps.push_back(1);
    // Inner runs up to its own wait within the same call, so 1 and 2 are both there when
    // StartRoutine returns.
    co_await Inner(steps);
    steps.push_back(4);
    co_await engine::WaitUntil{[&] { return untilFlag; }};
    steps.push_back(5);
    co_await engine::WaitWhile{[&] { return untilFlag; }};
    steps.push_back(6);
}

TEST_F(RoutineTest, NestedRoutinesAndPredicateWaits) {
    std::vector<int> steps;
    bool flag = false;
    NewHost()->StartRoutine(Outer(steps, flag));
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
    tw.RunFrames(1);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4}));  // the outer one goes on when the inner one ends
    tw.RunFrames(3);
    EXPECT_EQ(steps.size(), 4u);
    flag = true;
    tw.RunFrames(1);
    EXPECT_EQ(steps.back(), 5);
    // The flag is still true, which now holds the routine in WaitWhile; clearing it lets the last
    // step run.
    tw.RunFrames(2);
    EXPECT_EQ(steps.back(), 5);
    flag = false;
    tw.RunFrames(1);
    EXPECT_EQ(steps.back(), 6);
}

Routine Fails() {
    co_await NextFrame{};
    throw std::runtime_error("bad step");
}
Routine CatchesNested(bool& caught) {
    try {
        // The nested routine's exception comes out of this co_await, so an ordinary try block
        // around it works.
        co_await Fails();
    } catch (const std::runtime_error&) {
        caught = true;
    }
}

TEST_F(RoutineTest, FailuresAreLoggedOrReachTheAwaitingRoutine) {
    engine::testing::LogCapture log;
    Host* host = NewHost();
    host->StartRoutine("failing", Fails());
    bool caught = false;
    host->StartRoutine(CatchesNested(caught));
    tw.RunFrames(2);
    // Nothing awaits this routine, so its exception goes to the log under the name given at the
    // start, and the frame carries on.
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "Routine 'failing' failed: bad step"));
    EXPECT_TRUE(caught);
    EXPECT_EQ(tw.GetWorld().RunningRoutineCount(), 0u);
}

class StopsItself : public engine::Component {
public:
    int alive = 0;
    int steps = 0;
    static Routine Run(StopsItself& self) {
        Alive guard(self.alive);
        ++self.steps;
        co_await NextFrame{};
        ++self.steps;
        // A coroutine can be destroyed only while suspended, so the body runs on to the next
        // co_await. It never resumes from there: steps stays at 2 and the guard is released.
        self.StopAllRoutines();
        co_await NextFrame{};
        ++self.steps;
    }
};

TEST_F(RoutineTest, ARoutineCanStopItself) {
    auto* c = tw.GetWorld().CreateGameObject("S")->AddComponent<StopsItself>();
    c->StartRoutine(StopsItself::Run(*c));
    tw.RunFrames(3);
    EXPECT_EQ(c->steps, 2);
    EXPECT_EQ(c->alive, 0);
}

}  // namespace
