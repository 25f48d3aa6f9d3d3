// The name and avatar change: the name rules as one table, the price (nothing for a generated
// name), a rename against the emulator paid and answered with the chat restarted under a nick of
// the chat's rules, the server's refusals, and the answer deadline when no answer comes.
#include <gtest/gtest.h>

#include "chat/ChatWindow.h"
#include "core/AnswerDeadline.h"
#include "core/SettingsWindow.h"
#include "engine/testing/LogCapture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/Widget.h"
#include "engine/ui/TextInput.h"
#include "net/ClientManager.h"
#include "profile/ChangeNameWindow.h"
#include "tests/fixtures/NullServerEmulator.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

// NameRefusal answers with the localization key of the refusal text, or nullptr when the name may
// go on to the confirmation. The rows stand in pairs around each limit, 15 characters against 16
// and seven digits against six or eight, so a change to a bound by one fails here.
TEST(ChangeNameRules, TheNameRulesAsOneTable) {
    struct Case {
        const char* name;
        const char* refusal;  // nullptr: offered for confirmation
    };
    const Case table[] = {
        {"Tanker", nullptr},
        {"abcdefghijklmno", nullptr},                    // 15 characters
        {"abcdefghijklmnop", "CreateAccount_WrongName"}, // 16
        {"Танкист", nullptr},
        {"Танкистнавсегда", nullptr},                    // 15 Cyrillic letters, 30 bytes
        {"Танкистнавсегдаа", "CreateAccount_WrongName"}, // 16 of them
        {"Ёжик", "CreateAccount_WrongName"},             // outside the letters the rule allows
        {"TankТанк", "CreateAccount_WrongName"},         // the scripts do not mix
        {"_tank.1-x", nullptr},
        {"1tank", "CreateAccount_WrongName"},
        {"-tank", "CreateAccount_WrongName"},
        {"tank man", "CreateAccount_WrongName"},
        {"", "CreateAccount_WrongName"},
        {"Player_1234567", "ChangeNameWindow_Err_1"},
        {"Player_12345678", nullptr},  // 15 characters, not the generated form
        {"Player_123456", nullptr},
    };
    for (const Case& c : table) {
        // An accepted name comes back as nullptr. Both sides turn it into "none", so a mismatch
        // prints a readable word next to the name that caused it.
        const char* got = ChangeNameWindow::NameRefusal(c.name);
        EXPECT_STREQ(got ? got : "none", c.refusal ? c.refusal : "none") << c.name;
    }
}

TEST(ChangeNameRules, AGeneratedNameChangesForFree) {
    // The price is a static member, so it can be set and read without opening a window.
    ChangeNameWindow::changeNamePrice = 50;
    EXPECT_EQ(ChangeNameWindow::EffectivePrice("Player_7654321"), 0);
    EXPECT_EQ(ChangeNameWindow::EffectivePrice("Tanker"), 50);
    // Eight digits after the prefix are one too many for the generated form, so this name pays the
    // full 50 like one typed by a player.
    EXPECT_EQ(ChangeNameWindow::EffectivePrice("Player_76543210"), 50);
}

