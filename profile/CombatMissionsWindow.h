#pragma once
// CombatMissionsWindow: the daily reward box and the two combat missions (easy and hard). The
// server sends the three as one list; the client keeps it for the whole run with its waiting
// times and time limits turned into moments of the real-time clock, and the window counts them
// down. A ready box is opened and a running mission replaced for gold through the missions
// operation; an opened box's reward arrives as an event and shows in the reward window.
//
// The list is checked before it replaces the one kept: the daily box is read as far as its
// two elements go, each mission needs its four, and a list with fewer records than the window's
// three items keeps the old list. Opening a box and replacing a mission hold the control lock
// until the answer, or until the answer deadline passes. Main thread only.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/AnswerDeadline.h"
#include "core/WindowBase.h"
#include "engine/peer/Value.h"

namespace engine::ui {
class Button;
class Label;
}  // namespace engine::ui

enum class MissionOperationCode : int32_t { TakeReward = 1, ResetTask = 2 };

// One task: [0] id (0..999 the daily box, 1000..1999 easy, 2000..2999 hard), [1] seconds (until
// its box opens, or until a running mission ends), [2] progress, [3] target (missions only).
struct MissionRecord {
    int32_t id = 0;
    int32_t seconds = 0;
    int32_t progress = 0;
    int32_t target = 0;
    bool Completed() const { return progress == target; }
};

class CombatMissionsWindow : public WindowBase {
public:
    ENGINE_TYPE_NAME(CombatMissionsWindow)
    using Row = engine::peer::Row;
    using Rows = std::vector<Row>;
    static constexpr int ItemsCount = 3;

    // ---- Process-wide ----
    static engine::Ptr<CombatMissionsWindow> Instance;
    static std::optional<std::vector<MissionRecord>> missionsInfo;
    static bool rewardReady;
    static std::array<double, 3> newTaskStartTime;
    static std::array<double, 2> curTaskEndTime;
    static std::array<int32_t, 2> resetTaskPrice;

    static void OnCombatMissionsInfo(const Rows* pInfo, int32_t pResetEasyPrice, int32_t pResetHardPrice);
    static void checkRewardState();
    static bool RewardReady() { return rewardReady; }
    static void SetRewardReady(bool value);
    static bool DaylyRewardReady();
    // Seconds until the daily box opens: 0 when it is ready or its countdown has run out, an
    // infinite time when no list has come.
    static double DailyBoxWait();
    static void Show();
    static void OnCombatMissionReward(int32_t pMissionId, const Rows* pReward);
    // The answer to a missions operation came while no window was there to take it.
    static void EndAnswerWait();

    static bool IsDailyReward(int32_t id) { return static_cast<uint32_t>(id) <= 999u; }
    static bool IsEasyTask(int32_t id) { return id >= 1000 && id <= 1999; }
    static bool IsHardTask(int32_t id) { return id >= 2000 && id <= 2999; }
    // The fill of a running mission's bar: progress over target, 0 for a target of 0 or less.
    static float ProgressFill(const MissionRecord& r);

    void OnGetCombatMissionRewardResult(int32_t pCode, int32_t pType, int32_t pMissionId);
    void OnOpenBox(engine::GameObject* go);
    void OnResetTask(engine::GameObject* go);
    void updateLanguageText();
    engine::GameObject* Item(int k) const { return combatMissionItems[k].Get(); }

protected:
    void Awake() override;
    void Update() override;
    void initData(const WindowInfoRef& request) override;
    void closeFinish() override;

private:
    void updateCombatMissions();
    void updateCombatMission(int k);

    std::array<engine::Ptr<engine::GameObject>, 3> combatMissionItems;
    std::array<engine::Ptr<engine::ui::Label>, 3> newTaskStartTimeLbl;
    std::array<engine::Ptr<engine::ui::Label>, 2> curTaskEndTimeLbl;
    std::array<engine::Ptr<engine::ui::Button>, 2> resetTask;
    std::array<std::optional<std::array<float, 2>>, 3> newTaskStartInfo;
    std::array<std::optional<std::array<float, 2>>, 2> curTaskEndInfo;
    static AnswerDeadline::Ticket answerWait;
};
