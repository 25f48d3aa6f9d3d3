// The lobby played against the local server emulator: a guest's first log-in ends in the lobby
// with the hangar's cards in their order and the player's money; the chosen tank is kept across
// a restart; a later hangar list merges into the strip, which scrolls to the chosen card, and
// selling tanks shrinks it.
#include "core/Log.h"
#include "engine/scene/Time.h"
#include "engine/system/Application.h"
#include "engine/testing/LogCapture.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Widget.h"
#include "engine/frame/CameraView.h"
#include "lobby/HangarCamera.h"
#include "lobby/TankModels.h"
#include "lobby/MoneyCounter.h"
#include "lobby/PlayerInfoPanel.h"
#include "net/PacketsReceiver.h"
#include "login/AccountBinding.h"
#include "emulator/ServerEmulator.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using namespace lobbytest;
using engine::peer::Value;

bool Selected(HangarItem* card) { return Helper::FindChild(card->GetGameObject(), "selIcon")->ActiveSelf(); }

// A hangar row of the server's layout for a tank of this template at this level.
engine::peer::Row HangarRow(int32_t templateId, int32_t level) {
    engine::peer::Row row(20, Value::Int32(0));
    row[0] = Value::Int32(templateId);
    row[6] = Value::Int32(level);
    row[8] = Value::Int32(300);
    row[10] = Value::Null();
    row[12] = Value::Float(0.f);
    row[14] = Value::Float(0.f);
    return row;
}

class LobbyFlow : public LobbyWorld {};

TEST_F(LobbyFlow, AGuestsFirstLogInEndsInTheLobbyWithTheHangarAndTheMoney) {
    engine::testing::LogCapture log;
    PlayAsNewGuest();
    EXPECT_EQ(tw->GetWorld().SceneName(), "lobby");
    EXPECT_EQ(SceneManager::gameMode, GameMode::Lobby);

    // The six tanks of the test world, lightest class first, by template id within a class.
    const std::vector<HangarItem*> cards = Cards();
    ASSERT_EQ(cards.size(), 6u);
    std::vector<int32_t> ids;
    for (size_t i = 0; i < cards.size(); ++i) {
        ids.push_back(cards[i]->TemplateId());
        if (i == 0) continue;
        const int32_t a = cards[i - 1]->tankInfo->GetIntProperty(ObjectProperty::Class);
        const int32_t b = cards[i]->tankInfo->GetIntProperty(ObjectProperty::Class);
        EXPECT_TRUE(a < b || (a == b && ids[i - 1] < ids[i])) << cards[i - 1]->ToString() << " before " << cards[i]->ToString();
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int32_t>{1001, 1002, 1003, 1004, 1005, 1006}));
    // Each card names its tank and shows its model, drawn by the card's view.
    for (HangarItem* card : cards) {
        ASSERT_NE(card->unitGO.Get(), nullptr) << card->ToString();
        EXPECT_EQ(card->unitGO->Name(), TankModels::PathOf(card->tankInfo->GetIntProperty(ObjectProperty::ModelId)).substr(17));
        auto* view = Helper::FindChild(card->GetGameObject(), "ModelView")->GetComponent<engine::frame::CameraView>();
        EXPECT_EQ(view->Content(), card->unitGO.Get());
        EXPECT_EQ(Helper::FindChild(card->GetGameObject(), "tankNameLbl")->GetComponent<engine::ui::Label>()->Text(),
                  Helper::Localize("UnitName_" + std::to_string(card->TemplateId())));
    }

    // Without a stored choice the first card is selected, and the choice is stored.
    EXPECT_EQ(Lobby::Instance->SelectedTank(), cards[0]);
    EXPECT_EQ(GlobalSettings::GetInt("SelectedTankId", 0), cards[0]->TemplateId());
    for (size_t i = 0; i < cards.size(); ++i) EXPECT_EQ(Selected(cards[i]), i == 0) << i;

    // The money panel shows the player's money (the first value a counter gets is shown at once);
    // the player panel his name and the selected tank's level and experience.
    EXPECT_EQ(LabelText("goldLbl"), "460");
    EXPECT_EQ(LabelText("silverLbl"), "155000");
    // The name the account was made with: the guest name the confirm screen offered.
    EXPECT_EQ(LabelText("PlayerName"), ServerEmulator::playerName);
    EXPECT_EQ(LabelText("PlayerName").rfind("Player_", 0), 0u);
    tw->RunFrames(2);
    const ObjectInfo& first = *cards[0]->tankInfo;
    EXPECT_EQ(LabelText("PlayerLvl"), std::to_string(first.GetIntProperty(ObjectProperty::Level)));
    EXPECT_EQ(LabelText("HPVal"), std::to_string(first.GetIntProperty(ObjectProperty::Experience)) + "/" +
                                      std::to_string(first.GetIntProperty(ObjectProperty::LevelExperience)));
    // Nothing went wrong on the way (the test world has no sound system, which its sources say).
    for (const auto& e : log.Entries()) {
        if (e.text.rfind("AudioSource:", 0) == 0) continue;
        EXPECT_TRUE(e.level != engine::log::Level::Warning && e.level != engine::log::Level::Error) << e.text;
    }
}

