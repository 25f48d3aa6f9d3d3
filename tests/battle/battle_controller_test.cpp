// The battle controller driven by the server's messages, built from the catalogue and handed to
// the client's decoder: creation and start, constants, tanks and boxes, destruction, the ready
// and end-of-turn answers, leaving, the results and the round timer.
#include <gtest/gtest.h>

#include "core/WindowsQueue.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/Battlefield.h"
#include "battle/Unit.h"
#include "battle/hexmap/MapItem.h"
#include "core/ClientEvents.h"
#include "core/ConfirmWindow.h"
#include "core/GlobalSettings.h"
#include "core/Helper.h"
#include "core/TextThemeController.h"
#include "core/SceneManager.h"
#include "engine/render/Backend.h"
#include "engine/render/DrawList.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/testing/LogCapture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Sprite.h"
#include "net/ClientManager.h"
#include "profile/CombatResultWindow.h"
#include "tests/battle/BattleFixture.h"
#include "tests/battle/BattleScript.h"
#include "tests/battle/RecordingServer.h"
#include "tests/battle/HudBattleTest.h"

namespace {

using namespace battlescript;
using Row = engine::peer::Row;
using Rows = std::vector<Row>;

constexpr int64_t kSelf = 501, kAlly = 502, kEnemy = 601, kHidden = 602, kBox = 701, kBattle = 9001;

// A callback connected for one test's length.
template <typename... Args>
class Listening {
public:
    Listening(engine::Signal<Args...>& signal, typename engine::Signal<Args...>::Callback callback)
        : signal_(signal), connection_(signal.Connect(std::move(callback))) {}
    ~Listening() { signal_.Disconnect(connection_); }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

private:
    engine::Signal<Args...>& signal_;
    engine::Connection connection_;
};

class BattleController : public HudBattleTest {
protected:


    // The opening the server sends: constants, the own tank, an ally, a visible and a hidden
    // enemy and a box.
    void Open(int32_t mode = 2) {
        Play(Event("CombatConstants", {Value::Null(), Value::Int32Array({30, 40, 2, 3}), L(kBattle), I(mode)}));
        Play(Event("CreateSelf", {Point(3, 9), Tank(kSelf, "Me", 2, 1)}));
        Play(Event("CreateOther", {Point(5, 9), Tank(kAlly, "Friend", 3, 1)}));
        Play(Event("CreateOther", {Point(4, 2), Tank(kEnemy, "Foe", 1, 2)}));
        Play(Event("CreateOther", {Point::Unspecified, Tank(kHidden, "Ghost", 5, 2)}));
        Play(Event("CreateItem", {Point(6, 6), Props{{Key::Guid, L(kBox)}, {Key::TemplateId, I(4)}}}));
        Run();
    }
    Unit* UnitOf(int64_t guid) {
        auto it = B().unitsList.find(guid);
        return it == B().unitsList.end() ? nullptr : it->second.Get();
    }
    BaseObject* Object(int64_t guid) { return SceneManager::Instance->FindObject(guid); }

};

TEST_F(BattleController, StartsByAcknowledgingTheLoadAndCreatesWhatTheServerReports) {
    EXPECT_EQ(server.calls, std::vector<std::string>{"CombatLoadComplete"});
    EXPECT_EQ(Battlefield::Instance.Get(), &B());
    EXPECT_EQ(SceneManager::gameMode, GameMode::Battlefield);
    Open();

    EXPECT_EQ(B().battleId, kBattle);
    EXPECT_EQ(B().battleGameMode, BattleGameMode::PvP3x3);
    ASSERT_TRUE(B().captureBaseInfo);
    EXPECT_EQ((*B().captureBaseInfo)[0], (std::array<int32_t, 5>{0, 0, 30, 2, 0}));
    EXPECT_EQ((*B().captureBaseInfo)[1], (std::array<int32_t, 5>{0, 0, 40, 3, 0}));

    ASSERT_EQ(B().unitsList.size(), 4u);
    Unit* self = UnitOf(kSelf);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(B().SelfUnit.Get(), self);
    EXPECT_EQ(self->objType, ObjectType::MainPlayer);
    EXPECT_EQ(self->GetGameObject()->Name(), "Me_" + Unit::GetUnitName(2, false));
    EXPECT_EQ(self->MapPosition(), Point(3, 9));
    EXPECT_EQ(battle->map->GetObjectsByCellIndex(Point(3, 9)), std::vector<BaseObject*>{self});
    EXPECT_TRUE(self->IsShown());
    EXPECT_EQ(self->playerNameLabel->Text(), "(3) Me");
    EXPECT_FLOAT_EQ(self->healthBarGO->FillAmount(), 1.f);

    EXPECT_FALSE(UnitOf(kAlly)->IsEnemyUnit());
    EXPECT_TRUE(UnitOf(kEnemy)->IsEnemyUnit());
    Unit* hidden = UnitOf(kHidden);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->IsShown());
    EXPECT_EQ(hidden->MapPosition(), Point::Unspecified);
    EXPECT_EQ(Object(kHidden), hidden);
    // A model the content does not have is built from the fallback tank.
    Play(Event("CreateOther", {Point(8, 8), Tank(603, "Odd", 77, 2)}));
    ASSERT_NE(UnitOf(603), nullptr);
    EXPECT_NE(Helper::FindChild(UnitOf(603)->GetGameObject(), "UnitModel"), nullptr);

