// The name change and the account binding against the loopback game server, after a guest
// log-in: the requests as they go over the wire, the result codes of 135 and 131 as the windows
// show them, and the automatic bind of the log-in's platform sent once however often the
// bound-accounts list comes.
#include <mutex>

#include "core/ConfirmWindow.h"
#include "core/SettingsWindow.h"
#include "engine/ui/TextInput.h"
#include "login/AccountBinding.h"
#include "profile/ChangeNameWindow.h"
#include "tests/login/LoginFlowFixture.h"
#include "tests/login/StandInPlatforms.h"

namespace {

using namespace logintest;
using engine::peer::ParameterMap;

// Drives the name and bind windows against a loopback game server and checks both directions: the
// parameters the server receives and what the window shows for each result code. EnterLobby comes
// first in a test, because it logs in and installs the handler that records requests and answers
// operations 131 and 135. A test queues codes with Answer, presses OK, and reads the requests back
// with Sent. The handler and the tests share the request list and the queue, so both are touched
// only under the mutex.
constexpr uint8_t kOpBindAccount = 131, kOpProfileOperation = 135, kEvBindedAccounts = 161;

class AccountOverTheWire : public LoginFlow {
protected:
    // The handler is installed after the log-in is done, so the log-in's own requests are not in
    // the record, and before the lobby event, so what the lobby sends is.
    void EnterLobby() {
        secrets["guest"] = "account-guest";
        Start("login");
        ASSERT_TRUE(RunUntilAuth(1));
        ASSERT_TRUE(RunUntil([] { return !Login::authParams; }));
        server->SetOperationHandler([this](const OperationRequest& r) -> std::optional<OperationResponse> {
            std::lock_guard lock(mutex);
            requests.push_back(r);
            // Other operations are recorded as well, but this handler gives them no response.
            if (r.operationCode != kOpBindAccount && r.operationCode != kOpProfileOperation) return std::nullopt;
            // An empty queue means success. Each code is used once: after Answer({52}) the first
            // request gets 52 and the next gets 0.
            const int16_t code = answers.empty() ? 0 : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            // The server echoes the request's parameters.
            return OperationResponse{r.operationCode, code, "", r.parameters ? *r.parameters : ParameterMap{}};
        });
        ASSERT_TRUE(server->SendEvent({kEvEnterLobby, {}}));
        ASSERT_TRUE(InLobby());
        ASSERT_TRUE(RunUntil([] { return SceneManager::gameMode == GameMode::Lobby; }));
    }
    // Returns copies, so the test can look through them without holding the lock.
    std::vector<OperationRequest> Sent(uint8_t code) {
        std::lock_guard lock(mutex);
        std::vector<OperationRequest> out;
        for (const auto& r : requests)
            if (r.operationCode == code) out.push_back(r);
        return out;
    }
    // Replaces whatever is left in the queue, so a code that was not used cannot reach a later
    // request.
    void Answer(std::initializer_list<int16_t> codes) {
        std::lock_guard lock(mutex);
        answers.assign(codes);
    }
    // The instance is taken by reference because it may still be null before show runs. The
    // condition reads it again on each pass.
    template <typename W>
    W* ShowWindow(void (*show)(), const engine::Ptr<W>& instance) {
        show();
        EXPECT_TRUE(RunUntil([&] { return instance && instance->ProcessState() == WindowProcessState::Shown; }));
        return instance.Get();
    }
    // Sets the value directly, with no clicks or key presses.
    void Input(engine::GameObject* root, const char* name, const std::string& value) {
        Helper::FindChild(root, name)->GetComponent<engine::ui::TextInput>()->SetValue(value);
    }
    // Return on the dialog over the window: its OK (Yes).
    void Accept() {
        tw->PressKey(KeyCode::Return);
        // Waits for the dialog to go, so that the next Return cannot hit the same one.
        ASSERT_TRUE(RunUntil([this] { return !Dialog() || Dialog()->ProcessState() == WindowProcessState::Hiden; }));
    }
    static std::string Str(const OperationRequest& r, uint8_t key) {
        const Value* v = r.parameters ? r.parameters->Find(key) : nullptr;
        return v && v->AsString() ? *v->AsString() : "<none>";
    }
    static int32_t Int(const OperationRequest& r, uint8_t key) {
        const Value* v = r.parameters ? r.parameters->Find(key) : nullptr;
        return v && v->AsInt32() ? *v->AsInt32() : -999;
    }