TEST_F(LobbyFlow, TheChosenTankIsKeptAcrossARestart) {
    window = engine::testing::TestWorld::Window{1280, 720};
    PlayAsNewGuest();
    HangarItem* chosen = Cards()[3];
    const int32_t id = chosen->TemplateId();
    ASSERT_TRUE(player->Click(chosen->GetGameObject()));
    EXPECT_EQ(Lobby::Instance->SelectedTank(), chosen);
    EXPECT_TRUE(Selected(chosen));
    EXPECT_FALSE(Selected(Cards()[0]));
    EXPECT_EQ(GlobalSettings::GetInt("SelectedTankId", 0), id);
    // The holder shows the chosen tank's model, and only it.
    engine::Transform& holder = Lobby::Instance->TankModel()->GetTransform();
    ASSERT_EQ(holder.ChildCount(), 1u);
    EXPECT_EQ(holder.GetChild(0)->GetGameObject()->Name(), chosen->unitGO->Name());

    // A new run on the same device: the remembered guest logs in without asking, and the lobby
    // selects the same tank.
    tw.reset();
    Login::ResetProcessState();
    SceneManager::prevGameMode = SceneManager::gameMode = GameMode::None;
    Login::serverConnected = true;  // the emulator, chosen again, is up at once
    Start("login");
    ASSERT_TRUE(RunUntilLobbyReady());
    ASSERT_NE(Lobby::Instance->SelectedTank(), nullptr);
    EXPECT_EQ(Lobby::Instance->SelectedTank()->TemplateId(), id);
}