    auto* box = dynamic_cast<MapItem*>(Object(kBox));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->MapPosition(), Point(6, 6));
    EXPECT_EQ(box->GetGameObject()->Name(), "bonus_box_4");
}

// The players lists are filled at the battle start: the own tank, and so every tank's side, is
// known by then whatever order the server created them in; each list keeps that order. The
// health bars take their side's picture, which the skin must have.
TEST_F(BattleController, AtTheBattleStartEachSideGetsItsListAndItsBarWhateverOrderTheTanksCameIn) {
    auto rows = [this](int list) { return B().battlefieldRecords[list]->GetTransform().Children().size(); };
    Play(Event("CombatConstants", {Value::Null(), Value::Int32Array({30, 40, 2, 3}), L(kBattle), I(2)}));
    Play(Event("CreateOther", {Point(4, 2), Tank(kEnemy, "Foe", 1, 2)}));
    Play(Event("CreateOther", {Point::Unspecified, Tank(kHidden, "Ghost", 5, 2)}));
    Play(Event("CreateOther", {Point(5, 9), Tank(kAlly, "Friend", 3, 1)}));
    Play(Event("CreateSelf", {Point(3, 9), Tank(kSelf, "Me", 2, 1)}));
    Run();
    EXPECT_EQ(rows(0) + rows(1), 0u);
    Play(Event("RoundStart", {I(45), I(1)}));
    Run();
    EXPECT_EQ(rows(0), 2u);
    EXPECT_EQ(rows(1), 2u);
    auto names = [this](int list) {
        std::vector<std::string> out;
        for (engine::Transform* row : B().battlefieldRecords[list]->GetTransform().Children()) {
            if (row->GetGameObject()->IsDestroyPending()) continue;
            out.push_back(Helper::FindChild(row->GetGameObject(), "playerName")->GetComponent<engine::ui::Label>()->Text());
        }
        return out;
    };
    // In the order the tanks were created.
    EXPECT_EQ(names(0), (std::vector<std::string>{"Friend", "Me"}));
    EXPECT_EQ(names(1), (std::vector<std::string>{"Foe", "Ghost"}));
    const std::string self = UnitOf(kSelf)->healthBarGO->SpriteName(), ally = UnitOf(kAlly)->healthBarGO->SpriteName(),
                      foe = UnitOf(kEnemy)->healthBarGO->SpriteName();
    EXPECT_TRUE(self != ally && ally != foe && foe != self) << self << " " << ally << " " << foe;
    for (int64_t guid : {kSelf, kAlly, kEnemy, kHidden}) EXPECT_TRUE(UnitOf(guid)->healthBarGO->IsValid()) << guid;
    // A tank that arrives later gets its row at once; one created again keeps a single row.
    Play(Event("CreateOther", {Point(8, 8), Tank(603, "Late", 2, 2)}));
    Play(Event("CreateOther", {Point(4, 3), Tank(kEnemy, "Foe", 1, 2)}));
    Run();
    EXPECT_EQ(names(1), (std::vector<std::string>{"Ghost", "Late", "Foe"}));  // the new Foe comes last
    EXPECT_EQ(names(0), (std::vector<std::string>{"Friend", "Me"}));
}

