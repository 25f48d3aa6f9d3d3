// The profile window against the loopback game server: records that do not fit, sent over the
// wire after a guest log-in, are dropped with a warning and never read into the window, while
// the good records around them are shown.
#include <mutex>

#include "core/ConfirmWindow.h"
#include "engine/ui/Sprite.h"
#include "net/MainPlayer.h"
#include "profile/AchievementItem.h"
#include "profile/PlayerProfileWindow.h"
#include "profile/ProfileWindow.h"
#include "tests/login/LoginFlowFixture.h"

namespace {

using namespace logintest;
using engine::GameObject;
using engine::peer::ParameterMap;
using engine::peer::Row;
using Rows = std::vector<Row>;

// Drives a real log-in and then plays the server's side by hand, so the window's requests and the
// answers to them stay separate. The operation handler records what the client asks under a mutex,
// and the test body sends events 166, 165, 164 and 163 itself. A malformed event is proved handled
// by a new warning in the log capture. The steps share one window and one lobby, so each block
// builds on the state the previous one left.
constexpr uint8_t kOpProfileInfo = 127, kOpLeaderboardsInfo = 128, kOpLeaderboardPage = 129;
constexpr uint8_t kEvProfileInfo = 166, kEvLeaderboardsInfo = 165, kEvLeaderboardPage = 164, kEvAchievements = 163;

Value I(int32_t v) { return Value::Int32(v); }

// Builds a record that fits: a header row of eleven values, then five rows of five, six rows in
// all. The guid sits at header index 5 and the name at index 6, which the malformed variants rely
// on.
Rows Profile(int64_t guid) {
    Rows rows = {{I(1), I(2), I(3), I(4), I(5), Value::Int64(guid), Value::String("[ff0000]Red"), I(1), I(64), I(3), I(1)}};
    // The last value of each row is -1, and the test expects the BasePoints label to stay empty
    // for it.
    for (int c = 0; c < 5; ++c) rows.push_back({I(10), I(5), I(100), I(4), I(-1)});
    return rows;
}

class ProfileOverTheWire : public LoginFlow {
protected:
    // The handler is installed after authentication but before the lobby event goes out, so
    // whatever the client asks from the lobby on is recorded. It returns void because ASSERT
    // macros leave the function with a plain return.
    void EnterLobby() {
        secrets["guest"] = "profile-guest";
        Start("login");
        ASSERT_TRUE(RunUntilAuth(1));
        ASSERT_TRUE(RunUntil([] { return !Login::authParams; }));
        LoopbackGameServer* srv = server.get();
        server->SetOperationHandler([this, srv](const OperationRequest& r) -> std::optional<OperationResponse> {
            std::lock_guard lock(mutex);
            requests.push_back(r);
            // A request may come without parameters, so the guid is looked up under key 1 only
            // when there are some.
            const Value* guid = r.parameters ? r.parameters->Find(1) : nullptr;
            // Another player's statistics fail; the own ones are answered by the test's events.
            if (r.operationCode == kOpProfileInfo && guid && guid->AsInt64() && *guid->AsInt64() == 55) {
                ParameterMap params;
                params.Set(1, Value::Int64(55));
                return OperationResponse{kOpProfileInfo, 3, "", params};
            }
            (void)srv;
            return std::nullopt;
        });
        ASSERT_TRUE(server->SendEvent({kEvEnterLobby, {}}));
        ASSERT_TRUE(InLobby());
        ASSERT_TRUE(RunUntil([] { return SceneManager::gameMode == GameMode::Lobby; }));
    }
    // Counts over the whole test, since the list is never cleared. Waiting for exactly 1 therefore
    // also fails if a second request slips in first.
    int Requests(uint8_t code) {
        std::lock_guard lock(mutex);
        return static_cast<int>(std::count_if(requests.begin(), requests.end(), [&](auto& r) { return r.operationCode == code; }));
    }
    void Send(uint8_t code, std::vector<std::pair<uint8_t, Value>> params) {
        ParameterMap map;
        for (auto& [k, v] : params) map.Set(k, std::move(v));
        ASSERT_TRUE(server->SendEvent({code, map}));
    }
    // Sends the event and waits for the warning it must give.
    void SendDropped(const char* what, uint8_t code, std::vector<std::pair<uint8_t, Value>> params) {
        // The count is taken before sending, so a warning that arrives at once still registers as
        // new.
        const size_t before = log.Count(engine::log::Level::Warning);
        Send(code, std::move(params));
        EXPECT_TRUE(RunUntil([&] { return log.Count(engine::log::Level::Warning) > before; }, 10s)) << what;
    }
    // A missing child or label gives a visible marker, so an expected empty text cannot be met by
    // a label that is not there.
    std::string Text(GameObject* root, std::string_view name) {
        GameObject* go = Helper::FindChild(root, name);
        auto* l = go ? go->GetComponent<engine::ui::Label>() : nullptr;
        return l ? l->Text() : "<none>";
    }

