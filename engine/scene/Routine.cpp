/*
 * Suspends a routine by recording in its task where to resume, what to wait for and the frame in
 * which it stopped.
 */
#include "engine/scene/Routine.h"

#include "engine/scene/Time.h"
#include "engine/scene/World.h"

namespace engine {

namespace detail {
void SuspendOn(Routine::Handle h, RoutineWait wait) {
    RoutineTask* task = h.promise().task;
    if (!task) return;  // awaited outside a started routine: it simply never resumes
    task->resumePoint = h;
    task->wait = std::move(wait);
    task->suspendedFrame = Time::FrameCount();
}
}  // namespace detail

void WaitSeconds::await_suspend(Routine::Handle h) const {
    // The deadline is fixed when the wait begins: at game time 10, waiting 0.5 stores 10.5.
    detail::SuspendOn(h, {detail::WaitKind::GameSeconds, Time::GameTime() + seconds, {}});
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const {
    detail::SuspendOn(h, {detail::WaitKind::RealSeconds, Time::RealTime() + seconds, {}});
}

}  // namespace engine
