// Every request that locks the controls until its answer (fight, shop, mail, kit, missions,
// skills, rename, binding, votes): once the answer has come, its deadline is over. Running well past the 20 s after the answer shows no "no answer" dialog and leaves no
// wait behind; a fight request that is never answered gives the controls back at its deadline.
#include "core/AnswerDeadline.h"
#include "core/ConfirmWindow.h"
#include "engine/testing/LogCapture.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/Button.h"
#include "lobby/ConsumesWindow.h"
#include "lobby/SkillsWindow.h"
#include "login/AccountBinding.h"
#include "profile/ChangeNameWindow.h"
#include "profile/CombatResultRecord.h"
#include "profile/CombatResultWindow.h"
#include "profile/CombatResultWindowInfo.h"
#include "lobby/ShopOperations.h"
#include "net/ClientManager.h"
#include "net/PacketsReceiver.h"
#include "profile/CombatMissionsWindow.h"
#include "profile/PostWindow.h"
#include "tests/fixtures/NullServerEmulator.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using namespace lobbytest;

// ConfirmWindow is one shared dialog, so being shown is not enough: the title is compared with the
// localized text of the deadline's key. A rename confirmation or the guest's bind question gives
// false, as does a window with no info set.
bool DeadlineDialogShown() {
    ConfirmWindow* w = ConfirmWindow::Instance.Get();
    return w && w->IsShown() && w->WndInfo() && w->WndInfo()->title == Helper::Localize(AnswerDeadline::TitleKey);
}

// A server that finds no battle: it answers the fight request and searches on.
struct SearchingServer : NullServerEmulator {
    void SendFightRequest(int32_t mode, int32_t scene, int32_t tank) override {
        // The answer is handled inside the request, before SendFightRequest returns, so a caller
        // must have begun its wait by then. Mode, scene and tank are echoed back unchanged.
        PacketsReceiver::OnFightRequestResult(0, mode, scene, tank);
    }
};
// Lives at namespace scope because the "fight" entry leaves IServerEmulator::Instance pointing
// here after its lambda returns. The test runs on for many seconds with that pointer, until
// TearDown clears it.
SearchingServer gSearching;

struct Request {
    // Also becomes the last part of the test's name, so it must be unique and hold only letters,
    // digits or underscores.
    const char* what;
    // Sends the request the way its screen does and runs until its answer has been handled.
    std::function<::testing::AssertionResult(engine::testing::TestWorld&)> askAndAnswer;
};

::testing::AssertionResult Until(engine::testing::TestWorld& tw, std::function<bool()> done, const char* what) {
    // Failures come back as a result naming the step that never happened. The entries return a
    // value, so they cannot use ASSERT macros; the test asserts on what they return.
    return tw.RunUntil(std::move(done), 900) ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << what;
}