class ChangeName : public lobbytest::LobbyWorld {
protected:
    // Returns a value, so it uses EXPECT and not ASSERT, which needs a void function. If the
    // window never appears, the failure is recorded and the caller gets nullptr; the check of w
    // keeps RunUntilShown from being called with it.
    ChangeNameWindow* Open() {
        ChangeNameWindow::Show();
        EXPECT_TRUE(tw->RunUntil([] { return ChangeNameWindow::Instance != nullptr; }, 60));
        ChangeNameWindow* w = ChangeNameWindow::Instance.Get();
        EXPECT_TRUE(w && RunUntilShown(w));
        return w;
    }
    // Looks the field up through Instance at each call, so it may be used only while the window
    // exists.
    engine::ui::TextInput* NameInput() const {
        return Helper::FindChild(ChangeNameWindow::Instance->GetGameObject(), "PlayerNameInput")
            ->GetComponent<engine::ui::TextInput>();
    }
    std::string PriceText() const {
        return Helper::FindChild(ChangeNameWindow::Instance->GetGameObject(), "TextLbl")
            ->GetComponent<engine::ui::Label>()
            ->Text();
    }
    void SetUp() override {
        // Set before the base SetUp runs, so the size is already in place when the base does its
        // work.
        window = engine::testing::TestWorld::Window{1280, 720};
        LobbyWorld::SetUp();
    }
    // The player clears the name field and types a name.
    void TypeName(const std::string& name) {
        // A failed ASSERT leaves only this helper; the test that called it goes on with the
        // failure recorded.
        ASSERT_TRUE(player->Click(NameInput()->GetGameObject()));
        // The count is taken once, before the first key, so the shrinking text does not shorten
        // the loop: "Tanker" takes six presses. Backspace deletes before the caret, so the click
        // has to leave the caret at the end of the text.
        for (size_t i = NameInput()->Value().size(); i > 0; --i) player->PressKey(engine::KeyCode::Backspace, 0);
        player->Type(name);
    }
    void ClickOk() { ASSERT_TRUE(player->Click(Helper::FindChild(ChangeNameWindow::Instance->GetGameObject(), "OkBtn"))); }
    // The confirmation shows whole over the window (its background and text on top, its
    // buttons once) and its OK is clicked.
    void Confirm() {
        // The dialog may not exist for the first frames, so its presence is tested before its
        // state. Waiting for Shown keeps the checks below from running while it is still opening.
        ASSERT_TRUE(tw->RunUntil([this] { return Dialog() && Dialog()->ProcessState() == WindowProcessState::Shown; }, 120));
        engine::GameObject* dialog = Dialog()->GetGameObject();
        for (const char* part : {"windowBG", "OkBtn"}) EXPECT_TRUE(player->Locate(Helper::FindChild(dialog, part))) << part;
        engine::GameObject* text = Helper::FindChild(dialog, "text");
        glm::vec2 centre = text->GetComponent<engine::ui::Widget>()->ScreenRect().Center();
        // Finding the text object is not enough, as another widget could cover it. The raycast at
        // its centre must hit something inside the dialog, and on failure the message gives the
        // path of what was hit instead.
        EXPECT_TRUE(Below(engine::ui::EventSystem::Raycast(centre), dialog))
            << "the dialog's text is under '" << engine::testing::InputDriver::PathOf(engine::ui::EventSystem::Raycast(centre)) << "'";
        ASSERT_TRUE(player->Click(Helper::FindChild(dialog, "OkBtn")));
        ASSERT_TRUE(RunUntilHidden(Dialog()));  // the answer is read when the dialog has closed
        tw->RunFrames(2);
    }
    static bool Below(const engine::GameObject* go, const engine::GameObject* ancestor) {
        // The walk starts at the object itself, so an object counts as below itself. A null
        // object, as when a raycast hits nothing, gives false.
        for (const engine::Transform* t = go ? &go->GetTransform() : nullptr; t; t = t->Parent())
            if (t->GetGameObject() == ancestor) return true;
        return false;
    }
    ObjectInfoRef Player() const { return MainPlayer::MainPlayerInfo(); }
};

TEST_F(ChangeName, ARenameCostsItsPriceIsAnsweredAndRestartsTheChat) {
    PlayAsNewGuest();
    ASSERT_EQ(ChangeNameWindow::changeNamePrice, 1);  // the emulator's price list
    // The name must not have the generated form: with Player_ and seven digits the change would be
    // free, and the gold check after the confirmation would not hold.
    Player()->SetProperty(ObjectProperty::Name, engine::peer::Value::String("Tanker"));
    const int32_t gold = Player()->GetIntProperty(ObjectProperty::Gold);
    ASSERT_NE(Open(), nullptr);
    // Only the number inside its colour markup is compared, since the words around it depend on
    // the language.
    EXPECT_NE(PriceText().find("[FFC800]1[-]"), std::string::npos) << PriceText();
    EXPECT_EQ(NameInput()->Value(), "Tanker");
    TypeName("Commander");
    ClickOk();
    Confirm();
    // Confirm has waited for the dialog to close and run two more frames, by which time the
    // emulator's answer has been applied: gold, name, control lock and chat player can be checked
    // at once.
    EXPECT_EQ(Player()->GetIntProperty(ObjectProperty::Gold), gold - 1);
    EXPECT_EQ(Player()->GetStringProperty(ObjectProperty::Name), "Commander");
    EXPECT_FALSE(SceneManager::LockControls());
    ASSERT_TRUE(ChatWindow::selfChatPlayer);
    EXPECT_EQ(ChatWindow::selfChatPlayer->PlayerName(), "Commander");
    // Back in the settings window.
    ASSERT_TRUE(tw->RunUntil([] { return SettingsWindow::Instance && SettingsWindow::Instance->IsShown(); }, 120));
}

TEST_F(ChangeName, TheNameTheServerReturnsBecomesANickByTheChatsRules) {
    PlayAsNewGuest();
    ChangeNameWindow* w = Open();
    // The result handler is called directly with code 0, success, so the returned name can hold a
    // line break, spaces and a colon whatever the window lets a player type.
    w->OnProfileOperationResult(0, 1, 1, "Evil\r\nQUIT :x y");
    ASSERT_TRUE(ChatWindow::selfChatPlayer);
    const std::string nick = ChatWindow::selfChatPlayer->ChatNick();
    EXPECT_FALSE(nick.empty());
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold for bytes outside ASCII.
    for (char c : nick) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '|') << nick;
}