TEST_F(LobbyFlow, ALaterListMergesIntoTheStripWhichScrollsToTheChosenCardAndShrinksOnSales) {
    PlayAsNewGuest();
    Lobby* lobby = Lobby::Instance.Get();
    const float top = lobby->cameraTopLimit, h = lobby->hangarItemHeight;
    ASSERT_GT(h, 0.f);
    EXPECT_EQ(lobby->cameraBottomLimit, top - 2 * h);  // six cards, four shown

    // Two newly obtained tanks, and an owned one again at a new level: one card each.
    const engine::peer::Row again = HangarRow(1001, 30);
    const std::vector<engine::peer::Row> later = {HangarRow(2001, 1), HangarRow(3001, 2), again};
    PacketsReceiver::OnHangarTanksList(&later);
    ASSERT_TRUE(tw->RunUntil([&] { return Cards().size() == 8 && !lobby->needUpdateHangar; }, 60));
    EXPECT_EQ(Lobby::hangarTanksInfo->size(), 8u);
    EXPECT_EQ(Lobby::GetTankInfo(1001)->GetIntProperty(ObjectProperty::Level), 30);
    EXPECT_EQ(lobby->cameraBottomLimit, top - 4 * h);

    // The camera follows the choice: a card below the view becomes the bottom card, one inside
    // it moves nothing, one above it becomes the top card.
    lobby->updateHangarCameraPos(top);
    const struct {
        size_t index;
        float height;
    } steps[] = {{6, top - 3 * h}, {3, top - 3 * h}, {1, top - h}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.index);
        lobby->SelectHangarItem(Cards()[step.index]);
        EXPECT_FLOAT_EQ(lobby->HangarCameraHeight(), step.height);
    }
    // The scroll buttons stop at the strip's ends.
    lobby->OnHangarPrevBtnClick();
    lobby->OnHangarPrevBtnClick();
    EXPECT_FLOAT_EQ(lobby->HangarCameraHeight(), top);

    // Selling the selected tank forgets the choice; the next rebuild selects the first tank.
    HangarItem* sold = Cards()[1];
    Lobby::RemoveHangarTank(sold->tankInfo, sold->TemplateId());
    EXPECT_EQ(lobby->SelectedTank(), nullptr);
    EXPECT_FALSE(GlobalSettings::IsExist("SelectedTankId"));
    tw->RunFrames(2);
    ASSERT_EQ(Cards().size(), 7u);
    EXPECT_EQ(lobby->SelectedTank(), Cards()[0]);

    // Down to four cards the strip no longer scrolls.
    lobby->updateHangarCameraPos(top - 3 * h);
    while (Cards().size() > 4) {
        HangarItem* last = Cards().back();
        Lobby::RemoveHangarTank(last->tankInfo, last->TemplateId());
        tw->RunFrames(2);
    }
    EXPECT_EQ(lobby->cameraBottomLimit, top);
    EXPECT_FLOAT_EQ(lobby->HangarCameraHeight(), top);
    lobby->OnHangarNextBtnClick();
    EXPECT_FLOAT_EQ(lobby->HangarCameraHeight(), top);
}

TEST_F(LobbyFlow, AGuestIsAskedToBindOnceATankPassesTheLevelOfTheLastAsk) {
    PlayAsNewGuest();
    ASSERT_EQ(Login::LastLoginType(), AccountSource::Guest);
    // The emulated account is bound to platforms: a guest who is bound to nothing is asked.
    ASSERT_TRUE(BindAccountWindow::IsBound());
    BindAccountWindow::OnBindedAccounts(std::vector<BindAccountWindow::BoundAccount>{{AccountSource::Guest, "g"}});
    ASSERT_FALSE(BindAccountWindow::IsBound());
    Lobby* lobby = Lobby::Instance.Get();
    const int32_t id = Cards()[0]->TemplateId();
    auto levelTo = [&](int32_t level) {
        Lobby::OnHangarTankPropertyUpdate(
            id, {{Value::Int32(static_cast<int32_t>(ObjectProperty::Level)), Value::Int32(level)}});
        for (HangarItem* card : Cards())
            if (card->TemplateId() != id)
                card->tankInfo->SetProperty(ObjectProperty::Level, Value::Int32(1));
    };
    auto asked = [&] {
        lobby->OnSceneLoadComplete();
        tw->RunFrames(30);
        const bool shown = Dialog() && Dialog()->ProcessState() == WindowProcessState::Shown &&
                           DialogTitle() == Helper::Localize("SettingsWindow_Acc_AccBindLbl");
        if (shown) {
            Dialog()->OnClose(nullptr);  // No
            EXPECT_TRUE(RunUntilNoWindow());
        }
        return shown;
    };
    levelTo(2);
    EXPECT_FALSE(asked());  // the level gain's entry asks nothing, whatever the level
    EXPECT_FALSE(asked());  // level 2 is not above the first ask's level
    levelTo(3);
    EXPECT_FALSE(asked());
    EXPECT_TRUE(asked());
    EXPECT_EQ(GlobalSettings::GetInt("GuestAccBindAsk", 0), 3);
    EXPECT_FALSE(asked());  // not again until a tank passes level 3
    levelTo(4);
    EXPECT_FALSE(asked());
    EXPECT_TRUE(asked());
    // Once an e-mail is bound, the guest is no longer asked.
    BindAccountWindow::OnBindedAccounts(
        std::vector<BindAccountWindow::BoundAccount>{{AccountSource::Guest, "g"}, {AccountSource::Email, "a@b.cd"}});
    levelTo(5);
    EXPECT_FALSE(asked());
    EXPECT_FALSE(asked());
}