    engine::testing::LogCapture log;
    std::mutex mutex;
    // Written by the operation handler and read by the test body, so both take the mutex first.
    std::vector<OperationRequest> requests;
};

// Bad records come before the good one in the statistics block, so that the window can be seen
// still waiting after each kind of misfit. The later blocks switch tabs in the same window and
// finally replace it with the other player's.
TEST_F(ProfileOverTheWire, RecordsThatDoNotFitAreDroppedAndTheGoodOnesShown) {
    EnterLobby();
    ProfileWindow::Show("InfoTabChk");
    ASSERT_TRUE(RunUntil([] { return ProfileWindow::Instance && ProfileWindow::Instance->ProcessState() == WindowProcessState::Shown; }));
    ProfileWindow* w = ProfileWindow::Instance.Get();
    ASSERT_TRUE(RunUntil([&] { return Requests(kOpProfileInfo) == 1; }));
    const int64_t self = MainPlayer::Guid();

    // ---- statistics: a short header, a mistyped name, too few rows; then the real record ----
    Rows shortHeader = Profile(self);
    // Seven values still include the guid and the name; only the last four are cut.
    shortHeader[0].resize(7);
    SendDropped("short 166", kEvProfileInfo, {{254, Value::MakeRowArray(shortHeader)}});
    Rows mistyped = Profile(self);
    // The row keeps its full length, but an integer stands where the name should be a string.
    mistyped[0][6] = I(9);
    SendDropped("mistyped 166", kEvProfileInfo, {{254, Value::MakeRowArray(mistyped)}});
    Rows fewRows = Profile(self);
    // Leaves the header and two of the five rows behind it.
    fewRows.resize(3);
    SendDropped("three rows", kEvProfileInfo, {{254, Value::MakeRowArray(fewRows)}});
    // Three dropped records must leave no data and keep the loading mark, as if nothing had
    // arrived.
    EXPECT_FALSE(w->ProfileInfoData().has_value());
    EXPECT_TRUE(Helper::FindChild(w->GetGameObject(), "Loading")->ActiveSelf());
    Send(kEvProfileInfo, {{254, Value::MakeRowArray(Profile(self))}});
    ASSERT_TRUE(RunUntil([&] { return w->ProfileInfoData().has_value(); }));
    GameObject* block = Helper::FindInScene("ProfileInfoBlock");
    GameObject* header = block->GetTransform().Parent()->GetGameObject();
    EXPECT_EQ(Text(header, "MainPlayerName"), "[[ff0000]Red");  // shown as typed, not as a colour
    EXPECT_EQ(Text(Helper::FindChild(block, "LightTanks"), "BasePoints"), "");
    EXPECT_FALSE(SceneManager::LockControls());

    // ---- leaderboards: negative page counts; pages of no mode or without rows ----
    Helper::FindChild(w->GetGameObject(), "LeadersTabChk")->GetComponent<engine::ui::Toggle>()->Set(true);
    ASSERT_TRUE(RunUntil([&] { return Requests(kOpLeaderboardsInfo) == 1; }));
    Send(kEvLeaderboardsInfo, {{3, I(-3)}, {4, I(2)}, {5, I(-1)}, {250, I(60)}});
    ASSERT_TRUE(RunUntil([&] { return w->ProfileLeadersData().has_value(); }));
    // Keys 3, 4 and 5 carry the page counts of modes 1 to 3. With -3, 2 and -1 only the middle one
    // is positive, so a single page is requested.
    ASSERT_TRUE(RunUntil([&] { return Requests(kOpLeaderboardPage) == 1; }));  // mode 2 alone has pages
    // A mode with a negative count shows neither rows, nor a loading mark, nor a way forward,
    // rather than waiting for a page that is not requested.
    GameObject* col1 = Helper::FindChild(w->GetGameObject(), "PvP1Leaders");
    EXPECT_FALSE(Helper::FindChild(col1, "Grid")->ActiveSelf());
    EXPECT_FALSE(Helper::FindChild(col1, "PageLoading")->ActiveSelf());
    EXPECT_FALSE(Helper::FindChild(col1, "NextBtn")->ActiveSelf());
    // The middle row has two values instead of five; its neighbours are complete.
    const Rows page = {{I(1), Value::String("First"), I(0), I(3), I(500)},
                       {I(2), Value::String("Short")},
                       {I(3), Value::String("Third"), I(1), I(3), I(400)}};
    // Modes 0 and 4 lie just outside the accepted 1 to 3.
    SendDropped("mode 0", kEvLeaderboardPage, {{5, I(0)}, {250, I(1)}, {254, Value::MakeRowArray(page)}});
    SendDropped("mode 4", kEvLeaderboardPage, {{5, I(4)}, {250, I(1)}, {254, Value::MakeRowArray(page)}});
    SendDropped("no rows", kEvLeaderboardPage, {{5, I(2)}, {250, I(1)}, {254, Value::Null()}});
    // The cache index of a mode starts at 0 while the event's starts at 1, so mode 2 is index 1
    // here. Pages count from 1 in both.
    EXPECT_FALSE(w->HasCachedPage(1, 1));
    SendDropped("a short row", kEvLeaderboardPage, {{5, I(2)}, {250, I(1)}, {254, Value::MakeRowArray(page)}});
    ASSERT_TRUE(RunUntil([&] { return w->HasCachedPage(1, 1); }));
    GameObject* col2 = Helper::FindChild(w->GetGameObject(), "PvP2Leaders");
    // The good rows close the gap: First takes slot 0, Third moves up to slot 1, and slot 2 is
    // hidden.
    EXPECT_EQ(Text(Helper::FindChild(col2, "PvPLeaderItem_1"), "PlayerName"), "Third");
    EXPECT_FALSE(Helper::FindChild(col2, "PvPLeaderItem_2")->ActiveSelf());

    // ---- achievements: a target of 0 is reached; an event without a list keeps the list ----
    Send(kEvAchievements, {{254, Value::MakeRowArray({{I(20), I(1), I(0), I(0), I(15)}, {I(21), I(1), I(1), I(5), I(5)}})}});
    ASSERT_TRUE(RunUntil([] { return ProfileWindow::achievementsList.has_value(); }));
    EXPECT_TRUE(ProfileWindow::AchivRewardReady());
    SendDropped("163 without a list", kEvAchievements, {{254, Value::Null()}});
    ASSERT_EQ(ProfileWindow::achievementsList->size(), 2u);
    Helper::FindChild(w->GetGameObject(), "AchievementTabChk")->GetComponent<engine::ui::Toggle>()->Set(true);
    // Checked without running a frame, so selecting the tab must build the rows at once from the
    // stored list.
    ASSERT_EQ(w->AchievementItems().size(), 2u);
    GameObject* row = w->AchievementItems().at(20)->GetGameObject();
    // Progress and target are both 0, which has no ratio; the star must still be drawn full and
    // the reward offered.
    EXPECT_FLOAT_EQ(Helper::FindChild(row, "star1")->GetComponent<engine::ui::Sprite>()->FillAmount(), 1.f);
    EXPECT_TRUE(Helper::FindChild(row, "RewardBtn")->ActiveSelf());

    // ---- another player's statistics fail: the window goes and the error is shown ----
    w->Close(true);
    ASSERT_TRUE(RunUntil([] { return !SceneManager::Instance->IsOpenWindow(); }));
    PlayerProfileWindow::Show(55);
    ASSERT_TRUE(DialogShownWith("ProfileWindow_Err"));
    EXPECT_FALSE(PlayerProfileWindow::Instance->IsShown());
    // A failed request must leave nothing in the cache for guid 55.
    EXPECT_EQ(PlayerProfileWindow::Instance->CachedRecord(55), nullptr);
    EXPECT_FALSE(SceneManager::LockControls());
}

}  // namespace
