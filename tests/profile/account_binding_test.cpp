// Account binding: the bound-accounts list (IsBound, the platform bits, the guest uid), the
// automatic bind once per run, an e-mail bind against the emulator that sends the checked address
// and marks its line while its password reaches no log, console, preference or input, the local
// refusals, and the server's error codes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/DebugConsole.h"
#include "engine/testing/LogCapture.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextInput.h"
#include "net/ClientManager.h"
#include "net/PacketsReceiver.h"
#include "engine/ui/Sprite.h"
#include "friends/FriendsStorage.h"
#include "login/AccountBinding.h"
#include "tests/fixtures/NullServerEmulator.h"
#include "tests/lobby/LobbyFixture.h"
#include "tests/login/Retype.h"
#include "tests/login/StandInPlatforms.h"

namespace {

using Account = BindAccountWindow::BoundAccount;

// Checks how a bound-accounts list becomes state and requests, first through static calls with a
// recording emulator, then through the real window in a lobby world. BindRecorder only keeps what
// a bind would send and answers nothing. The list tests feed OnBindedAccounts and read the
// recorded binds, the platform bits and the stored guest uid. The window tests open the window,
// fill the fields, press OK and read the dialog. Those that need a silent server replace
// IServerEmulator::Instance only after PlayAsNewGuest, and put the former one back at the end.
struct BindRecorder : NullServerEmulator {
    std::vector<std::pair<int32_t, std::string>> binds;  // source, uid
    std::vector<std::string> tokens;
    void SendBindAccount(int32_t type, const std::string& uid, const std::string& token, const engine::peer::Value&) override {
        binds.emplace_back(type, uid);
        tokens.push_back(token);
    }
};

class BoundList : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::OpenInMemory());
        // Secrets live in a map of the fixture. Reading through operator[] makes a missing key
        // come back as an empty string.
        Login::SetSecrets({[this](std::string_view k) { return secrets[std::string(k)]; },
                           [this](std::string_view k, std::string_view v) { secrets[std::string(k)] = std::string(v); }});
        platforms.served = {AccountSource::Facebook};
        LoginPlatformFacade::Install(&platforms);
        IServerEmulator::Instance = &recorder;
        ClientManager::Init(ClientManager::EmulatorServer);
        // The sent flag and the bound list are static and outlive a test, so each test has to
        // start from a clean state.
        BindAccountWindow::ResetProcessState();
    }
    // The recorder and the platforms are members of the fixture, so the global pointers to them
    // are cleared before they are destroyed.
    void TearDown() override {
        IServerEmulator::Instance = nullptr;
        LoginPlatformFacade::Install(nullptr);
        Login::currentlyTryLoginType = AccountSource::Max;
    }
    std::map<std::string, std::string> secrets;
    logintest::StandInPlatforms platforms;
    BindRecorder recorder;
};

// The list names only a guest while the log-in was by Facebook, so one bind of type 3 goes out.
// The platform bit 1 << 3 = 8 is set with that bind, although the recorder never answers. The
// second list still lacks Facebook, yet it must not send the bind again.
TEST_F(BoundList, AFacebookLogInIsBoundOnceARun) {
    Login::currentlyTryLoginType = AccountSource::Facebook;
    BindAccountWindow::OnBindedAccounts(std::vector<Account>{{AccountSource::Guest, "g-1"}});
    ASSERT_EQ(recorder.binds.size(), 1u);
    EXPECT_EQ(recorder.binds[0], (std::pair<int32_t, std::string>{3, "fb-user-7"}));
    EXPECT_EQ(recorder.tokens[0], "fb-token-7");
    EXPECT_EQ(FriendsStorage::bindedPlatforms, 1 << 3);
    BindAccountWindow::OnBindedAccounts(std::vector<Account>{{AccountSource::Guest, "g-1"}});
    EXPECT_EQ(recorder.binds.size(), 1u);
}