TEST_F(LobbyFlow, ThePremiumPanelFollowsThePremiumTime) {
    PlayAsNewGuest();
    auto active = [](const char* name) { return Helper::FindInScene(name)->ActiveInHierarchy(); };
    EXPECT_EQ(Lobby::PremiumEndTime(), 0.f) << "a new account has no premium";
    EXPECT_TRUE(active("PremiumOff"));
    // The server tells of 10 s of premium.
    PacketsReceiver::OnPremiumInfo(&ServerEmulator::premiumPrices(), 10);
    tw->RunFrames(2);
    const float now = static_cast<float>(engine::Time::RealTime());
    EXPECT_GT(Lobby::PremiumEndTime(), now);
    EXPECT_TRUE(active("PremiumOn"));
    EXPECT_FALSE(active("PremiumOff"));
    EXPECT_NE(LabelText("timerLbl"), "");

    Lobby::SetPremiumEndTime(now + 0.5f);
    tw->RunFor(1.0);
    EXPECT_EQ(Lobby::PremiumEndTime(), 0.f);
    EXPECT_FALSE(active("PremiumOn"));
    EXPECT_TRUE(active("PremiumOff"));
    EXPECT_EQ(LabelText("timerLbl"), "");

    Lobby::SetPremiumEndTime(static_cast<float>(engine::Time::RealTime()) + 7200.f);
    EXPECT_TRUE(active("PremiumOn"));
    EXPECT_EQ(LabelText("timerLbl"), "2 " + Helper::Localize("HourShort"));
}

TEST_F(LobbyFlow, DragsScrollTheStripAndTurnTheSelectedTank) {
    GlobalSettings::SetBool("ShowChatWindow", false);  // an open chat hides the tank model
    PlayAsNewGuest();
    Lobby* lobby = Lobby::Instance.Get();
    const float top = lobby->cameraTopLimit, h = lobby->hangarItemHeight;
    // A finger moving up over a card shows later cards (one card's height here is 110 pixels);
    // the strip stops at its bottom.
    ASSERT_TRUE(tw->Drag("HangarItemsGrid", {0.f, 110.f}));
    EXPECT_NEAR(lobby->HangarCameraHeight(), top - h, 6.f);
    ASSERT_TRUE(tw->Drag("HangarNextBtn", {0.f, 600.f}));  // the hangar background takes it
    tw->RunFrames(1);
    EXPECT_FLOAT_EQ(lobby->HangarCameraHeight(), lobby->cameraBottomLimit);

    // The model holder stands at 35 degrees and turns by -0.25 degree per unit of drag.
    engine::GameObject* model = Helper::FindInScene("TankModel");
    ASSERT_TRUE(model->ActiveInHierarchy());
    EXPECT_NEAR(model->GetTransform().LocalEulerAngles().y, 35.f, 0.01f);
    ASSERT_TRUE(tw->Drag("TankModelRotate", {40.f, 0.f}));
    EXPECT_NEAR(model->GetTransform().LocalEulerAngles().y, 25.f, 1.1f);
}

