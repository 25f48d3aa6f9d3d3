// Whole games against the local emulator, headless and seeded: a new player names himself on the
// confirm screen and is in the lobby under that name; he picks a tank that is not the first and
// fights in it; a round's timer runs out and the round ends by itself, the next one leaving him
// the whole round; the battle shop charges what it shows; destroying every enemy ends the battle
// in a victory, destroying his own team in a defeat, each with the battle's players in the
// results, after which he is back in the lobby with the same tank.
#include <algorithm>

#include "battle/Battlefield.h"
#include "battle/Unit.h"
#include "core/ConfirmWindow.h"
#include "emulator/ServerEmulator.h"
#include "engine/scene/Time.h"
#include "engine/testing/LogCapture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextInput.h"
#include "lobby/GameModeWindow.h"
#include "net/PacketsReceiver.h"
#include "profile/CombatResultWindow.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using namespace lobbytest;
using engine::peer::Value;

constexpr const char* kName = "Tester_7";

class WholeGame : public LobbyWorld {
protected:
    void TearDown() override {
        PacketsReceiver::SetCallObserver(nullptr);
        LobbyWorld::TearDown();
    }
    // Runs until pred holds, noting every game mode the frames pass through.
    bool Until(const std::function<bool()>& pred, int frames = 4000) {
        return tw->RunUntil(
            [&] {
                if (modes.empty() || modes.back() != SceneManager::gameMode) modes.push_back(SceneManager::gameMode);
                return pred();
            },
            frames);
    }
    static void Press(engine::GameObject* root, std::string_view name) {
        engine::GameObject* go = Helper::FindChild(root, name);
        ASSERT_NE(go, nullptr) << name;
        go->GetComponent<engine::ui::Button>()->Click();
    }
    size_t Count(const char* handler) const { return std::count(handlers.begin(), handlers.end(), handler); }

