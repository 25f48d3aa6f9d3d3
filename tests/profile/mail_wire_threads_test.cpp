// Mail and missions against the loopback game server: a mail answer that comes after the scene
// changed still applies its gift, a letter count below zero stays at zero, a short missions list
// keeps the old one, and a reward that never comes releases the controls at its deadline.
#include <mutex>

#include "core/AnswerDeadline.h"
#include "core/ConfirmWindow.h"
#include "lobby/ConsumesWindow.h"
#include "lobby/Lobby.h"
#include "net/MainPlayer.h"
#include "profile/CombatMissionsWindow.h"
#include "profile/PostWindow.h"
#include "profile/RewardWindow.h"
#include "tests/login/LoginFlowFixture.h"

namespace {

using namespace logintest;
using engine::peer::ParameterMap;
using engine::peer::Row;
using Rows = std::vector<Row>;

constexpr uint8_t kOpMissions = 126, kOpMail = 132;
constexpr uint8_t kEvMissionReward = 167, kEvMissions = 168, kEvMailCount = 160, kEvMailList = 159;

Value I(int32_t v) { return Value::Int32(v); }
Row Ints(std::initializer_list<int32_t> values) {
    Row row;
    for (int32_t v : values) row.push_back(I(v));
    return row;
}

class MailOverTheWire : public LoginFlow {
protected:
    void EnterLobby() {
        secrets["guest"] = "mail-guest";
        Start("login");
        ASSERT_TRUE(RunUntilAuth(1));
        ASSERT_TRUE(RunUntil([] { return !Login::authParams; }));
        server->SetOperationHandler([this](const OperationRequest& r) -> std::optional<OperationResponse> {
            std::lock_guard lock(mutex);
            requests.push_back(r);
            // The mail list is answered; a take and the missions' operations are held back.
            if (r.operationCode == kOpMail && r.parameters && r.parameters->Find(5) && *r.parameters->Find(5)->AsInt32() == 1) {
                const Row letter = {Value::Int64(3), Value::Int64(1), Value::String("Sgt.Pepper"), I(3), I(1), I(5),
                                    Value::String("2"), I(86400), I(1)};
                server->SendEvent({kEvMailList, {{254, Value::MakeRowArray({letter})}}});
                return OperationResponse{kOpMail, 0, "", r.parameters ? *r.parameters : ParameterMap{}};
            }
            return std::nullopt;
        });
        ASSERT_TRUE(server->SendEvent({kEvEnterLobby, {}}));
        ASSERT_TRUE(InLobby());
        ASSERT_TRUE(RunUntil([] { return SceneManager::gameMode == GameMode::Lobby && Lobby::Instance; }));
    }
    int Requests(uint8_t code) {
        std::lock_guard lock(mutex);
        return static_cast<int>(std::count_if(requests.begin(), requests.end(), [&](auto& r) { return r.operationCode == code; }));
    }

    engine::testing::LogCapture log;
    std::mutex mutex;
    std::vector<OperationRequest> requests;
};

TEST_F(MailOverTheWire, ATakeAnsweredAfterTheSceneChangedStillAppliesItsGift) {
    EnterLobby();
    ASSERT_TRUE(server->SendEvent({kEvMailCount, {{250, I(1)}}}));
    ASSERT_TRUE(RunUntil([] { return PostWindow::messagesCount == 1; }));
    PostWindow::Show();
    ASSERT_TRUE(RunUntil([] {
        return PostWindow::Instance && PostWindow::Instance->ProcessState() == WindowProcessState::Shown &&
               Helper::FindChild(PostWindow::Instance->PostListGrid(), "3");
    }));
    const int32_t stock = ConsumesWindow::GetConsumeInfo(1)->inStockCount;
    PostWindow::Instance->OnPostActionBtn(Helper::FindChild(Helper::FindChild(PostWindow::Instance->PostListGrid(), "3"), "ActionBtn"));
    ASSERT_TRUE(RunUntil([&] { return Requests(kOpMail) == 2; }));

    // The lobby is loaded again before the answer comes: the mail window is gone.
    ASSERT_TRUE(server->SendEvent({kEvEnterLobby, {}}));
    ASSERT_TRUE(RunUntil([] { return !PostWindow::Instance && Lobby::Instance; }));
    ParameterMap params;
    params.Set(5, I(2));
    params.Set(30, Value::Int64(3));
    ASSERT_TRUE(server->SendResponse(OperationResponse{kOpMail, 0, "", params}));
    ASSERT_TRUE(RunUntil([&] { return ConsumesWindow::GetConsumeInfo(1)->inStockCount == stock + 5; }));
    EXPECT_EQ(PostWindow::messagesCount, 0);
    ASSERT_TRUE(PostWindow::messagesList);
    EXPECT_FALSE((*PostWindow::messagesList)[0].has_value());

    // A count below zero is kept at zero.
    ASSERT_TRUE(server->SendEvent({kEvMailCount, {{250, I(-3)}}}));
    ASSERT_TRUE(RunUntil([] { return !PostWindow::needSendRequest; }));
    tw->RunFrames(5);
    EXPECT_EQ(PostWindow::messagesCount, 0);
}

TEST_F(MailOverTheWire, AShortMissionsListKeepsTheOldOneAndALostRewardEndsAtItsDeadline) {
    EnterLobby();
    const Rows good = {Ints({1, 0}), Ints({1001, 100, 1, 5}), Ints({2001, 100, 2, 8})};
    ASSERT_TRUE(server->SendEvent({kEvMissions, {{254, Value::MakeRowArray(good)}, {32, I(10)}, {250, I(20)}}}));
    ASSERT_TRUE(RunUntil([] { return CombatMissionsWindow::missionsInfo.has_value(); }));
    const size_t warnings = log.Count(engine::log::Level::Warning);
    const Rows shortList = {Ints({1, 50}), Ints({1001, 100, 1, 5})};
    ASSERT_TRUE(server->SendEvent({kEvMissions, {{254, Value::MakeRowArray(shortList)}, {32, I(1)}, {250, I(2)}}}));
    ASSERT_TRUE(RunUntil([&] { return log.Count(engine::log::Level::Warning) > warnings; }));
    EXPECT_EQ((*CombatMissionsWindow::missionsInfo)[0].seconds, 0);
    EXPECT_EQ(CombatMissionsWindow::resetTaskPrice[1], 20);

    CombatMissionsWindow::Show();
    ASSERT_TRUE(RunUntil([] {
        return CombatMissionsWindow::Instance && CombatMissionsWindow::Instance->ProcessState() == WindowProcessState::Shown;
    }));
    CombatMissionsWindow::Instance->OnOpenBox(Helper::FindChild(CombatMissionsWindow::Instance->Item(0), "OpenBtn"));
    ASSERT_TRUE(RunUntil([&] { return Requests(kOpMissions) == 1; }));
    EXPECT_TRUE(SceneManager::LockControls());
    // No answer and no reward: the deadline releases the controls and says so.
    tw->SetStep(0.5);
    ASSERT_TRUE(RunUntil([] { return !SceneManager::LockControls(); }, 60s));
    EXPECT_TRUE(log.Contains("AnswerDeadline - no answer to the reward of mission 1"));
    // A reward that comes after all is still shown, and changes no lock.
    ASSERT_TRUE(server->SendEvent({kEvMissionReward, {{5, I(1)}, {254, Value::MakeRowArray({Ints({1, 150})})}}}));
    ASSERT_TRUE(RunUntil([] { return RewardWindow::Instance != nullptr; }));
}

}  // namespace