// Each entry runs as its own test in a newly entered lobby, so none depends on what another left
// behind. The suite is sized from this array: a new row here is a new test.
const Request kRequests[] = {
    {"fight", [](engine::testing::TestWorld& tw) {
         Lobby* lobby = Lobby::Instance.Get();
         // Swapped in only now, because the emulator installed by SetUp was needed to reach the
         // lobby.
         IServerEmulator::Instance = &gSearching;
         // Must come before the send: SearchingServer answers within the call, and a wait begun
         // afterwards would have no answer left to end it.
         lobby->BeginFightRequestWait();
         ClientManager::SendFightRequest(5, -1, lobby->SelectedTank()->TemplateId());
         return Until(tw, [] { return Lobby::PrepareBattleInfo.IsWaitingForFight() && !SceneManager::LockControls(); }, "searching");
     }},
    {"shop", [](engine::testing::TestWorld& tw) {
         ShopOperations::SendBuy(ShopItemType::BuySilver, 1, ShopCurrency::Gold, 0);
         return Until(tw, [] { return !SceneManager::LockControls(); }, "bought");
     }},
    {"mail", [](engine::testing::TestWorld& tw) {
         Lobby::Instance->OnMenuMessagesClick();
         // Opening the window is itself the request. The window must be shown as well as the
         // controls free, since free controls alone also describe the lobby before the click.
         return Until(tw, [] { return PostWindow::Instance && PostWindow::Instance->IsShown() && !SceneManager::LockControls(); }, "listed");
     }},
    {"kit", [](engine::testing::TestWorld& tw) {
         Lobby::Instance->OnConsumeItemClick(Helper::FindInScene("ConsumeItem_0"));
         // Opening this window has a wait of its own. It has to be over, with item 5 present,
         // before OK is pressed, so that the unlock awaited afterwards belongs to storing the kit.
         if (!tw.RunUntil([] {
                 ConsumesWindow* w = ConsumesWindow::Instance.Get();
                 return w && w->ProcessState() == WindowProcessState::Shown && w->GetShopConsumeItem(5) && !SceneManager::LockControls();
             }, 900))
             return ::testing::AssertionFailure() << "no kit window";
         ConsumesWindow::Instance->OnOkClick();
         return Until(tw, [] { return !SceneManager::LockControls(); }, "kit stored");
     }},
    {"missions", [](engine::testing::TestWorld& tw) {
         Lobby::Instance->OnMenuDailyClick();
         if (!tw.RunUntil([] { return CombatMissionsWindow::Instance && CombatMissionsWindow::Instance->ProcessState() == WindowProcessState::Shown; }, 900))
             return ::testing::AssertionFailure() << "no missions window";
         tw.RunFor(16.0);  // the test world's box is ready after 15 s
         CombatMissionsWindow::Instance->OnOpenBox(Helper::FindChild(CombatMissionsWindow::Instance->Item(0), "OpenBtn"));
         return Until(tw, [] { return !SceneManager::LockControls(); }, "box opened");
     }},
    {"skills", [](engine::testing::TestWorld& tw) {
         HangarItem* tank = Lobby::Instance->SelectedTank();
         // Points and upgrades are written to the selected tank before the window opens, so it
         // opens on a tank that has points to spend.
         tank->tankInfo->SetProperty(ObjectProperty::SkillPoints, engine::peer::Value::Int32(5));
         tank->tankInfo->SetProperty(ObjectProperty::SkillUpgrades, engine::peer::Value::Int32Array({-1, -101, -201, -301}));
         Lobby::Instance->OnMenuSkillsClick();
         if (!tw.RunUntil([] {
                 SkillsWindow* w = SkillsWindow::Instance.Get();
                 // A selected skill is waited for because OnUpgradeSkill is called without naming
                 // one.
                 return w && w->ProcessState() == WindowProcessState::Shown && w->SelectedSkill();
             }, 900))
             return ::testing::AssertionFailure() << "no skills window";
         SkillsWindow::Instance->OnUpgradeSkill();
         return Until(tw, [] { return !SceneManager::LockControls(); }, "skill upgraded");
     }},
    {"rename", [](engine::testing::TestWorld& tw) {
         ChangeNameWindow::Show();
         if (!tw.RunUntil([] { return ChangeNameWindow::Instance && ChangeNameWindow::Instance->ProcessState() == WindowProcessState::Shown; }, 900))
             return ::testing::AssertionFailure() << "no rename window";
         engine::GameObject* w = ChangeNameWindow::Instance->GetGameObject();
         Helper::FindChild(w, "PlayerNameInput")->GetComponent<engine::ui::TextInput>()->SetValue("Commander");
         ChangeNameWindow::Instance->OnOkClick();
         // OK in the rename window leads to a second dialog, which must be confirmed too. This
         // wait relies on EnterLobby having closed the bind question: it uses the same
         // ConfirmWindow and would satisfy the condition at once.
         if (!tw.RunUntil([] { return ConfirmWindow::Instance && ConfirmWindow::Instance->ProcessState() == WindowProcessState::Shown; }, 900))
             return ::testing::AssertionFailure() << "no confirmation";
         Helper::FindChild(ConfirmWindow::Instance->GetGameObject(), "OkBtn")->GetComponent<engine::ui::Button>()->Clicked.Emit();
         // Checking the player's name as well as the waiting flag shows that the rename was
         // applied, not merely that the window stopped waiting.
         return Until(tw, [] { return !ChangeNameWindow::Instance->IsWaiting() && MainPlayer::MainPlayerInfo()->GetStringProperty(ObjectProperty::Name) == "Commander"; }, "renamed");
     }},
    {"binding", [](engine::testing::TestWorld& tw) {
         BindAccountWindow::Show();
         if (!tw.RunUntil([] { return BindAccountWindow::Instance && BindAccountWindow::Instance->ProcessState() == WindowProcessState::Shown; }, 900))
             return ::testing::AssertionFailure() << "no binding window";
         engine::GameObject* w = BindAccountWindow::Instance->GetGameObject();
         Helper::FindChild(w, "EmailLoginLine")->GetComponent<engine::ui::Toggle>()->Set(true);
         // Both password fields get the same text. The name is compared through std::string
         // because == on two const char* would compare addresses.
         for (const char* field : {"EmailInput", "PasswordInput", "Password2Input"})
             Helper::FindChild(w, field)->GetComponent<engine::ui::TextInput>()->SetValue(field == std::string("EmailInput") ? "tanker@example.com" : "Secret-Pass-91");
         BindAccountWindow::Instance->OnOkClick();
         return Until(tw, [] { return BindAccountWindow::IsBound() && !BindAccountWindow::Instance->IsWaiting() && !SceneManager::LockControls(); }, "bound");
     }},
    {"vote", [](engine::testing::TestWorld& tw) {
         using engine::peer::Value;
         const int64_t self = MainPlayer::Guid();
         const engine::peer::Row common = {Value::Int64(self), Value::Int32(3), Value::Int32(120), Value::Int32(65), Value::Int32(0), Value::Int32(0), Value::Int32(15),
                                           Value::Int32(15), Value::Int32(900), Value::Int32(7), Value::Int32(5), Value::Int32(100), Value::Int32(800), Value::Int64(42)};
         // Rows are read by position, so the order of values matters. Only guid and name differ
         // between players; the guid is what later picks out the ally.
         auto player = [](int64_t guid, const char* name) {
             return engine::peer::Row{Value::Int64(guid), Value::Int32(1), Value::String(name), Value::Int32(1001), Value::Int32(10), Value::Int32(0),
                                      Value::Int32(10), Value::Int32(10), Value::Int32Array({101}), Value::Int32(0), Value::Int32(5), Value::Int64(0)};
         };
         const std::vector<engine::peer::Row> own{player(self, "Me"), player(11, "Ally")}, enemies{player(21, "Foe")};
         // Votes are cast, and answered, in the battle scene only: the world plays that scene's mode.
         SceneManager::gameMode = GameMode::Battlefield;
         // The results window is created by hand because the world is still in the lobby scene;
         // the next line already uses its Instance.
         Helper::CreateChild(SceneManager::sceneSpecificRoot.Get(), "GUI/Battlefield/CombatResultWindow", false);
         CombatResultWindow::Instance->Show(std::make_shared<CombatResultWindowInfo>(&common, &own, &enemies));
         if (!tw.RunUntil([] { return CombatResultWindow::Instance->ProcessState() == WindowProcessState::Shown; }, 900))
             return ::testing::AssertionFailure() << "no results window";
         CombatResultRecord* ally = nullptr;
         // The ally is found by guid 11, the one given in `own`, so the order in which the window
         // lists its rows does not matter.
         for (auto* record : CombatResultWindow::Instance->GetGameObject()->GetComponentsInChildren<CombatResultRecord>(true))
             if (record->Guid() == 11) ally = record;
         if (!ally) return ::testing::AssertionFailure() << "no ally's row";
         ally->SetRecordLikeState(1);
         ::testing::AssertionResult voted = Until(tw, [] { return !SceneManager::LockControls(); }, "voted");
         // The result is kept in `voted` so that the lobby's mode is back before the test runs on
         // past the deadline.
         SceneManager::gameMode = GameMode::Lobby;
         return voted;
     }},
};