    // A first run: "Play as guest" ends on the confirm screen, where the player names the new account.
    void NewPlayerNamed(const std::string& name) {
        Start("login");
        ASSERT_TRUE(Until([] { return Login::Instance && Login::Instance->CurScreen() == LoginScreen::ConfirmAcc; }));
        engine::GameObject* screen = Login::Instance->GetLoginScreen(LoginScreen::ConfirmAcc);
        Helper::FindChild(screen, "NewAccountLine")->GetComponent<engine::ui::Toggle>()->Set(true);
        Helper::FindChild(screen, "PlayerNameInput")->GetComponent<engine::ui::TextInput>()->SetValue(name);
        Helper::FindChild(screen, "OkBtn")->GetComponent<engine::ui::Button>()->Clicked.Emit();
        ASSERT_TRUE(RunUntilLobbyReady());
    }
    // From the lobby into a battle against the computer in the card's tank, up to its first round.
    void Fight(HangarItem* card) {
        Lobby::Instance->SelectHangarItem(card);
        ASSERT_TRUE(Lobby::Instance->CanFight());
        Lobby::Instance->OnPlayBtnClick();
        // The tank's kit may have slots still to buy: the player fights anyway.
        ASSERT_TRUE(Until([] {
            return (ConfirmWindow::Instance && ConfirmWindow::Instance->ProcessState() == WindowProcessState::Shown) ||
                   (GameModeWindow::Instance && GameModeWindow::Instance->ProcessState() == WindowProcessState::Shown);
        }));
        if (ConfirmWindow::Instance && ConfirmWindow::Instance->ProcessState() == WindowProcessState::Shown)
            Press(ConfirmWindow::Instance->GetGameObject(), "OkBtn");
        ASSERT_TRUE(Until([] { return GameModeWindow::Instance && GameModeWindow::Instance->ProcessState() == WindowProcessState::Shown; }));
        GameModeWindow::Instance->gameModesChk[0]->Set(true);
        tw->RunFrames(2);
        EXPECT_EQ(GameModeWindow::Instance->fightMode, 101);
        Press(GameModeWindow::Instance->GetGameObject(), "GameModeWindow_OkBtn");
        ASSERT_TRUE(Until([] {
            Battlefield* b = Battlefield::Instance.Get();
            return b && b->SelfUnit && b->isRoundStart;
        }));
    }
    // The guids of the battle's tanks of the own team (own = true) or of the enemy's.
    static std::vector<int64_t> Team(bool own) {
        std::vector<int64_t> out;
        const int32_t ownTeam = Battlefield::Instance->SelfUnitInfo->GetIntProperty(ObjectProperty::TeamNumber);
        for (BaseObject* o : SceneManager::Instance->Objects())
            if (o && dynamic_cast<Unit*>(o) && (o->Info()->GetIntProperty(ObjectProperty::TeamNumber) == ownTeam) == own)
                out.push_back(o->GUID());
        std::sort(out.begin(), out.end());
        return out;
    }
    static void Destroy(const std::vector<int64_t>& guids) {
        for (int64_t guid : guids) IServerEmulator::Instance->SendChatMessage("*set_hp " + std::to_string(guid) + " 0");
    }
    // The results window once shown, with the battle's players; then its close back to the lobby.
    void ResultsThenLobby(bool victory, const std::vector<int64_t>& players, int32_t picked) {
        ASSERT_TRUE(Until([] {
            CombatResultWindow* w = CombatResultWindow::Instance.Get();
            return w && w->ProcessState() == WindowProcessState::Shown;
        }));
        CombatResultWindow& window = *CombatResultWindow::Instance.Get();
        ASSERT_NE(window.wndInfo, nullptr);
        EXPECT_EQ(window.wndInfo->IsVictory(), victory);
        EXPECT_EQ(window.wndInfo->IsDefeat(), !victory);
        EXPECT_EQ(LabelText("resultStatus"),
                  Helper::Localize(victory ? "CombatResultStatus_Victory" : "CombatResultStatus_Defeat"));
        EXPECT_EQ(window.wndInfo->selfTankId, picked);
        std::vector<int64_t> shown;
        for (int team : {0, 1})
            for (const auto& row : window.wndInfo->TeamRows(team)) {
                shown.push_back(row.guid);
                if (row.guid == 1) {
                    EXPECT_EQ(row.name, kName);
                }
            }
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, players);
        EXPECT_EQ(Helper::FindChild(window.GetGameObject(), "Grid")->GetTransform().ChildCount(), players.size());
        // The window stays until it is closed.
        tw->RunFrames(60);
        EXPECT_EQ(CombatResultWindow::Instance.Get(), &window);
        EXPECT_EQ(Count("OnLeaveBattlefieldResult"), 0u);
        const auto lobbiesBefore = Count("OnEnterLobby");
        Press(window.GetGameObject(), "CloseBtn");
        ASSERT_TRUE(Until([&] { return SceneManager::gameMode == GameMode::Lobby && RunUntilLobbyReady(); }));
        EXPECT_EQ(Count("OnEnterLobby"), lobbiesBefore + 1);  // closing sent the go-to-lobby once
        ASSERT_NE(Lobby::Instance->SelectedTank(), nullptr);
        EXPECT_EQ(Lobby::Instance->SelectedTank()->TemplateId(), picked);
    }

    std::vector<GameMode> modes;
    std::vector<std::string> handlers;
};

}  // namespace