TEST_F(BattleController, ConstantsDecideTheBasesByModeAndSurviveAShortList) {
    struct Case {
        int32_t mode;
        std::optional<std::vector<int32_t>> capture;
        bool bases;
        float wait;
        bool warns;
    };
    const Case cases[] = {
        {1, std::vector<int32_t>{1, 2, 3, 4}, true, 6.001f, false},
        {4, std::vector<int32_t>{1, 2, 3, 4}, true, 6.001f, false},
        {6, std::vector<int32_t>{1, 2, 3, 4}, false, 9.001f, false},
        {0, std::nullopt, false, 6.001f, false},
        {2, std::vector<int32_t>{1, 2}, false, 6.001f, true},
        {2, std::nullopt, false, 6.001f, true},
    };
    for (const Case& c : cases) {
        engine::testing::LogCapture log;
        Play(Event("CombatConstants", {Value::Null(), c.capture ? Value::Int32Array(*c.capture) : Value::Null(), L(1),
                                       I(c.mode)}));
        EXPECT_EQ(B().captureBaseInfo.has_value(), c.bases) << c.mode;
        EXPECT_FLOAT_EQ(B().maxPacketWaitTime, c.wait) << c.mode;
        EXPECT_EQ(log.Contains(engine::log::Level::Warning, "no bases"), c.warns) << c.mode;
    }
    // A tank that blocks capturing is counted for its team; a team outside the table counts nowhere.
    Play(Event("CombatConstants", {Value::Null(), Value::Int32Array({1, 2, 3, 4}), L(1), I(2)}));
    Props blocker = Tank(801, "Block", 2, 2);
    blocker.emplace_back(Key::PassiveAbilityType, I(5));
    Play(Event("CreateOther", {Point(1, 1), blocker}));
    Props stray = Tank(802, "Stray", 2, 7);
    stray.emplace_back(Key::PassiveAbilityType, I(5));
    Play(Event("CreateOther", {Point(2, 1), stray}));
    EXPECT_EQ((*B().captureBaseInfo)[0][4], 0);
    EXPECT_EQ((*B().captureBaseInfo)[1][4], 1);
}

TEST_F(BattleController, ASecondCreateOfAGuidReplacesTheFirstAndASpecialTargetIsFlagged) {
    Open();
    engine::testing::LogCapture log;
    Play(Event("CreateOther", {Point(7, 3), Tank(kEnemy, "Foe", 1, 2)}));
    Run();
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "already on the battlefield"));
    EXPECT_TRUE(battle->map->GetObjectsByCellIndex(Point(4, 2)).empty());
    ASSERT_EQ(battle->map->GetObjectsByCellIndex(Point(7, 3)).size(), 1u);
    EXPECT_EQ(UnitOf(kEnemy)->MapPosition(), Point(7, 3));
    EXPECT_EQ(B().unitsList.size(), 4u);

    Play(Event("CreateOther", {Point(9, 3), Tank(803, "X", 10001, 2)}));
    EXPECT_TRUE(UnitOf(803)->CheckFlag(Unit::kObjectXFlag));
    // Other kinds of object are not created.
    Play(Event("CreateItem", {Point(1, 1), Props{{Key::Guid, L(804)}, {Key::TemplateId, I(999)}}}));
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "the default box stands in"));
    EXPECT_EQ(Object(804)->GetGameObject()->Name(), "bonus_box_default");
}

TEST_F(BattleController, BoxesCreatedDuringTheBattleWaitForTheAirdrop) {
    Open();
    Play(Event("RoundStart", {I(30), I(1)}));
    Play(Event("CreateItem", {Point(2, 2), Props{{Key::Guid, L(805)}, {Key::TemplateId, I(3)}}}));
    Play(Event("CreateItem", {Point(2, 3), Props{{Key::Guid, L(806)}, {Key::TemplateId, I(3)}, {Key::Flags, I(1)}}}));
    ASSERT_EQ(B().createBoxesInfo.size(), 1u);
    EXPECT_EQ(B().createBoxesInfo[0].pt, Point(2, 2));
    EXPECT_EQ(Object(805), nullptr);
    EXPECT_NE(Object(806), nullptr);
}