// The loop covers log-in types that are not bound automatically. The last list already holds the
// Facebook account, so there is nothing to bind either, and the flag stays false because no bind
// was sent.
TEST_F(BoundList, EmailGuestOrAnAlreadyBoundPlatformBindsNothing) {
    for (AccountSource s : {AccountSource::Email, AccountSource::Guest, AccountSource::Max}) {
        Login::currentlyTryLoginType = s;
        BindAccountWindow::OnBindedAccounts(std::vector<Account>{{AccountSource::Guest, "g-1"}});
    }
    Login::currentlyTryLoginType = AccountSource::Facebook;
    BindAccountWindow::OnBindedAccounts(std::vector<Account>{{AccountSource::Facebook, "fb-user-7"}});
    EXPECT_TRUE(recorder.binds.empty());
    EXPECT_FALSE(BindAccountWindow::isBindSended);
}

// A guest alone does not count as bound, but a guest with an e-mail account does. Neither of the
// two sets a bit in bindedPlatforms.
TEST_F(BoundList, GuestAndEmailAreBoundWithoutPlatformBitsAndTheGuestUidIsKeptOnce) {
    EXPECT_FALSE(BindAccountWindow::IsBound());
    BindAccountWindow::OnBindedAccounts(std::vector<Account>{{AccountSource::Guest, "g-1"}});
    EXPECT_FALSE(BindAccountWindow::IsBound());
    EXPECT_EQ(Login::GetLastLoginUID(AccountSource::Guest), "g-1");
    BindAccountWindow::OnBindedAccounts(std::vector<Account>{{AccountSource::Guest, "g-2"}, {AccountSource::Email, "a@b.cd"}});
    EXPECT_TRUE(BindAccountWindow::IsBound());
    EXPECT_EQ(FriendsStorage::bindedPlatforms, 0);
    EXPECT_EQ(Login::GetLastLoginUID(AccountSource::Guest), "g-1");  // a stored guest uid stays
    // Rows as the event brings them: a malformed one is skipped.
    const BindAccountWindow::Rows rows = {{engine::peer::Value::Int32(1), engine::peer::Value::String("vk-3")},
                                          {engine::peer::Value::String("x")}};
    // The first row, source 1 with a uid, sets bit 1 << 1 = 2. The second has a string where the
    // source belongs and no uid, so one entry remains. That count also shows that a new list
    // replaces the two entries of the former one.
    BindAccountWindow::OnBindedAccounts(&rows);
    ASSERT_EQ(BindAccountWindow::GetBindedAccountsInfo()->size(), 1u);
    EXPECT_EQ(FriendsStorage::bindedPlatforms, 1 << 1);
}

// Works the bind window as a player would, with clicks, retyped fields and keys. Child searches
// below BindAccountWindow::Instance, so the helpers built on it may be used only after Open has
// returned a window.
class BindWindow : public lobbytest::LobbyWorld {
protected:
    void SetUp() override {
        window = engine::testing::TestWorld::Window{1280, 720};
        LobbyWorld::SetUp();
    }
    // Waits for the instance first and then for the window to be shown. The checks are EXPECTs
    // because a gtest ASSERT cannot be used in a function that returns a value, so the result may
    // be null after a failure.
    BindAccountWindow* Open() {
        BindAccountWindow::Show();
        EXPECT_TRUE(tw->RunUntil([] { return BindAccountWindow::Instance != nullptr; }, 60));
        BindAccountWindow* w = BindAccountWindow::Instance.Get();
        EXPECT_TRUE(w && RunUntilShown(w));
        return w;
    }
    engine::GameObject* Child(const char* name) const {
        return Helper::FindChild(BindAccountWindow::Instance->GetGameObject(), name);
    }
    engine::ui::TextInput* Input(const char* name) const { return Child(name)->GetComponent<engine::ui::TextInput>(); }
    void ChooseEmail() { ASSERT_TRUE(player->Click(Child("EmailLoginLine"))); }
    void Fill(const char* email, const char* password, const char* repeat) {
        for (auto [field, value] : {std::pair{"EmailInput", email}, std::pair{"PasswordInput", password},
                                    std::pair{"Password2Input", repeat}})
            ASSERT_TRUE(logintest::Retype(*player, Child(field), value)) << field;
    }
    void PressOk() { ASSERT_TRUE(player->Click(Child("OkBtn"))); }
    // Waits until the dialog is hidden, so that the next ShownDialogText cannot read the text of
    // the dialog just closed.
    void CloseDialog() {
        ASSERT_TRUE(player->Click(Helper::FindChild(Dialog()->GetGameObject(), "OkBtn")));
        ASSERT_TRUE(RunUntilHidden(Dialog()));
    }
    // Returns an empty text when no dialog came, so the caller's comparison fails instead of
    // following a null pointer.
    std::string ShownDialogText() {
        EXPECT_TRUE(tw->RunUntil([this] { return Dialog() && Dialog()->ProcessState() == WindowProcessState::Shown; }, 120));
        return Dialog() ? Dialog()->WndInfo()->text : "";
    }
};

