#include "core/AnswerDeadline.h"

#include <iterator>
#include <map>
#include <utility>

#include "core/ConfirmWindow.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "engine/scene/Routine.h"

namespace {

struct Wait {
    std::string what;
    std::string cause;
    engine::Ptr<SceneManager> scene;  // the manager whose routine keeps the deadline
};

std::map<AnswerDeadline::Ticket, Wait>& Waits() {
    static std::map<AnswerDeadline::Ticket, Wait> waits;
    // A wait whose scene is gone can never expire, and its lock went with the scene.
    for (auto it = waits.begin(); it != waits.end();) it = it->second.scene ? std::next(it) : waits.erase(it);
    return waits;
}

AnswerDeadline::Ticket nextTicket = 1;

void Release(const Wait& wait) {
    // A lock someone else took over in the meantime is theirs to release.
    if (wait.cause.empty()) {
        if (SceneManager::LockControlsCause().empty()) SceneManager::SetLockControls(false);
    } else {
        SceneManager::SetLockControls(wait.cause, false);
    }
}

engine::Routine Expire(AnswerDeadline::Ticket ticket, float seconds) {
    co_await engine::WaitRealSeconds{seconds};
    auto& waits = Waits();
    auto it = waits.find(ticket);
    if (it == waits.end()) co_return;
    const Wait wait = std::move(it->second);
    waits.erase(it);
    Log::warning("AnswerDeadline - no answer to {0} within {1} s; the controls are released", wait.what, seconds);
    Release(wait);
    // Shown at once over the window that waited, which stays open for another try.
    ConfirmWindow::ShowConfirmWindowKey(ConfirmBtnType::Ok, AnswerDeadline::TitleKey, AnswerDeadline::TextKey, 1000,
                                        nullptr, WindowShowFlags::DontCloseOther | WindowShowFlags::DontUseQueue, 21);
}

}  // namespace

AnswerDeadline::Ticket AnswerDeadline::Begin(std::string what, std::string cause, float seconds) {
    SceneManager* manager = SceneManager::Instance.Get();
    if (!manager) return 0;
    const Ticket ticket = nextTicket++;
    if (cause.empty()) SceneManager::SetLockControls(true);
    else SceneManager::SetLockControls(cause, true);
    Waits()[ticket] = Wait{std::move(what), std::move(cause), engine::Ptr<SceneManager>(manager)};
    manager->StartRoutine(Expire(ticket, seconds));
    return ticket;
}

bool AnswerDeadline::End(Ticket ticket) {
    auto& waits = Waits();
    auto it = waits.find(ticket);
    if (it == waits.end()) return false;
    const Wait wait = std::move(it->second);
    waits.erase(it);
    Release(wait);
    return true;
}

bool AnswerDeadline::IsWaiting(Ticket ticket) { return Waits().count(ticket) != 0; }

std::vector<std::string> AnswerDeadline::Waiting() {
    std::vector<std::string> out;
    for (const auto& [ticket, wait] : Waits()) out.push_back(wait.what);
    return out;
}