TEST_F(BattleController, DestructionWaitsForItsCellAndTakesEveryObjectThere) {
    Open();
    Play(Event("CreateItem", {Point(8, 5), Props{{Key::Guid, L(807)}, {Key::TemplateId, I(2)}}}));
    // The ally drives onto the box's cell: both are to go when the replay reaches it.
    battle->map->MoveObject(UnitOf(kAlly), Point(8, 5));
    ASSERT_EQ(battle->map->GetObjectsByCellIndex(Point(8, 5)).size(), 2u);
    Play(Event("Destroy", {L(kBox)}));
    Play(Event("Destroy", {L(807)}));
    Play(Event("Destroy", {L(kAlly)}));
    Run();
    EXPECT_NE(Object(kBox), nullptr);  // nothing goes at once
    B().DestroyObjectAtPoint(Point(6, 6));
    Run();
    EXPECT_EQ(Object(kBox), nullptr);
    EXPECT_TRUE(battle->map->GetObjectsByCellIndex(Point(6, 6)).empty());
    B().DestroyObjectAtPoint(Point(8, 5));
    Run();
    EXPECT_EQ(Object(807), nullptr);
    EXPECT_EQ(Object(kAlly), nullptr);
    EXPECT_EQ(UnitOf(kAlly), nullptr);
    EXPECT_TRUE(battle->map->GetObjectsByCellIndex(Point(8, 5)).empty());
    EXPECT_TRUE(B().destroyObjectsList.empty());
    // A destroy for an object that does not exist is dropped.
    Play(Event("Destroy", {L(4242)}));
    B().DestroyObjectAtPoint(Point(0, 0));
    EXPECT_NE(Object(kSelf), nullptr);
}

TEST_F(BattleController, DestructionsOfANewerRoundWaitForItsEnd) {
    Open();
    Play(Event("RoundStart", {I(30), I(1)}));
    B().packetsQueueLastRoundNum = 2;  // a newer round waits in the replay
    Play(Event("Destroy", {L(kEnemy)}));
    EXPECT_TRUE(B().destroyObjectsList.empty());
    EXPECT_EQ(B().destroyGuidsList[2], std::vector<int64_t>{kEnemy});
    Play(Event("RoundStart", {I(30), I(2)}));
    Play(Event("RoundEnd"));
    EXPECT_EQ(B().destroyObjectsList.size(), 1u);
    // The next round start waits out the pause after the round end, then takes the wreck.
    Play(Event("RoundStart", {I(30), I(3)}));
    Run();
    EXPECT_NE(Object(kEnemy), nullptr);
    battle->tw.RunFor(2.2f);
    EXPECT_EQ(Object(kEnemy), nullptr);
}

TEST_F(BattleController, ReadyOfTheOwnTankEndsItsTurnAndOthersChangeNothing) {
    Open();
    Play(Event("RoundStart", {I(30), I(1)}));
    Play(Event("ShowReady", {L(kAlly), I(1)}));
    Play(Event("ShowReady", {L(kSelf), I(0)}));
    EXPECT_FALSE(B().isSelfRoundReady);
    EXPECT_TRUE(B().endRoundBtn->IsEnabled());
    Play(Event("ShowReady", {L(kSelf), I(1)}));
    EXPECT_TRUE(B().isSelfRoundReady);
    EXPECT_FALSE(B().endRoundBtn->IsEnabled());
    EXPECT_FALSE(battle->input->EnableMovingInput());
}

using BattleControllerInWindow = InWindow<BattleController>;

TEST_F(BattleControllerInWindow, TheEndTurnAnswerUnlocksAndARefusalGivesTheTurnBack) {
    Open();
    Play(Event("RoundStart", {I(30), I(4)}));
    ASSERT_TRUE(ClickEndTurn());
    EXPECT_EQ(server.calls.back(), "EndTurn(1,4)");
    EXPECT_TRUE(SceneManager::LockControls());
    EXPECT_FALSE(B().endRoundBtn->IsEnabled());

    Play(Response("EndTurn", 0, {I(2), I(4)}));
    EXPECT_FALSE(SceneManager::LockControls());
    EXPECT_FALSE(B().endRoundBtn->IsEnabled());

    engine::testing::LogCapture log;
    Play(Response("EndTurn", 3, {I(2), I(4)}));
    EXPECT_FALSE(SceneManager::LockControls());
    EXPECT_TRUE(B().endRoundBtn->IsEnabled());
    EXPECT_TRUE(battle->input->EnableMovingInput());
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "the turn goes on"));
    // A refusal for a round that is over gives nothing back.
    Play(Event("RoundEnd"));
    Play(Response("EndTurn", 3, {I(2), I(4)}));
    EXPECT_FALSE(B().endRoundBtn->IsEnabled());
}