TEST_F(BindWindow, AnEmailBindSendsTheCheckedAddressMarksItsLineAndKeepsThePasswordNowhere) {
    // The preferences go to a real file so that its bytes can be searched at the end. The store is
    // set before the log-in, so what the log-in saves lands there too.
    const std::filesystem::path prefs = dir / "prefs.sqlite";
    engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::OpenFile(prefs));
    PlayAsNewGuest();
    const char* password = "Secret-Pass-91";
    engine::testing::LogCapture log;
    std::vector<PacketsReceiver::HandlerCall> calls;
    // The observer writes to a local vector by reference, so it has to be removed before this test
    // ends.
    PacketsReceiver::SetCallObserver([&](const PacketsReceiver::HandlerCall& c) { calls.push_back(c); });
    BindAccountWindow* w = Open();
    EXPECT_FALSE(Child("OkBtn")->GetComponent<engine::ui::Button>()->IsEnabled());
    ChooseEmail();
    EXPECT_TRUE(Child("OkBtn")->GetComponent<engine::ui::Button>()->IsEnabled());
    EXPECT_TRUE(Child("EmailInput")->ActiveInHierarchy());
    Fill("  Tanker@Example.COM ", password, password);
    PressOk();
    ASSERT_TRUE(tw->RunUntil([&] { return !w->IsWaiting(); }));
    PacketsReceiver::SetCallObserver(nullptr);

    const PacketsReceiver::HandlerCall* result = nullptr;
    // There is no break, so the last matching call wins. The pointer leads into the vector, which
    // is why the observer is removed first: another push_back could move the elements.
    for (const auto& c : calls)
        if (c.handler == "OnBindAccountResult") result = &c;
    ASSERT_NE(result, nullptr);
    // Code 0 is success, and the address comes back in its checked form.
    EXPECT_EQ(*result->args[1].AsInt32(), 0);
    EXPECT_EQ(*result->args[2].AsString(), "tanker@example.com");
    EXPECT_FALSE(SceneManager::LockControls());
    const std::string label = Child("EmailLoginLabel")->GetComponent<engine::ui::Label>()->Text();
    EXPECT_NE(label.find("'tanker@example.com'"), std::string::npos) << label;
    // A bound line loses its collider, so it can no longer be clicked.
    EXPECT_FALSE(Child("EmailLoginLine")->GetComponent<engine::ui::Collider>()->Enabled());
    EXPECT_EQ(Helper::FindChild(Child("EmailLoginLine"), "chkLamp")->GetComponent<engine::ui::Sprite>()->SpriteName(),
              "button_ok_hover");
    EXPECT_TRUE(BindAccountWindow::IsBound());

    EXPECT_EQ(Input("PasswordInput")->Value(), "");
    EXPECT_EQ(Input("Password2Input")->Value(), "");
    for (const auto& e : log.Entries()) EXPECT_EQ(e.text.find(password), std::string::npos) << e.text;
    ASSERT_TRUE(DebugConsole::Instance);
    EXPECT_EQ(DebugConsole::Instance->TextArea().AllText().find(password), std::string::npos);
    // Save comes before the file is read. The check for a non-empty file keeps the search from
    // passing just because nothing was written.
    engine::prefs::PreferenceStore::Current().Save();
    std::ifstream file(prefs, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find(password), std::string::npos);
}