TEST_F(WholeGame, ANewPlayerWinsInThePickedTankLosesTheNextBattleAndIsBackInTheLobbyEachTime) {
    PacketsReceiver::SetCallObserver([this](const PacketsReceiver::HandlerCall& c) { handlers.push_back(c.handler); });
    modes.push_back(GameMode::Login);
    engine::testing::LogCapture log;
    NewPlayerNamed(kName);
    EXPECT_EQ(LabelText("PlayerName"), kName);

    // The second tank of the strip fights, as the tank cache describes it.
    const std::vector<HangarItem*> cards = Cards();
    ASSERT_GE(cards.size(), 2u);
    const int32_t picked = cards[1]->TemplateId();
    const ObjectInfoRef record = Lobby::tanksInfo[picked];
    ASSERT_TRUE(record && record->GetIntProperty(ObjectProperty::MaxHealth) > 0);
    Fight(cards[1]);
    if (HasFatalFailure()) return;
    Battlefield& battle = *Battlefield::Instance.Get();
    const ObjectInfo& own = *battle.SelfUnitInfo;
    EXPECT_EQ(battle.SelfUnit->GUID(), 1);
    EXPECT_EQ(own.GetIntProperty(ObjectProperty::TemplateId), picked);
    EXPECT_EQ(own.GetIntProperty(ObjectProperty::ModelId), ServerEmulator::ModelOf(picked));
    for (ObjectProperty p : {ObjectProperty::MaxHealth, ObjectProperty::MinDamage, ObjectProperty::MaxDamage,
                             ObjectProperty::TurnShots})
        EXPECT_EQ(own.GetIntProperty(p), record->GetIntProperty(p)) << ObjectPropertyName(p);
    EXPECT_EQ(own.GetStringProperty(ObjectProperty::Name), kName);

    // The battle shop charges what it shows.
    battle.SelfUnitInfo->SetProperty(ObjectProperty::Money, Value::Int32(20000));
    tw->RunFrames(2);
    for (int32_t i = 0; i < Battlefield::kShopItems; ++i) {
        const int32_t money = own.GetIntProperty(ObjectProperty::Money);
        auto* label = Helper::FindChild(battle.shopItems[static_cast<size_t>(i)].first->GetGameObject(), "Price")
                          ->GetComponent<engine::ui::Label>();
        const int32_t shown = std::stoi(label->Text());
        battle.OnShopItemClick(100 + i);
        tw->RunFrames(2);
        EXPECT_EQ(own.GetIntProperty(ObjectProperty::Money), money - shown) << "item " << i;
        // The silver counter shows what is left.
        EXPECT_EQ(battle.moneyCounter->Text(), std::to_string(money - shown)) << "item " << i;
    }
    for (int32_t kind : {1, 2}) {
        const int32_t money = own.GetIntProperty(ObjectProperty::Money);
        battle.OnBuyBulletBtnClick(kind);
        tw->RunFrames(2);
        EXPECT_EQ(own.GetIntProperty(ObjectProperty::Money), money - battle.shopPrices[0][static_cast<size_t>(kind)])
            << "shells " << kind;
        EXPECT_EQ(battle.moneyCounter->Text(), std::to_string(own.GetIntProperty(ObjectProperty::Money))) << "shells " << kind;
    }

    // Nobody ends the first round: its timer does, with an end of turn's messages in their order,
    // and the next round starts after the replay with its whole time left.
    handlers.clear();
    ASSERT_TRUE(Until([&] { return battle.roundNum == 2 && battle.isRoundStart; }, 5000));
    const std::vector<std::string> turnEnd = {"OnShowReady", "OnRoundEnd", "OnEndTurnResult", "OnRoundStart"};
    std::vector<std::string> seen;
    for (const std::string& h : handlers)
        if (std::find(turnEnd.begin(), turnEnd.end(), h) != turnEnd.end()) seen.push_back(h);
    EXPECT_EQ(seen, turnEnd);
    EXPECT_GT(battle.roundEndTime - engine::Time::RealTime(), 28.0);

    // Destroying every enemy wins the battle: the results come by themselves.
    const std::vector<int64_t> ownTeam = Team(true), enemies = Team(false);
    ASSERT_FALSE(enemies.empty());
    std::vector<int64_t> players = ownTeam;
    players.insert(players.end(), enemies.begin(), enemies.end());
    std::sort(players.begin(), players.end());
    Destroy(enemies);
    ResultsThenLobby(true, players, picked);
    if (HasFatalFailure()) return;

    // The next battle is lost: the player's team is destroyed.
    Fight(Lobby::Instance->SelectedTank());
    if (HasFatalFailure()) return;
    EXPECT_EQ(Battlefield::Instance->SelfUnitInfo->GetIntProperty(ObjectProperty::TemplateId), picked);
    Destroy(Team(true));
    ResultsThenLobby(false, players, picked);
    EXPECT_EQ(modes, (std::vector<GameMode>{GameMode::Login, GameMode::Lobby, GameMode::Battlefield, GameMode::Lobby,
                                            GameMode::Battlefield, GameMode::Lobby}));
    // No destroyed tank came back or moved on.
    EXPECT_FALSE(log.Contains("resurected"));
    EXPECT_FALSE(log.Contains("unit is dead"));
}