TEST_F(BattleController, LeavingAsksThenSendsLeaveCombatAndGoLobby) {
    Open();
    B().OnExitBattleBtnClick();
    ConfirmWindowInfoRef info = B().exitRequest;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->confirmBtnType, ConfirmBtnType::YesNo);
    EXPECT_EQ(info->title, Helper::Localize("ExitBattleTitle_Alive"));
    EXPECT_EQ(info->text, Helper::Localize("ExitBattleAsk_Alive"));

    info->resultCode = ConfirmWindowControl::CancelBtn;
    info->WindowClosed.Emit(info);
    EXPECT_EQ(server.calls.size(), 1u);
    EXPECT_EQ(B().exitRequest, nullptr);
    B().OnExitBattleBtnClick();
    info = B().exitRequest;
    info->resultCode = ConfirmWindowControl::OkBtn;
    info->WindowClosed.Emit(info);
    EXPECT_EQ(server.calls.back(), "LeaveCombat");
    EXPECT_TRUE(SceneManager::LockControls());
    EXPECT_FALSE(B().endRoundBtn->GetGameObject()->ActiveSelf());

    engine::testing::LogCapture log;
    Play(Response("LeaveCombat", 5));
    EXPECT_FALSE(SceneManager::LockControls());
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "Battlefield.OnLeaveBattlefieldResult code=5"));
    Play(Response("LeaveCombat", 0));
    EXPECT_EQ(server.calls.back(), "GoLobby");
    EXPECT_TRUE(SceneManager::LockControls());
}

TEST_F(BattleController, TheExitButtonIsRefusedWhileLockedInATutorialOrWithoutATank) {
    B().OnExitBattleBtnClick();  // no own tank yet
    Open();
    SceneManager::SetLockControls(true);
    B().OnExitBattleBtnClick();
    SceneManager::SetLockControls(false);
    ClientQueries::tutorialRunning = [] { return true; };
    B().OnExitBattleBtnClick();
    ClientQueries::tutorialRunning = {};
    EXPECT_EQ(B().exitRequest, nullptr);
    // A dead tank is asked the other question.
    Play(Event("Update", {L(kSelf), I(0), Props{{Key::Health, I(0)}}}));
    B().OnExitBattleBtnClick();
    ASSERT_NE(B().exitRequest, nullptr);
    EXPECT_EQ(B().exitRequest->title, Helper::Localize("ExitBattleTitle"));
}

TEST_F(BattleController, TheSeamHearsTheRoundsAndSavedSettingsReachTheBattleWhileItLives) {
    Open();
    std::vector<std::pair<char, int32_t>> told;
    // The listeners hold the test's own list: they go with the test, before later tests emit.
    Listening started(ClientEvents::roundStarted, [&](int32_t n) { told.emplace_back('S', n); });
    Listening ended(ClientEvents::roundEnded, [&](int32_t n) { told.emplace_back('E', n); });
    Play(Event("RoundStart", {I(30), I(1)}));
    Play(Event("RoundEnd"));
    Play(Event("RoundStart", {I(30), I(2)}));
    battle->tw.RunFor(2.2f);  // the next round starts after the pause that follows a round's end
    EXPECT_EQ(told, (std::vector<std::pair<char, int32_t>>{{'S', 1}, {'E', 1}, {'S', 2}}));

    for (bool shown : {true, false}) {
        GlobalSettings::SetBool("ShowHPValue", shown);
        ClientEvents::settingsChanged.Emit();
        EXPECT_EQ(B().showHPValue, shown);
    }
    // Gone with the battle: a later save reaches nothing (a call into the destroyed controller
    // would stop the sanitizer).
    battle->tw.GetWorld().Destroy(B().GetGameObject());
    Run();
    EXPECT_TRUE(ClientEvents::settingsChanged.Empty());
    ClientEvents::settingsChanged.Emit();
}