TEST_F(BindWindow, RefusedLocallyNothingIsSent) {
    PlayAsNewGuest();
    BindRecorder recorder;
    IServerEmulator* real = IServerEmulator::Instance;
    // The recorder takes over only after the log-in, which needs an emulator that answers. From
    // here a bind that slips through is recorded and fails the last check.
    IServerEmulator::Instance = &recorder;
    BindAccountWindow* w = Open();
    EXPECT_FALSE(player->Click(Child("OkBtn")));  // no line chosen: OK cannot be pressed
    ChooseEmail();
    struct Case {
        const char *email, *password, *repeat, *key;
    };
    // Each row breaks one rule: different passwords, a malformed address, an empty password, and
    // one of 21 characters. The passwords match in the last three rows, so the refusal cannot come
    // from the repeat field. Empty and too long share one text.
    const Case table[] = {{"a@b.cd", "one", "two", "CreateAccount_Password2Err"},
                          {"not-an-address", "pw", "pw", "AuthResult_Err_21"},
                          {"a@b.cd", "", "", "AuthResult_Err_31"},
                          {"a@b.cd", "123456789012345678901", "123456789012345678901", "AuthResult_Err_31"}};
    for (const Case& c : table) {
        Fill(c.email, c.password, c.repeat);
        PressOk();
        EXPECT_EQ(ShownDialogText(), Helper::Localize(c.key)) << c.email << " " << c.password;
        CloseDialog();
        EXPECT_TRUE(w->IsShown());
    }
    EXPECT_TRUE(recorder.binds.empty());
    IServerEmulator::Instance = real;
}

TEST_F(BindWindow, ServerErrorsAreShownWithTheirCodeAndTheWindowStays) {
    PlayAsNewGuest();
    BindAccountWindow* w = Open();
    const std::pair<int32_t, const char*> table[] = {
        {52, "BindAccWindow_BindErr_3"}, {53, "BindAccWindow_BindErr_4"}, {7, "BindAccWindow_BindErr"}};
    for (const auto& [code, key] : table) {
        // The handler is called directly, so no request has to go out first. Codes 52 and 53 have
        // texts of their own, and 7 falls back to the general one. For 7 the dialog shows that
        // text, an empty line, the code label and ": 7".
        w->OnBindAccountResult(code, AccountSource::Email, "a@b.cd");
        EXPECT_EQ(ShownDialogText(), Helper::Localize(key) + "\n\n" + Helper::Localize("BindAccWindow_BindErrCode") + ": " +
                                         std::to_string(code));
        CloseDialog();
        EXPECT_TRUE(w->IsShown());
    }
    // IsBound is asked first, so back() is not reached while nothing is bound; on an empty list it
    // would be undefined.
    EXPECT_FALSE(BindAccountWindow::IsBound() &&
                 BindAccountWindow::GetBindedAccountsInfo()->back().source == AccountSource::Email);
}

TEST_F(BindWindow, WithoutAnAnswerTheLockEndsAtTheDeadlineAndTheFieldsAreEmptiedOnClose) {
    PlayAsNewGuest();
    NullServerEmulator silent;
    IServerEmulator* real = IServerEmulator::Instance;
    IServerEmulator::Instance = &silent;
    // The wait is cut to 0.3 seconds, far below the 5 seconds of real time allowed further down
    // for the lock to end.
    BindAccountWindow::answerWait = 0.3f;
    BindAccountWindow* w = Open();
    ChooseEmail();
    Fill("a@b.cd", "pw", "pw");
    PressOk();
    EXPECT_TRUE(w->IsWaiting());
    // Two frames give the key time to be handled. The same key closes the window later, once the
    // wait is over and the dialog is gone.
    player->PressKey(engine::KeyCode::Escape);
    tw->RunFrames(2);
    EXPECT_TRUE(w->IsShown());  // a bind under way keeps the window
    ASSERT_TRUE(tw->RunUntilRealTime([&] { return !w->IsWaiting(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(SceneManager::LockControls());
    EXPECT_EQ(ShownDialogText(), Helper::Localize(AnswerDeadline::TextKey));
    CloseDialog();
    player->PressKey(engine::KeyCode::Escape);
    ASSERT_TRUE(RunUntilHidden(w));
    // The hidden window still exists, so its fields can be read to show that closing emptied them.
    EXPECT_EQ(Input("PasswordInput")->Value(), "");
    EXPECT_EQ(Input("Password2Input")->Value(), "");
    IServerEmulator::Instance = real;
}

}  // namespace