TEST_F(ChangeName, ServerRefusalsKeepTheWindowOpenWithTheirTexts) {
    PlayAsNewGuest();
    ChangeNameWindow* w = Open();
    struct Case {
        int32_t code;
        std::string text;
    };
    // Code 1 shows two texts joined by a line break. Code 7 has no text of its own here and gets
    // the general one.
    const Case table[] = {
        {1, Helper::Localize("ChangeNameWindow_Err_1") + "\n" + Helper::Localize("CreateAccount_WrongName")},
        {2, Helper::Localize("ChangeNameWindow_Err_2")},
        {3, Helper::Localize("ChangeNameWindow_Err_3")},
        {7, Helper::Localize("ChangeNameWindow_Err")}};
    for (const Case& c : table) {
        // A new capture for each case, so the error line found below was written for this code and
        // not for an earlier one.
        engine::testing::LogCapture log;
        w->OnProfileOperationResult(c.code, 1, 1001, "Taken");
        ASSERT_TRUE(tw->RunUntil([this] { return Dialog() && Dialog()->ProcessState() == WindowProcessState::Shown; }, 120));
        EXPECT_EQ(Dialog()->WndInfo()->text, c.text) << c.code;
        EXPECT_TRUE(log.Contains(engine::log::Level::Error, "ChangeNameWindow.OnProfileOperationResult pCode=" +
                                                                std::to_string(c.code)));
        ASSERT_TRUE(player->Click(Helper::FindChild(Dialog()->GetGameObject(), "OkBtn")));
        // The dialog must be gone before the next case, or the wait at the top of the loop would
        // be met by the old dialog with the old text.
        ASSERT_TRUE(RunUntilHidden(Dialog()));
        EXPECT_TRUE(w->IsShown());
    }
}

TEST_F(ChangeName, UnchangedGoesBackAndTooLittleGoldSendsNothing) {
    PlayAsNewGuest();
    // Counts the rename requests that would reach the server; zero at the end covers both halves
    // of the test.
    struct Recorder : NullServerEmulator {
        int renames = 0;
        void SendProfileOperation(int32_t, int32_t, const std::string&) override { ++renames; }
    } recorder;
    IServerEmulator* real = IServerEmulator::Instance;
    // Swapped in only after PlayAsNewGuest, so the login still goes through the real emulator.
    IServerEmulator::Instance = &recorder;
    Player()->SetProperty(ObjectProperty::Name, engine::peer::Value::String("Tanker"));
    Player()->SetProperty(ObjectProperty::AvatarId, engine::peer::Value::Int32(1));
    ChangeNameWindow* w = Open();
    // Name and avatar are both as the window found them, so OK leads back to the settings without
    // a confirmation.
    ClickOk();  // nothing changed
    ASSERT_TRUE(RunUntilHidden(w));
    EXPECT_FALSE(Dialog() && Dialog()->IsShown());
    ASSERT_TRUE(tw->RunUntil([] { return SettingsWindow::Instance && SettingsWindow::Instance->IsShown(); }, 120));
    SettingsWindow::Instance->Close(true);
    ASSERT_TRUE(RunUntilNoWindow());

    // With no gold any price above zero is out of reach, and "Commander" differs from the current
    // name, so this time the gold stops the change.
    Player()->SetProperty(ObjectProperty::Gold, engine::peer::Value::Int32(0));
    Open();
    TypeName("Commander");
    ClickOk();
    ASSERT_TRUE(RunUntilHidden(w));
    EXPECT_EQ(recorder.renames, 0);
    IServerEmulator::Instance = real;
}

TEST_F(ChangeName, WithoutAnAnswerTheLockEndsAtTheDeadline) {
    PlayAsNewGuest();
    NullServerEmulator silent;
    // A short wait, so the deadline passes well inside the five seconds allowed below.
    ChangeNameWindow::answerWait = 0.3f;
    IServerEmulator* real = IServerEmulator::Instance;
    IServerEmulator::Instance = &silent;
    ChangeNameWindow* w = Open();
    TypeName("Commander");
    ClickOk();
    Confirm();
    // Sending the request locks the controls and starts the wait; with an emulator that does not
    // answer, only the deadline can end both.
    EXPECT_TRUE(SceneManager::LockControls());
    EXPECT_TRUE(w->IsWaiting());
    player->PressKey(engine::KeyCode::Escape);  // the window cannot be left while it waits
    tw->RunFrames(2);
    EXPECT_TRUE(w->IsShown());
    engine::testing::LogCapture log;
    // Bounded by real time, unlike the other waits in this fixture.
    ASSERT_TRUE(tw->RunUntilRealTime([&] { return !w->IsWaiting(); }, std::chrono::seconds(5)));
    tw->RunFrames(2);
    EXPECT_FALSE(SceneManager::LockControls());
    EXPECT_FALSE(w->IsWaiting());
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "no answer to the name change"));
    // The player is told by a dialog under the deadline's common title, and can act again since
    // the lock is gone.
    ASSERT_TRUE(Dialog() && Dialog()->IsShown());
    EXPECT_EQ(Dialog()->WndInfo()->title, Helper::Localize(AnswerDeadline::TitleKey));
    IServerEmulator::Instance = real;
}

}  // namespace
