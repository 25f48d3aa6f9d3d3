// A control lock that waits for an answer ends, by the answer or by its deadline, and a late
// answer or another holder's lock is left alone.
#include <gtest/gtest.h>

#include "core/AnswerDeadline.h"
#include "core/SceneManager.h"
#include "engine/testing/LogCapture.h"
#include "tests/core/FrameworkScene.h"

namespace {

using frametest::FrameworkScene;

// Runs waits against a live login scene and checks both the ticket and the shared control lock in
// SceneManager. Begin takes the lock and returns a ticket; End returns true only while that ticket
// is still waiting, so its result and the state of the lock are checked separately.
class AnswerDeadlines : public FrameworkScene {};

TEST_F(AnswerDeadlines, TheAnswerReleasesTheLockAndTheDeadlineEndsAWaitThatGetsNone) {
    Start("login");
    // Clears any lock left by scene start, so the locks seen below come from Begin.
    SceneManager::SetLockControls(false);

    const AnswerDeadline::Ticket answered = AnswerDeadline::Begin("the mail list", "PostWindow", 0.2f);
    ASSERT_NE(answered, 0u);
    EXPECT_TRUE(SceneManager::LockControls());
    EXPECT_EQ(SceneManager::LockControlsCause(), "PostWindow");
    EXPECT_TRUE(AnswerDeadline::End(answered));
    EXPECT_FALSE(SceneManager::LockControls());
    EXPECT_FALSE(AnswerDeadline::End(answered)) << "a second answer changes nothing";

    // The capture must exist before the wait begins, or the timeout line could be missed.
    engine::testing::LogCapture log;
    const AnswerDeadline::Ticket lost = AnswerDeadline::Begin("the mission box", {}, 0.2f);
    EXPECT_TRUE(SceneManager::LockControls());
    tw->RunFrames(2);
    EXPECT_TRUE(AnswerDeadline::IsWaiting(lost));
    // Waits in real time, up to 5 seconds for a 0.2 second deadline.
    ASSERT_TRUE(tw->RunUntilRealTime([&] { return !AnswerDeadline::IsWaiting(lost); }, std::chrono::seconds(5)));
    EXPECT_FALSE(SceneManager::LockControls());
    EXPECT_TRUE(log.Contains("no answer to the mission box within"));
    ASSERT_TRUE(tw->RunUntil([&] { return Dialog() && Dialog()->ProcessState() == WindowProcessState::Shown; }, 120));
    EXPECT_EQ(DialogTitle(), "No answer");
    EXPECT_FALSE(AnswerDeadline::End(lost)) << "a late answer must not touch the lock";
}

TEST_F(AnswerDeadlines, ALockAnotherCauseTookOverIsNotReleasedAndASceneChangeDropsTheWait) {
    Start("login");
    SceneManager::SetLockControls(false);
    const AnswerDeadline::Ticket mine = AnswerDeadline::Begin("a rename", {}, 30.f);
    SceneManager::SetLockControls("BuyTank_5", true);  // a plain lock may be taken over by a cause
    // True because the ticket was still waiting, even though the lock now belongs to BuyTank_5 and
    // stays on.
    EXPECT_TRUE(AnswerDeadline::End(mine));
    EXPECT_TRUE(SceneManager::LockControls());
    EXPECT_EQ(SceneManager::LockControlsCause(), "BuyTank_5");
    SceneManager::SetLockControls(false);

    const AnswerDeadline::Ticket dropped = AnswerDeadline::Begin("a binding", {}, 30.f);
    // Reloading the same scene still counts as a change, since LoadLevel waits for a different
    // SceneManager instance.
    ASSERT_TRUE(LoadLevel("login"));
    EXPECT_FALSE(AnswerDeadline::IsWaiting(dropped));
    EXPECT_FALSE(AnswerDeadline::End(dropped));
}

}  // namespace