TEST_F(LobbyFlow, AVideoRewardIndexIsCheckedBeforeItPicksARow) {
    PlayAsNewGuest();
    const std::vector<engine::peer::Row> rewards = {{Value::Int32(1), Value::Int32(100)},
                                                    {Value::Int32(2), Value::Int32(5)},
                                                    {Value::Int32(4), Value::Int32(3), Value::Int32(1)}};
    const struct {
        int32_t missionId;
        bool refused;
    } cases[] = {{5000, false}, {5002, false}, {5003, true}, {15000, true},
                 // mission rewards, the tutorial's and the special offer's are no video rewards
                 {4999, false}, {10000, false}, {10101, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missionId);
        engine::testing::LogCapture log;
        PacketsReceiver::OnCombatMissionReward(c.missionId, &rewards);
        bool refused = false;
        for (const auto& e : log.Entries()) refused |= e.text.rfind("VideoRewardWindow.OnVideoReward", 0) == 0;
        EXPECT_EQ(refused, c.refused);
    }
    engine::testing::LogCapture log;
    PacketsReceiver::OnCombatMissionReward(5000, nullptr);
    ASSERT_FALSE(log.Entries().empty());
    EXPECT_EQ(log.Entries().back().level, engine::log::Level::Warning);
}

TEST_F(LobbyFlow, TheExitButtonAsksFirst) {
    PlayAsNewGuest();
    Lobby::Instance->OnExitBtnClick();
    ASSERT_TRUE(RunUntilShown(Dialog()));
    EXPECT_EQ(DialogTitle(), Helper::Localize("Login_ExitGame"));
    Dialog()->OnClose(nullptr);  // No
    ASSERT_TRUE(RunUntilNoWindow());
    EXPECT_FALSE(engine::Application::IsQuitRequested());
}

}  // namespace

namespace {

TEST_F(LobbyFlow, ThePlayerPanelShowsTheNameTheServerSentAsTyped) {
    PlayAsNewGuest();
    const std::string typed = "[ff0000]Boss[-][b]";
    MainPlayer::MainPlayerInfo()->SetProperty(ObjectProperty::Name, Value::String(typed));
    PlayerInfoPanel::Instance->UpdatePlayerNameAva(nullptr);
    auto* label = Helper::FindChild(PlayerInfoPanel::Instance->GetGameObject(), "PlayerName")->GetComponent<engine::ui::Label>();
    EXPECT_EQ(label->PrintedText(), typed);
}

}  // namespace

namespace {

// The premium's time left is read on its own button, not in the gap below it.
TEST_F(LobbyFlow, ThePremiumTimeSitsOnThePremiumButton) {
    PlayAsNewGuest();
    Lobby::SetPremiumEndTime(static_cast<float>(engine::Time::RealTime()) + 7200.f);
    engine::GameObject* timer = Helper::FindInScene("timerLbl");
    auto* label = timer->GetComponent<engine::ui::Label>();
    ASSERT_FALSE(label->Text().empty());
    const glm::vec2 size = label->PrintedSize();
    const engine::ui::Rect text = engine::ui::LocalToScreen(timer->GetTransform(), {-size.x / 2, -size.y / 2, size.x / 2, size.y / 2});
    const engine::ui::Rect button = Helper::FindInScene("PremiumOnBG")->GetComponent<engine::ui::Sprite>()->ScreenRect();
    EXPECT_EQ(text.Intersect(button), text);
    auto* captionLabel = Helper::FindChild(Helper::FindInScene("PremiumOnBG"), "Lbl")->GetComponent<engine::ui::Label>();
    const glm::vec2 c = captionLabel->PrintedSize();
    const engine::ui::Rect printed = engine::ui::LocalToScreen(captionLabel->GetTransform(), {-c.x / 2, -c.y / 2, c.x / 2, c.y / 2});
    EXPECT_TRUE(printed.Intersect(text).Empty());
}

}  // namespace