class DeadlineWorld : public LobbyWorld {
protected:
    // In the lobby, with what its entry shows (the guest's bind question) out of the way.
    void EnterLobby() {
        PlayAsNewGuest();
        // Larger steps are set only once the lobby is ready. At 0.25 s a step, the 25 s run after
        // an answer takes 100 steps.
        tw->SetStep(0.25);
        tw->RunFor(1.0);
        // The later checks look at this same dialog, so it has to be closed first, with a few
        // frames for the closing to take effect.
        ConfirmWindow::Instance->Close(true);
        tw->RunFrames(5);
    }
};

// The parameter is an index into kRequests, so the test body and the name generator look up the
// same row.
class AnsweredRequest : public DeadlineWorld, public ::testing::WithParamInterface<size_t> {};

TEST_P(AnsweredRequest, LeavesNoDeadlineRunning) {
    const Request& r = kRequests[GetParam()];
    SCOPED_TRACE(r.what);
    EnterLobby();
    // Capturing starts after the lobby is entered, so lines logged on the way in are not searched.
    engine::testing::LogCapture log;
    ASSERT_TRUE(r.askAndAnswer(*tw));
    // Counted from the answer, 20 + 5 = 25 s. The request went out earlier still, so a deadline
    // left running would have expired by the end.
    tw->RunFor(AnswerDeadline::DefaultSeconds + 5.0);
    // An empty list is not proof by itself, since an expired wait leaves it empty too; the dialog
    // and log checks below cover that case. front() is evaluated only when the expectation fails,
    // which means the list has an entry.
    EXPECT_TRUE(AnswerDeadline::Waiting().empty()) << AnswerDeadline::Waiting().front();
    EXPECT_FALSE(DeadlineDialogShown());
    EXPECT_FALSE(log.Contains("AnswerDeadline - no answer"));
}