    std::mutex mutex;
    std::vector<OperationRequest> requests;
    std::vector<int16_t> answers;
};

TEST_F(AccountOverTheWire, TheNameChangesResultCodes) {
    EnterLobby();
    ChangeNameWindow::changeNamePrice = 0;
    ChangeNameWindow* w = ShowWindow(&ChangeNameWindow::Show, ChangeNameWindow::Instance);
    ASSERT_TRUE(w);
    Input(w->GetGameObject(), "PlayerNameInput", "Commander");
    Helper::FindChild(w->GetGameObject(), "avaIcon_2")->GetComponent<engine::ui::Toggle>()->Set(true);
    struct Case {
        int16_t code;
        const char* key;
    };
    // Each round passes two dialogs: the question, accepted with Yes, and then the one with the
    // error text. Codes 2 and 3 have their own texts and 9 gets the general one. The window stays
    // open, so the next round can press OK again.
    for (const Case c : {Case{2, "ChangeNameWindow_Err_2"}, Case{3, "ChangeNameWindow_Err_3"}, Case{9, "ChangeNameWindow_Err"}}) {
        Answer({c.code});
        w->OnOkClick();
        ASSERT_TRUE(RunUntil([this] { return Dialog() && Dialog()->ProcessState() == WindowProcessState::Shown; }));
        Accept();  // Yes
        ASSERT_TRUE(DialogShownWith(c.key)) << c.code;
        EXPECT_FALSE(SceneManager::LockControls());
        Accept();
        EXPECT_TRUE(w->IsShown());
    }
    const auto sent = Sent(kOpProfileOperation);
    // One request for each refused round; a repeated or lost one would change the count.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(Int(sent[0], 5), 1);
    EXPECT_EQ(Int(sent[0], 250), 1001);
    EXPECT_EQ(Str(sent[0], 252), "Commander");

    Answer({0});
    w->OnOkClick();
    ASSERT_TRUE(RunUntil([this] { return Dialog() && Dialog()->ProcessState() == WindowProcessState::Shown; }));
    Accept();
    // On success no result dialog has to be closed: the settings window comes back and the name
    // window hides.
    ASSERT_TRUE(RunUntil([] { return SettingsWindow::Instance && SettingsWindow::Instance->ProcessState() == WindowProcessState::Shown; }));
    EXPECT_FALSE(w->IsShown());
    EXPECT_FALSE(SceneManager::LockControls());
}

TEST_F(AccountOverTheWire, TheBindsResultCodesAndTheAddressItSends) {
    EnterLobby();
    BindAccountWindow* w = ShowWindow(&BindAccountWindow::Show, BindAccountWindow::Instance);
    ASSERT_TRUE(w);
    Helper::FindChild(w->GetGameObject(), "EmailLoginLine")->GetComponent<engine::ui::Toggle>()->Set(true);
    Input(w->GetGameObject(), "EmailInput", " Tanker@Example.com");
    for (int16_t code : {52, 53}) {
        // Both password fields are filled before each try, so a round does not depend on what the
        // last one left in them.
        Input(w->GetGameObject(), "PasswordInput", "pw-123");
        Input(w->GetGameObject(), "Password2Input", "pw-123");
        Answer({code});
        w->OnOkClick();
        ASSERT_TRUE(RunUntil([this] { return Dialog() && Dialog()->ProcessState() == WindowProcessState::Shown; }));
        EXPECT_NE(DialogText().find(Helper::Localize(code == 52 ? "BindAccWindow_BindErr_3" : "BindAccWindow_BindErr_4")),
                  std::string::npos);
        EXPECT_NE(DialogText().find(": " + std::to_string(code)), std::string::npos);
        EXPECT_FALSE(SceneManager::LockControls());
        Accept();
    }
    const auto sent = Sent(kOpBindAccount);
    ASSERT_EQ(sent.size(), 2u);
    // Key 5 holds the account source, 0 for e-mail here and 3 for Facebook in the next test. Key 2
    // holds the address without its leading blank and in lower case, and key 252 the password.
    EXPECT_EQ(Int(sent[0], 5), 0);
    EXPECT_EQ(Str(sent[0], 2), "tanker@example.com");
    EXPECT_EQ(Str(sent[0], 252), "pw-123");

    Input(w->GetGameObject(), "PasswordInput", "pw-123");
    Input(w->GetGameObject(), "Password2Input", "pw-123");
    Answer({0});
    w->OnOkClick();
    // The guest alone does not count as bound, so IsBound turning true shows that the answer with
    // code 0 has been handled.
    ASSERT_TRUE(RunUntil([] { return BindAccountWindow::IsBound(); }));
    EXPECT_FALSE(Helper::FindChild(w->GetGameObject(), "EmailLoginLine")->GetComponent<engine::ui::Collider>()->Enabled());
    EXPECT_EQ(Helper::FindChild(w->GetGameObject(), "PasswordInput")->GetComponent<engine::ui::TextInput>()->Value(), "");
}

TEST_F(AccountOverTheWire, TheAutomaticBindIsSentOnce) {
    StandInPlatforms platforms;
    platforms.served = {AccountSource::Facebook};
    LoginPlatformFacade::Install(&platforms);
    EnterLobby();
    // The real log-in was as a guest, so the platform is set by hand afterwards and before the
    // first list arrives.
    Login::currentlyTryLoginType = AccountSource::Facebook;
    // The one row has source 9, not the 3 of Facebook, so the platform still counts as not bound
    // and the bind is due.
    const ParameterMap list{{254, Value::MakeRowArray({{Value::Int32(9), Value::String("account-guest")}})}};
    ASSERT_TRUE(server->SendEvent({kEvBindedAccounts, list}));
    ASSERT_TRUE(RunUntil([this] { return Sent(kOpBindAccount).size() == 1; }));
    ASSERT_TRUE(server->SendEvent({kEvBindedAccounts, list}));
    // The condition is never true, so this runs for the full second. That a request does not come
    // can only be shown by waiting.
    RunUntil([] { return false; }, 1s);  // the second list arrives; nothing more may go out
    const auto sent = Sent(kOpBindAccount);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Int(sent[0], 5), 3);
    EXPECT_EQ(Str(sent[0], 2), "fb-user-7");
    EXPECT_EQ(Str(sent[0], 252), "fb-token-7");
    Login::currentlyTryLoginType = AccountSource::Max;
}

}  // namespace