TEST_F(BattleController, AKitConsumableUsedOutsideTheTutorialIsToldWithItsTankAndSlot) {
    Open();
    std::vector<std::array<int32_t, 3>> told;
    Listening used(ClientEvents::battleConsumeUsed, [&](int32_t tank, int32_t slot, int32_t consume) {
        told.push_back({tank, slot, consume});
    });
    B().itemsList[1] = {0, 7, 9};
    ClientQueries::tutorialRunning = [] { return true; };
    B().OnUseConsumeResult(0, 9, 1);
    ClientQueries::tutorialRunning = {};
    EXPECT_TRUE(told.empty());
    B().OnUseConsumeResult(0, 7, 1);
    EXPECT_EQ(told, (std::vector<std::array<int32_t, 3>>{{B().SelfUnitInfo->TemplateId(), 1, 7}}));
    EXPECT_EQ(B().itemsList[1], (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(BattleController, ResultsOfThisBattleAreHandedToTheResultsWindow) {
    Open();
    // The common part: own guid, level, experience, time, base points and needs, silver, rounds,
    // game mode, experience and silver bases, battle id.
    auto common = [](int64_t battleId) {
        return Row{L(kSelf), I(1), I(250), I(60), I(0), I(0), I(0), I(0), I(900), I(3), I(5), I(250), I(900), L(battleId)};
    };
    const Rows team{Row{L(kSelf), I(1), S("Me"), I(1001), I(30), I(1), I(40), I(900), Value::Int32Array({}), I(0),
                        I(5), L(0)}};
    Play(Event("CombatResults", {Value::MakeRow(common(1234)), Value::MakeRowArray(team), Value::MakeRowArray({})}));
    EXPECT_EQ(B().combatResults, nullptr);  // another battle's results
    Play(Event("CombatResults", {Value::MakeRow(common(kBattle)), Value::MakeRowArray(team), Value::MakeRowArray({})}));
    auto results = std::dynamic_pointer_cast<CombatResultWindowInfo>(B().combatResults);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->battleId, kBattle);
    EXPECT_EQ(results->TeamRows(0).size(), 1u);
    ASSERT_NE(CombatResultWindow::Instance, nullptr);
    // The window is asked for through the window queue; this scene has no manager to run it, so
    // the request is shown as the queue would show it.
    ASSERT_FALSE(WindowsQueue::Requests().empty());
    ASSERT_EQ(WindowsQueue::Requests().back(), B().combatResults);
    CombatResultWindow::Instance->WindowBase::Show(WindowsQueue::Requests().back(), true);
    Run(5);
    EXPECT_EQ(CombatResultWindow::Instance->wndInfo, B().combatResults);
    EXPECT_FALSE(B().unitsParentGO->ActiveSelf());
    EXPECT_FALSE(battle->input->EnableMovingInput());
}

TEST_F(BattleController, TheRoundTimerCountsDownInRealTimeAndStopsAtZero) {
    Open();
    Play(Event("RoundStart", {I(12), I(1)}));
    Run();
    EXPECT_EQ(B().timerTimeLbl->Text(), "0:11");
    EXPECT_EQ(B().roundsCounterLbl->Text(), "1");
    engine::Time::SetTimeScale(0.f);  // the timer runs on real time, the game clock stands
    battle->tw.RunFor(7.f);
    EXPECT_EQ(B().timerTimeLbl->Text(), "0:04");
    EXPECT_EQ(B().timerTimeLbl->Color(), TextThemeController::GetColorTheme(TextColorTheme::RedText));
    EXPECT_TRUE(B().isTimeAlarmStarted);
    battle->tw.RunFor(6.f);
    EXPECT_EQ(B().timerTimeLbl->Text(), "0:00");
    EXPECT_FLOAT_EQ(B().timerProgress->FillAmount(), 0.f);
    EXPECT_EQ(B().roundEndTime, 0.0);
    engine::Time::SetTimeScale(1.f);
}

// The bar's fill stands on whole pixels of its length (or is full), so that it changes, and the
// battle is drawn again, once per pixel rather than every frame.
TEST_F(BattleController, TheTimerBarMovesInWholePixels) {
    Open();
    Play(Event("RoundStart", {I(90), I(1)}));
    Run();
    engine::ui::Sprite& bar = *B().timerProgress;
    const float length = bar.ScreenRect().Width();
    ASSERT_GT(length, 10.f);
    engine::Time::SetTimeScale(0.f);
    int changes = 0;
    float last = bar.FillAmount();
    for (int frame = 0; frame < 120; ++frame) {
        battle->tw.RunFrames(1);
        const float pixels = bar.FillAmount() * length;
        if (bar.FillAmount() < 1.f) {
            EXPECT_NEAR(pixels, std::round(pixels), 1e-3f) << "frame " << frame;
        }
        if (bar.FillAmount() != last) ++changes;
        last = bar.FillAmount();
    }
    // Two seconds of a 90-second round move the bar by length / 45 pixels.
    EXPECT_LE(changes, static_cast<int>(std::ceil(length / 45.f)) + 1);
    EXPECT_GT(changes, 0);
    engine::Time::SetTimeScale(1.f);
}

// A window that shows every frame it is handed and counts them: a frame is handed over only
// when the picture differs from the one on screen.
class FrameCounter final : public engine::render::Backend {
public:
    std::string_view Name() const override { return "frame counter"; }
    void PollEvents() override {}
    int Width() const override { return 1280; }
    int Height() const override { return 720; }
    void Draw(const engine::render::DrawList&) override { ++frames; }
    unsigned long FramesDrawn() const override { return frames; }
    unsigned long frames = 0;
};

// With the camera still and the round timer running, the battle is drawn again only when the
// bar's fill reaches another pixel or the time shown changes, not on the frames between.
TEST_F(BattleController, ARunningTimerDrawsAFrameOnlyWhenTheBarOrTheTimeShownChanges) {
    Open();
    FrameCounter window;
    engine::World& world = battle->tw.GetWorld();
    world.SetBackend(&window);
    Play(Event("RoundStart", {I(90), I(1)}));
    Run(30);  // what the round's start set moving comes to rest
    engine::ui::Sprite& bar = *B().timerProgress;
    int still = 0, moved = 0;
    for (int frame = 0; frame < 240; ++frame) {
        const float fill = bar.FillAmount();
        const std::string shown = B().timerTimeLbl->Text();
        const unsigned long before = window.frames;
        Run();
        const bool changed = bar.FillAmount() != fill || B().timerTimeLbl->Text() != shown;
        EXPECT_EQ(window.frames - before, changed ? 1u : 0u) << "frame " << frame;
        ++(changed ? moved : still);
    }
    world.SetBackend(nullptr);
    // Four seconds of a 90-second round: the bar crosses a few pixels, the label shows four
    // times, and most frames change nothing.
    EXPECT_GE(moved, 4);
    EXPECT_GT(still, 10 * moved);
}

TEST_F(BattleController, TheHealthBarCarriesAMarkPerFiftyHealthUpToItsCap) {
    Open();
    Unit* enemy = UnitOf(kEnemy);
    struct Case {
        int32_t maxHealth;
        int marks;
    };
    const Case cases[] = {{50, 0}, {51, 1}, {160, 3}, {200, 3}, {400, 7}, {2000000, Unit::kMaxSectorMarks}};
    for (const Case& c : cases) {
        Play(Event("Update", {L(kEnemy), I(0), Props{{Key::MaxHealth, I(c.maxHealth)}}}));
        Run();
        EXPECT_EQ(enemy->SectorMarkCount(), c.marks) << c.maxHealth;
    }
    // Marks sit at 124 / (m / 50) x i - 62; the fourth is wider.
    Play(Event("Update", {L(kEnemy), I(0), Props{{Key::MaxHealth, I(400)}}}));
    Run();
    engine::GameObject* bg = Helper::FindChild(enemy->unitBar.Get(), "bg");
    std::vector<engine::Transform*> marks;
    for (engine::Transform* t : bg->GetTransform().Children()) {
        if (t->GetGameObject()->Name() == "hp_bar_sector") marks.push_back(t);
    }
    ASSERT_EQ(marks.size(), 7u);
    EXPECT_NEAR(marks[0]->LocalPosition().x, 124.f / 8.f - 62.f, 1e-4f);
    EXPECT_FLOAT_EQ(marks[3]->LocalScale().x, 2.4f);
    EXPECT_FLOAT_EQ(marks[2]->LocalScale().x, 1.f);
}

TEST_F(BattleController, HealthUpdatesRedrawTheBarAndZeroHealthIsDeath) {
    Open();
    B().OnBattleStart();  // gives the tanks their rows in the players lists
    Unit* ally = UnitOf(kAlly);
    B().showHPValue = true;
    ally->updateUnitBarInfo();
    Play(Event("Update", {L(kAlly), I(0), Props{{Key::Health, I(150)}}}));
    EXPECT_FLOAT_EQ(ally->healthBarGO->FillAmount(), 0.75f);
    EXPECT_EQ(ally->hpValueLabel->Text(), "150/200");
    // A value beyond the maximum is drawn full, never past the bar.
    Play(Event("Update", {L(kAlly), I(0), Props{{Key::Health, I(900)}}}));
    EXPECT_FLOAT_EQ(ally->healthBarGO->FillAmount(), 1.f);
    EXPECT_EQ(ally->hpValueLabel->Text(), "200/200");

    Play(Event("Update", {L(kAlly), I(0), Props{{Key::Health, I(0)}}}));
    EXPECT_TRUE(ally->IsDead());
    EXPECT_FALSE(Helper::FindChild(ally->unitModel.Get(), "alive")->ActiveSelf());
    EXPECT_TRUE(Helper::FindChild(ally->unitModel.Get(), "dead")->ActiveSelf());
    EXPECT_FALSE(ally->unitBar->ActiveSelf());
    EXPECT_FALSE(Helper::FindChild(ally->battlefieldRecord.Get(), "liveState")->ActiveSelf());

    engine::testing::LogCapture log;
    Play(Event("Update", {L(kAlly), I(0), Props{{Key::Health, I(20)}}}));
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "Unit.OnHealthUpdate unit resurected from prevValue=0 to health=20"));

    // The own tank's death ends its orders.
    Play(Event("Update", {L(kSelf), I(0), Props{{Key::Health, I(0)}}}));
    EXPECT_FALSE(B().selfUnitAlive);
}