// Range leaves out its end, so nine entries give indices 0 to 8. The generator turns index 0 into
// "fight" in the test's name.
INSTANTIATE_TEST_SUITE_P(Requests, AnsweredRequest, ::testing::Range<size_t>(0, std::size(kRequests)),
                         [](const auto& info) { return std::string(kRequests[info.param].what); });

struct SilentServer : NullServerEmulator {
    // Counts the request and calls no handler, so only the deadline can end the wait.
    void SendFightRequest(int32_t, int32_t, int32_t) override { ++asked; }
    int asked = 0;
};


// A fixture of its own, because AnsweredRequest works only with a parameter.
class UnansweredFight : public DeadlineWorld {};

TEST_F(UnansweredFight, GivesTheControlsBackAtItsDeadline) {
    EnterLobby();
    SilentServer server;
    IServerEmulator::Instance = &server;
    Lobby* lobby = Lobby::Instance.Get();
    lobby->BeginFightRequestWait();
    ClientManager::SendFightRequest(5, -1, lobby->SelectedTank()->TemplateId());
    // Shows that the request reached the server, so the silence that follows is a missing answer
    // and not a request that was never sent.
    ASSERT_EQ(server.asked, 1);
    // The two runs straddle the deadline: 20 - 1 = 19 s with the controls still locked, then 2 s
    // more, 21 s, with them free.
    tw->RunFor(AnswerDeadline::DefaultSeconds - 1.0);
    EXPECT_TRUE(SceneManager::LockControls());  // still waiting
    tw->RunFor(2.0);
    EXPECT_FALSE(SceneManager::LockControls());
    EXPECT_TRUE(AnswerDeadline::Waiting().empty());
    // The dialog is given time to appear, while the unlock and the empty list are expected at
    // once.
    EXPECT_TRUE(tw->RunUntil([] { return DeadlineDialogShown(); }, 120));
    // `server` is a local, so the pointer is cleared before it goes out of scope. The fixture's
    // TearDown clears it too, but only after the base TearDown has run.
    IServerEmulator::Instance = nullptr;
}

}  // namespace
