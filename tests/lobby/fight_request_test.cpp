// Battle readiness of a lone player: the modes the game-mode window tells apart, the answer to the
// fight request, the wait panel with its timer and its give-up after 600 s, and the cancel button.
#include "chat/ChatWindow.h"
#include "engine/scene/Time.h"
#include "engine/testing/LogCapture.h"
#include "lobby/GameModeWindow.h"
#include "lobby/SpecialOfferWindow.h"
#include "tests/fixtures/NullServerEmulator.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using namespace lobbytest;

struct FightRecorder : NullServerEmulator {
    void SendFightRequest(int32_t mode, int32_t scene, int32_t tank) override { requests.push_back({mode, scene, tank}); }
    std::vector<std::array<int32_t, 3>> requests;
};

class FightRequest : public LobbyWorld {
protected:
    void SetUp() override {
        LobbyWorld::SetUp();
        PlayAsNewGuest();
        IServerEmulator::Instance = &server;  // a server that searches and never finds
    }
    Lobby& L() { return *Lobby::Instance.Get(); }
    engine::GameObject* Screen(std::string_view name) { return Helper::FindChild(L().LobbyScreen(), name); }
    std::string LastPrivateLine() {
        const ChatMessageRef line = ChatWindow::chatHistory[static_cast<size_t>(ChatRoomType::Private)].Back();
        return line ? line->Message : "";
    }

    FightRecorder server;
};

}  // namespace

TEST(GameModes, TheWindowTellsTheModeRangesApart) {
    struct Case {
        int32_t mode;
        bool pve, pvp, royal;
    };
    const Case cases[] = {{101, true, false, false}, {103, true, false, false}, {199, true, false, false},
                          {100, false, false, false}, {200, false, false, false}, {201, false, false, true},
                          {210, false, false, true},  {5, false, true, false},    {99, false, true, false},
                          {0, false, false, false},   {-1, false, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(GameModeWindow::IsPvE(c.mode), c.pve) << c.mode;
        EXPECT_EQ(GameModeWindow::IsPvP(c.mode), c.pvp) << c.mode;
        EXPECT_EQ(GameModeWindow::IsBattleRoyal(c.mode), c.royal) << c.mode;
    }
}

TEST_F(FightRequest, AnAcceptedRequestSearchesLocksTheHangarAndGivesUpAfter600Seconds) {
    ASSERT_NE(L().SelectedTank(), nullptr);
    const double started = engine::Time::RealTime();
    L().OnFightRequestResult(0, 101, -1, L().SelectedTank()->TemplateId());
    EXPECT_EQ(Lobby::PrepareBattleInfo.prepareBattleState, PrepareForBattleState::SearchBattle);
    EXPECT_TRUE(Lobby::PrepareBattleInfo.IsWaitingForFight());
    EXPECT_TRUE(Lobby::PrepareBattleInfo.membersInfo.empty());  // alone: no members
    EXPECT_TRUE(Screen("WaitPlayersTimerCont")->ActiveSelf());
    EXPECT_TRUE(Screen("CancelPlayBtn")->ActiveSelf());
    EXPECT_FALSE(Screen("PlayBtn")->ActiveSelf());
    EXPECT_NE(LabelText("WaitTextLbl").find(Helper::Localize("ReadyToBattle_SearchEnemy")), std::string::npos);

    tw->SetStep(1.0);
    tw->RunFrames(65);
    EXPECT_EQ(LabelText("TimerLbl"), "1:05");
    EXPECT_TRUE(server.requests.empty());

    ASSERT_TRUE(tw->RunUntil([&] { return !server.requests.empty(); }, 600));
    EXPECT_GE(engine::Time::RealTime() - started, 599.5);  // not before 600 s
    tw->RunFrames(3);
    ASSERT_EQ(server.requests.size(), 1u);  // the cancel, once
    EXPECT_EQ(server.requests[0], (std::array<int32_t, 3>{-1, 0, 0}));
    EXPECT_FALSE(Screen("WaitPlayersTimerCont")->ActiveSelf());
    EXPECT_TRUE(SceneManager::LockControls());

    L().OnFightRequestResult(0, -1, 0, 0);
    EXPECT_FALSE(SceneManager::LockControls());
    EXPECT_EQ(Lobby::PrepareBattleInfo.prepareBattleState, PrepareForBattleState::None);
    EXPECT_EQ(LastPrivateLine(), Helper::Localize("FightSearchTimeout"));
    EXPECT_TRUE(Screen("PlayBtn")->ActiveSelf());
    EXPECT_FALSE(Screen("CancelPlayBtn")->ActiveSelf());
}

TEST_F(FightRequest, CancelAnswersAndRefusalsChangeWhatTheyShould) {
    engine::testing::LogCapture log;
    L().OnCancelPlayBtnClick();  // nothing to cancel
    EXPECT_TRUE(server.requests.empty());
    EXPECT_TRUE(log.Contains("battleReadyState == PrepareForBattleState.None"));

    L().OnFightRequestResult(0, 101, -1, 1001);
    L().OnCancelPlayBtnClick();
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0][0], -1);
    L().OnFightRequestResult(0, -1, 0, 0);
    EXPECT_EQ(Lobby::PrepareBattleInfo.prepareBattleState, PrepareForBattleState::None);
    EXPECT_EQ(LastPrivateLine(), "");  // a lone player's cancel before 600 s shows no line

    // A refused request changes nothing but the lock.
    SceneManager::SetLockControls(true);
    L().OnFightRequestResult(3, 101, -1, 1001);
    EXPECT_FALSE(SceneManager::LockControls());
    EXPECT_EQ(Lobby::PrepareBattleInfo.prepareBattleState, PrepareForBattleState::None);
    EXPECT_TRUE(log.Contains("Lobby.OnFightRequestResult code=3"));

    // Accepted while no tank is selected: the level is taken as 0.
    L().SelectHangarItem(nullptr);
    L().OnFightRequestResult(0, 5, -1, 1001);
    EXPECT_EQ(Lobby::PrepareBattleInfo.prepareBattleState, PrepareForBattleState::SearchBattle);
    EXPECT_EQ(Lobby::PrepareBattleInfo.mode, 5);
}

TEST_F(FightRequest, TheFrameThatGivesTheWaitUpRunsEveryOtherDutyButTheOffersCountdown) {
    L().OnFightRequestResult(0, 101, -1, L().SelectedTank()->TemplateId());
    tw->RunFrames(1);
    // Next frame: the wait passes 600 s, a rebuild is due, the premium has half a second left
    // and the special offer's countdown runs.
    const float now = static_cast<float>(engine::Time::RealTime());
    Lobby::waitPlayersStartTime = now - 601.f;
    L().needUpdateHangar = true;
    Lobby::premiumEndTime = now + 0.5f;
    L().premTimeInfo[0] = 0.f;
    SpecialOfferWindow::specialOfferEndTime = now + 5000.f;
    L().specialOfferTimeInfo[0] = 1e9f;
    L().specialOfferTimeInfo[1] = 0.f;
    tw->RunFrames(1);
    ASSERT_EQ(server.requests.size(), 1u);  // given up in this frame
    EXPECT_FALSE(L().needUpdateHangar);
    EXPECT_EQ(Lobby::premiumEndTime, 0.f);
    EXPECT_EQ(L().specialOfferTimeInfo[1], 0.f);
    tw->RunFrames(1);
    EXPECT_GT(L().specialOfferTimeInfo[1], 0.f);  // and it runs again on the next
    SpecialOfferWindow::specialOfferEndTime = 0.f;
}