TEST_F(BattleController, BarsFollowTheDisplaySettings) {
    Open();
    Unit* enemy = UnitOf(kEnemy);
    struct Case {
        bool name, hp;
        float nameY, hpY, gridY;
    };
    const Case cases[] = {{true, false, -50.f, -76.f, -10.f}, {true, true, -26.f, -52.f, 14.f},
                          {false, false, -50.f, -76.f, -44.f}, {false, true, -26.f, -52.f, -20.f}};
    for (const Case& c : cases) {
        B().showPlayerName = c.name;
        B().showHPValue = c.hp;
        enemy->updateUnitBarInfo();
        EXPECT_EQ(enemy->playerNameLabel->GetGameObject()->ActiveSelf(), c.name);
        EXPECT_EQ(enemy->hpValueLabel->GetGameObject()->ActiveSelf(), c.hp);
        EXPECT_FLOAT_EQ(enemy->playerNameLabel->GetGameObject()->GetTransform().LocalPosition().y, c.nameY);
        EXPECT_FLOAT_EQ(enemy->hpValueLabel->GetGameObject()->GetTransform().Parent()->LocalPosition().y, c.hpY);
        EXPECT_FLOAT_EQ(enemy->bufsListGrid->GetTransform().LocalPosition().y, c.gridY);
    }
}

TEST(UnitNames, NamesComeFromTheTextTableOrFallBackToTheirKey) {
    engine::testing::TestWorld tw(engine::testing::SourceContentDir());
    engine::ui::Localization::LoadFromContent(tw.GetContent());
    EXPECT_EQ(Unit::GetUnitName(15, false), "Warden Medium");
    EXPECT_EQ(Unit::GetUnitName(15, true), "Warden\nMedium");
    EXPECT_EQ(Unit::GetUnitShortName(15), "Warden");
    EXPECT_EQ(Unit::GetUnitShortName(5), Unit::GetUnitName(5, false));  // no short name: the name
    EXPECT_EQ(Unit::GetUnitName(4711, true), "UnitName_4711");
    EXPECT_EQ(Unit::GetUnitShortName(4711), "UnitName_4711");
    EXPECT_TRUE(Unit::IsObjectX(10001));
    EXPECT_TRUE(Unit::IsObjectX(10002));
    EXPECT_FALSE(Unit::IsObjectX(10003));
}

TEST(BattleTimer, TextColourAndFillFollowTheRemainingTime) {
    struct Case {
        double remaining;
        int32_t roundTime;
        const char* text;
        bool red;
        float fill;
    };
    const Case cases[] = {
        {75.4, 90, "1:15", false, 75.4f / 90.f}, {10.0, 30, "0:10", false, 1.f / 3.f}, {6.0, 30, "0:06", false, 0.2f},
        {5.99, 30, "0:05", true, 5.99f / 30.f},  {0.0, 30, "0:00", true, 0.f},          {-3.0, 30, "0:00", true, 0.f},
        {600.0, 0, "10:00", false, 0.f},
    };
    for (const Case& c : cases) {
        Battlefield::TimerView v = Battlefield::TimerViewFor(c.remaining, c.roundTime);
        EXPECT_EQ(v.text, c.text) << c.remaining;
        EXPECT_EQ(v.red, c.red) << c.remaining;
        EXPECT_NEAR(v.fill, c.fill, 1e-5f) << c.remaining;
    }
}

}  // namespace
