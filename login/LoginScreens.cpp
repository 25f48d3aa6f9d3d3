// The controls of the login scene's four screens: e-mail log-in, account creation, the waiting
// screen of a log-in and the confirmation of a new account.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <regex>

#include "core/ConfirmWindow.h"
#include "core/GlobalSettings.h"
#include "core/Log.h"
#include "core/PlayerName.h"
#include "core/DebugConsole.h"
#include "engine/input/Input.h"
#include "engine/system/Application.h"
#include "core/SceneManager.h"
#include "engine/scene/GameObject.h"
#include "engine/http/Query.h"
#include "engine/scene/World.h"
#include "engine/system/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/Tween.h"
#include "login/Login.h"
#include "net/ClientManager.h"
#include "platform/AnalyticsController.h"

namespace {

// Returns null both when the child is missing and when it carries no button, so callers can treat
// a control as optional for a screen.
engine::ui::Button* ButtonOf(engine::GameObject* root, std::string_view name) {
    engine::GameObject* go = Helper::FindChild(root, name);
    return go ? go->GetComponent<engine::ui::Button>() : nullptr;
}

engine::ui::Toggle* ToggleOf(engine::GameObject* root, std::string_view name) {
    engine::GameObject* go = Helper::FindChild(root, name);
    return go ? go->GetComponent<engine::ui::Toggle>() : nullptr;
}

engine::ui::TextInput* InputOf(engine::GameObject* root, std::string_view name) {
    engine::GameObject* go = Helper::FindChild(root, name);
    return go ? go->GetComponent<engine::ui::TextInput>() : nullptr;
}

// The platform log-in buttons: template name, source, whether the button starts enabled, and the
// funnel event of a click before the first log-in.
struct PlatformButton {
    // Used three ways, which must agree: the template's path under "GUI/Login/", the name given to
    // the created object, and the text OnLoginWithClick matches to find the entry again.
    const char* name;
    AccountSource source;
    bool enabled;
    AnalyticsController::EmailLoginScreen event;
};
// The order here does not set the order on screen, which follows platformsLoginState. A source
// should have a single entry, because ButtonFor stops at the first match.
constexpr PlatformButton kPlatformButtons[] = {
    {"VKontakteLoginBtn", AccountSource::VKontakte, false, AnalyticsController::EmailLoginScreen::VKLoginBtn},
    {"FacebookLoginBtn", AccountSource::Facebook, true, AnalyticsController::EmailLoginScreen::FBLoginBtn},
    {"KongregateLoginBtn", AccountSource::Kongregate, false, AnalyticsController::EmailLoginScreen::KongregateLoginBtn},
    {"SteamLoginBtn", AccountSource::Steam, false, AnalyticsController::EmailLoginScreen::SteamLoginBtn},
    {"GooglePlatformLoginBtn", AccountSource::Google, true, AnalyticsController::EmailLoginScreen::GoogleLoginBtn},
    {"AppleGameCenterLoginBtn", AccountSource::Apple, false, AnalyticsController::EmailLoginScreen::AppleLoginBtn},
    {"MicrosoftLoginBtn", AccountSource::Microsoft, false, AnalyticsController::EmailLoginScreen::MicrosoftLoginBtn},
    {"GuestLoginBtn", AccountSource::Guest, true, AnalyticsController::EmailLoginScreen::GuestLoginBtn},
};

// The result points into the constant table, so it stays valid for the whole run. Null means the
// source has no quick log-in button, as with AccountSource::Email.
const PlatformButton* ButtonFor(AccountSource source) {
    for (const auto& b : kPlatformButtons)
        if (b.source == source) return &b;
    return nullptr;
}

// AccountSource::Max stands for "no earlier log-in" here. The funnel events below are sent under
// this condition, so returning players do not add to them.
bool FirstLogin() { return Login::LastLoginType() == AccountSource::Max; }

// The highlight animation of a choice line: the first tween in its subtree.
engine::ui::Tween* HighlightOf(engine::GameObject* line) {
    // A null line is accepted because the first choice on the confirmation screen has no previous
    // line to take the highlight from.
    return line ? line->GetComponentInChildren<engine::ui::Tween>(true) : nullptr;
}

}  // namespace

// Folds four random bytes into one 32-bit number, first byte highest, and maps it to seven digits.
// Bytes 0, 0, 1, 2 give 258 and so "Player_1000258"; the remainder is at most 8999999, so the
// number never passes 9999999.
std::string Login::generatePlayerName() {
    std::vector<uint8_t> bytes = engine::Random::RandomBytes(4);
    uint32_t v = 0;
    for (uint8_t b : bytes) v = (v << 8) | b;
    return "Player_" + std::to_string(1000000 + v % 9000000);
}

// A screen that does not exist, a missing field and an empty field all read as an empty string, so
// callers cannot tell them apart.
std::string Login::inputText(LoginScreen screen, std::string_view name) const {
    engine::GameObject* root = loginScreens[static_cast<int>(screen)].Get();
    engine::ui::TextInput* input = root ? InputOf(root, name) : nullptr;
    return input ? input->Value() : std::string();
}

// Connects the controls of one screen's root to the handlers below and fills in their starting
// state. Controls absent from the root are skipped, so a layout may leave some out.
void Login::bindScreen(LoginScreen screen, engine::GameObject* root) {
    // The handlers keep this pointer and check it when they fire, so a click that comes after the
    // Login is gone does nothing.
    engine::Ptr<Login> self = this;
    // The outer lambda may capture by reference because it is used only during this call. The
    // inner one outlives the call and therefore copies the pointer, the handler and the button's
    // object.
    auto onClick = [&](std::string_view name, void (Login::*handler)(engine::GameObject*)) {
        engine::ui::Button* button = ButtonOf(root, name);
        if (!button) return;
        engine::Ptr<engine::GameObject> go = button->GetGameObject();
        button->Clicked.Connect([self, handler, go] {
            if (Login* l = self.Get()) (l->*handler)(go.Get());
        });
    };
    // The fields' hints are texts of the table like the labels beside them.
    for (auto [field, key] : {std::pair{"EmailInput", "LoginScreen_Email"}, std::pair{"PasswordInput", "LoginScreen_Password"},
                              std::pair{"Password2Input", "CreateAccount_Password2"},
                              std::pair{"PlayerNameInput", "CreateAccount_PlayerName"}}) {
        // One list serves all the screens, since fields a screen lacks are passed over.
        if (engine::ui::TextInput* input = InputOf(root, field)) input->SetPlaceholder(Helper::Localize(key));
    }
    switch (screen) {
        case LoginScreen::EmailLogin: {
            if (engine::GameObject* text = Helper::FindChild(root, "ServerText"))
                if (auto* label = text->GetComponent<engine::ui::Label>())
                    label->SetText(ServerName().empty() ? Helper::Localize("Login_NoServer") : ServerName());
            onClick("LoginBtn", &Login::OnEmailLoginBtnClick);
            onClick("CreateAccountBtn", &Login::OnEmailCreateAccountBtnClick);
            onClick("ForgotPasswordBtn", &Login::OnForgotPasswordBtnClick);
            // Shares the Escape key's handler, so the button also obeys KeysBlocked and does
            // nothing while a window or the console is open.
            onClick("ExitBtn", &Login::OnEscKeyClick);
            Helper::SetEnableBtn(Helper::FindChild(root, "ForgotPasswordBtn"), false);
            if (engine::ui::Toggle* remember = ToggleOf(root, "RememberChk")) {
                // The stored value is set before the handler is connected, so filling in the
                // toggle does not run OnRememberLogin.
                remember->Set(RememberLogin());
                remember->Changed.Connect([self](bool) {
                    if (Login* l = self.Get()) l->OnRememberLogin();
                });
            }
            if (RememberLogin()) {
                if (auto* email = InputOf(root, "EmailInput")) email->SetValue(GetLastLoginUID(AccountSource::Email));
                if (auto* password = InputOf(root, "PasswordInput")) password->SetValue(EmailLoginPassword());
            }
            // With no server chosen yet (none is built in), the arrows offer the configured ones.
            const bool chosen =
                std::find(serverNamesList.begin(), serverNamesList.end(), ServerName()) != serverNamesList.end();
            // The arrows work when there is something to switch to: two or more servers, or a
            // single one that is not the current one. With the list {A} they are on while no
            // server is chosen and off once A is.
            if (serverNamesList.size() > 1 || (!chosen && !serverNamesList.empty())) {
                onClick("ServerPrevBtn", &Login::OnServerPrevBtnClick);
                onClick("ServerNextBtn", &Login::OnServerNextBtnClick);
            } else {
                Helper::SetEnableBtn(Helper::FindChild(root, "ServerPrevBtn"), false);
                Helper::SetEnableBtn(Helper::FindChild(root, "ServerNextBtn"), false);
            }
            loadFastLoginButtonsPanel(root);
            break;
        }
        case LoginScreen::CreateEmailAcc:
            onClick("CancelBtn", &Login::OnCreateEmailAccountCancelBtnClick);
            onClick("CreateBtn", &Login::OnCreateEmailAccountCreateBtnClick);
            loadFastLoginButtonsPanel(root);
            break;
        case LoginScreen::PlatformLogin:
            onClick("EmailLoginBtn", &Login::OnAuthorizationViaEmailBtnClick);
            SetLabelKey(Helper::FindChild(root, "PlatformLoginTextLbl"),
                        showFirstLoginText ? "PlatformLoginScreen_FirstLoginText" : "PlatformLoginScreen_Text");
            break;
        case LoginScreen::ConfirmAcc: {
            onClick("OkBtn", &Login::OnConfirmAccountOkBtnClick);
            // Stays disabled until a line is picked; OnConfirmAccChooseChanged enables it.
            Helper::SetEnableBtn(Helper::FindChild(root, "OkBtn"), false);
            onClick("BackBtn", &Login::OnEscKeyClick);
            // A line is offered only for a source this build can log in with, and never for the
            // source whose log-in has just found no account.
            auto line = [&](const char* name, bool offered) {
                engine::GameObject* go = Helper::FindChild(root, name);
                if (!go) return;
                if (!offered) {
                    // Hiding the line and returning before the connect means that a line not on
                    // offer can never become confirmAccChoose through this handler.
                    go->SetActive(false);
                    return;
                }
                if (engine::ui::Toggle* toggle = go->GetComponent<engine::ui::Toggle>())
                    toggle->Changed.Connect([self](bool) {
                        if (Login* l = self.Get()) l->OnConfirmAccChooseChanged();
                    });
            };
            line("NewAccountLine", true);
            line("EmailLoginLine", true);
            line("FacebookLoginLine",
                 currentlyTryLoginType != AccountSource::Facebook && CanLoginWith(AccountSource::Facebook));
            line("VKontakteLoginLine", false);
            // A name is suggested only for an empty field, so text already in it is kept.
            if (auto* name = InputOf(root, "PlayerNameInput"); name && name->Value().empty())
                name->SetValue(generatePlayerName());
            onClick("ForgotPasswordBtn", &Login::OnForgotPasswordBtnClick);
            Helper::SetEnableBtn(Helper::FindChild(root, "ForgotPasswordBtn"), false);
            break;
        }
        case LoginScreen::None: break;
    }
}

// Builds one button for each entry of platformsLoginState that has a table entry and a template,
// in that order, then places them by their number. Both the log-in and the account creation
// screens use it, which is why OnLoginWithClick accepts clicks from either.
void Login::loadFastLoginButtonsPanel(engine::GameObject* screenGO) {
    engine::GameObject* panel = Helper::FindChild(screenGO, "PlatformLoginWith");
    if (!panel) return;
    panel->SetActive(true);
    engine::Ptr<Login> self = this;
    std::vector<engine::GameObject*> made;
    for (const PlatformLoginState& state : platformsLoginState) {
        const PlatformButton* kind = ButtonFor(state.accSource);
        if (!kind) continue;
        // The object is named after the table entry because OnLoginWithClick recognises the
        // platform by that name alone.
        engine::GameObject* go = Helper::CreateChild(panel, std::string("GUI/Login/") + kind->name, false, kind->name);
        if (!go) continue;
        if (engine::ui::Button* button = go->GetComponent<engine::ui::Button>()) {
            engine::Ptr<engine::GameObject> ref = go;
            button->Clicked.Connect([self, ref] {
                if (Login* l = self.Get()) l->OnLoginWithClick(ref.Get());
            });
        }
        if (!kind->enabled) Helper::SetEnableBtn(go, false);
        made.push_back(go);
    }
    // The row index is the number of buttons, so row 2 holds the places for two. Four buttons put
    // three side by side at height 80 and the fourth at 195, in the third one's column. Unfilled
    // places in the shorter rows are zero and are not read.
    static const glm::vec2 layouts[][4] = {
        {},
        {{0, 100}},
        {{-300, 100}, {300, 100}},
        {{-470, 100}, {0, 100}, {470, 100}},
        {{-470, 80}, {0, 80}, {470, 80}, {470, 195}},
    };
    // With no button made, the whole panel is hidden again, its caption included.
    if (made.empty()) {
        panel->SetActive(false);
        return;
    }
    // The row is capped at 4 to stay inside the table, and the loop stops at the same number.
    // Further buttons would keep the position they were created with.
    const size_t row = std::min<size_t>(made.size(), 4);
    for (size_t i = 0; i < made.size() && i < 4; ++i) {
        const glm::vec3 p = made[i]->GetTransform().LocalPosition();
        // Only x and y come from the table; the template's own depth is kept.
        made[i]->GetTransform().SetLocalPosition({layouts[row][i].x, layouts[row][i].y, p.z});
    }
    if (engine::GameObject* lbl = Helper::FindChild(panel, "PlatformLoginLbl")) {
        const glm::vec3 p = lbl->GetTransform().LocalPosition();
        // The caption is centred for up to three buttons. With four it moves left to -240, because
        // the fourth button sits at almost the same height, 195 against 200.
        lbl->GetTransform().SetLocalPosition(made.size() < 4 ? glm::vec3(0, 200, p.z) : glm::vec3(-240, 200, p.z));
    }
}

// Looks only at the second icon: 1001 when it is on, otherwise 1. A missing screen or toggle also
// gives 1.
int32_t Login::avatarId(engine::GameObject* screenGO) {
    engine::ui::Toggle* second = screenGO ? ToggleOf(screenGO, "avaIcon_2") : nullptr;
    return second && second->Value() ? 1001 : 1;
}

// The index may go one past either end of the list here; OnServerChanged wraps it.
void Login::OnServerPrevBtnClick(engine::GameObject*) { OnServerChanged(serverIndex() - 1); }
void Login::OnServerNextBtnClick(engine::GameObject*) { OnServerChanged(serverIndex() + 1); }

// A current server that is not in the list counts as index 0. With a single configured server and
// none chosen, Next asks for index 1, which wraps back to 0 and selects it.
int Login::serverIndex() const {
    const std::string current = ServerName();
    for (size_t i = 0; i < serverNamesList.size(); ++i)
        if (serverNamesList[i] == current) return static_cast<int>(i);
    return 0;
}

// Takes an index that may lie outside the list and wraps it: with three servers -1 becomes 2 and 3
// becomes 0. The new name is stored and shown before the reconnect is started.
void Login::OnServerChanged(int pServerListIndex) {
    if (serverNamesList.empty()) return;
    const int count = static_cast<int>(serverNamesList.size());
    if (pServerListIndex < 0) pServerListIndex = count - 1;
    if (pServerListIndex >= count) pServerListIndex = 0;
    const std::string& name = serverNamesList[static_cast<size_t>(pServerListIndex)];
    // Choosing the server already in use must not cause a reconnect. This happens, for example,
    // when a list of one wraps back onto itself.
    if (name == ServerName()) return;
    SetServerName(name);
    if (engine::GameObject* root = loginScreens[static_cast<int>(LoginScreen::EmailLogin)].Get())
        if (engine::GameObject* text = Helper::FindChild(root, "ServerText"))
            if (auto* label = text->GetComponent<engine::ui::Label>()) label->SetText(name);
    StartReconnectProcess(false);
}

// Reads the state from the toggle itself, which is why the connected lambda can ignore the value
// the signal passes.
void Login::OnRememberLogin() {
    engine::GameObject* root = loginScreens[static_cast<int>(LoginScreen::EmailLogin)].Get();
    if (engine::ui::Toggle* remember = root ? ToggleOf(root, "RememberChk") : nullptr) SetRememberLogin(remember->Value());
}

// Collects and checks the typed credentials, then moves to the waiting screen. Nothing is sent
// from here; authParams and currentlyTryLoginType carry the attempt onward.
void Login::OnEmailLoginBtnClick(engine::GameObject*) {
    if (SceneManager::LockControls() || curScreen != LoginScreen::EmailLogin || !checkClientVersion()) return;
    // Sent before the input is checked, so the event counts clicks, including those whose address
    // or password is then refused.
    if (FirstLogin()) AnalyticsController::OnEvent(AnalyticsController::EmailLoginScreen::EmailLoginBtn, true);
    authParams = std::make_shared<AuthParams>(inputText(LoginScreen::EmailLogin, "EmailInput"),
                                              inputText(LoginScreen::EmailLogin, "PasswordInput"), LoginScreen::EmailLogin);
    // On refusal authParams is dropped, so no rejected credentials are left behind for a later
    // step to pick up.
    if (!validateEmailLoginInfo(authParams->UserID, authParams->AccessToken, "Login_LoginResultTitle")) {
        authParams.reset();
        return;
    }
    currentlyTryLoginType = AccountSource::Email;
    ShowScreen(LoginScreen::PlatformLogin);
}

// Turns a click on a platform button into a log-in attempt: the object's name gives the table
// entry, the entry gives the source, and the waiting screen takes over. The name must therefore
// not be changed after creation.
void Login::OnLoginWithClick(engine::GameObject* go) {
    if (SceneManager::LockControls()) return;
    if (curScreen != LoginScreen::EmailLogin && curScreen != LoginScreen::CreateEmailAcc) return;
    if (tellWhyNotConnected() || !checkClientVersion()) return;
    const std::string name = go ? go->Name() : std::string();
    const PlatformButton* kind = nullptr;
    for (const auto& b : kPlatformButtons)
        if (name == b.name) kind = &b;
    if (!kind) {
        Log::warning("Login.OnLoginWithClick - unknown behaviour for go.name='{0}'", name);
        return;
    }
    if (FirstLogin()) AnalyticsController::OnEvent(kind->event, true);
    PlatformLoginState* state = GetPlatformLoginState(kind->source, false);
    if (!state) return;
    // A platform that already has an error recorded shows that error instead of starting another
    // attempt.
    if (!state->errMsg.empty()) {
        ConfirmWindow::ShowConfirmWindow(ConfirmBtnType::Ok, state->errMsgTitle, state->errMsg, 0, nullptr,
                                         WindowShowFlags::None, 11);
        return;
    }
    currentlyTryLoginType = kind->source;
    ShowScreen(LoginScreen::PlatformLogin);
}

// A player with no earlier log-in goes straight to the creation screen. Otherwise a question first
// names the account last used, and the screen opens only on OK.
void Login::OnEmailCreateAccountBtnClick(engine::GameObject*) {
    if (SceneManager::LockControls() || curScreen != LoginScreen::EmailLogin || !checkClientVersion()) return;
    const AccountSource last = LastLoginType();
    if (last == AccountSource::Max) {
        AnalyticsController::OnEvent(AnalyticsController::EmailLoginScreen::CreateAccountBtn, true);
        ShowScreen(LoginScreen::CreateEmailAcc);
        return;
    }
    const std::string realName = getLoginUserRealName(last);
    // The question is built around the account's name, so without one it is skipped and the screen
    // opens directly.
    if (realName.empty()) {
        Log::warning("Login.OnEmailCreateAccountBtnClick - userRealName == '' and LastLoginType={0}",
                     AccountSourceMemberName(last));
        ShowScreen(LoginScreen::CreateEmailAcc);
        return;
    }
    engine::Ptr<Login> self = this;
    ConfirmWindow::ShowConfirmWindow(
        ConfirmBtnType::YesNo, Helper::Localize("CreateAccount_CreateAccount"),
        Log::FormatArgs(Helper::Localize("CreateAccountEmail_OtherAccountExist"), Helper::AccountSourceName(last),
                        realName),
        0,
        [self](const WindowInfoRef& info) {
            // The callback receives the general window info, so the cast is needed to read the
            // result code. Any result other than OK leaves the player on the present screen.
            auto* ci = dynamic_cast<ConfirmWindowInfo*>(info.get());
            if (Login* l = self.Get(); l && ci && ci->resultCode == ConfirmWindowControl::OkBtn)
                l->ShowScreen(LoginScreen::CreateEmailAcc);
        },
        WindowShowFlags::None, 11);
}

void Login::OnCreateEmailAccountCancelBtnClick(engine::GameObject*) {
    if (SceneManager::LockControls() || curScreen != LoginScreen::CreateEmailAcc) return;
    ShowScreen(LoginScreen::EmailLogin);
}

// Checks the repeated password, then the address and password, then the player name, and stops at
// the first that fails. Every refused path runs on to the reset at the end; only a sent request
// returns earlier and keeps authParams.
void Login::OnCreateEmailAccountCreateBtnClick(engine::GameObject*) {
    if (SceneManager::LockControls() || curScreen != LoginScreen::CreateEmailAcc) return;
    const std::string address = inputText(LoginScreen::CreateEmailAcc, "EmailInput");
    const std::string password = inputText(LoginScreen::CreateEmailAcc, "PasswordInput");
    authParams = std::make_shared<AuthParams>(address, password, LoginScreen::CreateEmailAcc);
    if (inputText(LoginScreen::CreateEmailAcc, "Password2Input") != password) {
        ConfirmWindow::ShowConfirmWindowKey(ConfirmBtnType::Ok, "CreateAccount_CreateAccount",
                                            "CreateAccount_Password2Err", nullptr);
    } else if (validateEmailLoginInfo(address, password, "CreateAccount_CreateAccount")) {
        const std::string name = inputText(LoginScreen::CreateEmailAcc, "PlayerNameInput");
        if (!IsValidPlayerName(name)) {
            ConfirmWindow::ShowConfirmWindowKey(ConfirmBtnType::Ok, "CreateAccount_CreateAccount",
                                                "CreateAccount_WrongName", nullptr);
        } else {
            // The controls are locked before the request goes out, which blocks a second click
            // while it is pending. Nothing in this method unlocks them again.
            SceneManager::SetLockControls(true);
            currentlyTryLoginType = AccountSource::Email;
            // The part of the address before the "@" is passed as well, so "a@b" gives "a";
            // without an "@" the whole text would be used. The second source is again Email, with
            // an empty ID and token, as no platform account is involved.
            ClientManager::SendCreateAccount(name, static_cast<int32_t>(AccountSource::Email), address, password,
                                             engine::peer::Value::Null(), address.substr(0, address.find('@')), "",
                                             static_cast<int32_t>(Helper::GetPlatformType()), Helper::GetPlatformInfo(),
                                             static_cast<int32_t>(AccountSource::Email), "", "",
                                             avatarId(loginScreens[static_cast<int>(LoginScreen::CreateEmailAcc)].Get()));
            return;
        }
    }
    authParams.reset();
}

// Moves the highlight to the newly chosen line and remembers it in confirmAccChoose, which the OK
// button acts on.
void Login::OnConfirmAccChooseChanged() {
    engine::ui::Toggle* toggle = engine::ui::Toggle::CurrentToggle();
    // When one line is switched on another may be switched off, and that change arrives here too.
    // Only a toggle that is now on counts as a choice.
    if (!toggle || !toggle->Value()) return;
    engine::GameObject* chosen = toggle->GetGameObject();
    // A repeated signal for the line already chosen is ignored, so its highlight does not play
    // again.
    if (chosen == confirmAccChoose.Get()) return;
    if (engine::ui::Tween* old = HighlightOf(confirmAccChoose.Get())) old->PlayReverse();
    confirmAccChoose = chosen;
    if (engine::GameObject* root = loginScreens[static_cast<int>(LoginScreen::ConfirmAcc)].Get())
        Helper::SetEnableBtn(Helper::FindChild(root, "OkBtn"), true);
    if (engine::ui::Tween* highlight = HighlightOf(chosen)) highlight->PlayForward();
}

// Acts on the chosen line. The new-account line sends a creation request for the source that led
// to this screen; the others set a source and start ConfirmLoginWithPlatform.
void Login::OnConfirmAccountOkBtnClick(engine::GameObject*) {
    engine::GameObject* choice = confirmAccChoose.Get();
    if (!choice || curScreen != LoginScreen::ConfirmAcc || currentlyTryLoginType == AccountSource::Max) return;
    if (!authParams) {
        Log::warning("Login.OnConfirmAccountOkBtnClick - authParams == null - go to login screen");
        ShowScreen(LoginScreen::EmailLogin);
        return;
    }
    authParams->CurScreen = LoginScreen::ConfirmAcc;
    // Stored once, on the first OK, because the log-in lines below overwrite
    // currentlyTryLoginType. If a Google log-in found no account and the player first tries the
    // e-mail line, Data still says Google when the new-account line is chosen next.
    if (!authParams->Data) authParams->Data = currentlyTryLoginType;
    const std::string& line = choice->Name();
    if (line == "NewAccountLine") {
        const std::string name = inputText(LoginScreen::ConfirmAcc, "PlayerNameInput");
        if (!IsValidPlayerName(name)) {
            ConfirmWindow::ShowConfirmWindowKey(ConfirmBtnType::Ok, "CreateAccount_CreateAccount",
                                                "CreateAccount_WrongName", nullptr);
            return;
        }
        SceneManager::SetLockControls(true);
        // Goes back to the source stored on the first OK, undoing any other one tried from this
        // screen since.
        currentlyTryLoginType = *authParams->Data;
        const AccountSource t = currentlyTryLoginType;
        // A guest has no platform to supply an ID, so the last guest ID is used again, or a new
        // one is made if there is none. The token is cleared because one from an earlier attempt
        // may still be in authParams.
        if (t == AccountSource::Guest) {
            authParams->UserID = GetLastLoginUID(AccountSource::Guest);
            if (authParams->UserID.empty()) authParams->UserID = NewGuestIdentity();
            authParams->AccessToken.clear();
        } else {
            authParams->UserID = PlatformUserId(t);
            authParams->AccessToken = PlatformAccessToken(t);
        }
        const PlatformIdentity platform = platformIdentity(t);
        ClientManager::SendCreateAccount(
            name, static_cast<int32_t>(t), authParams->UserID, authParams->AccessToken, engine::peer::Value::Null(),
            PlatformUserRealName(t), "", static_cast<int32_t>(Helper::GetPlatformType()), Helper::GetPlatformInfo(),
            static_cast<int32_t>(platform.source), platform.userId, platform.token,
            avatarId(loginScreens[static_cast<int>(LoginScreen::ConfirmAcc)].Get()));
        return;
    }
    if (line == "EmailLoginLine") {
        authParams->UserID = inputText(LoginScreen::ConfirmAcc, "EmailInput");
        authParams->AccessToken = inputText(LoginScreen::ConfirmAcc, "PasswordInput");
        // Unlike on the log-in screen, authParams is kept after a refusal: its Data is still
        // needed here, and the next OK replaces the ID and token.
        if (!validateEmailLoginInfo(authParams->UserID, authParams->AccessToken, "CreateAccount_CreateAccount")) return;
        currentlyTryLoginType = AccountSource::Email;
    } else if (line == "FacebookLoginLine") {
        currentlyTryLoginType = AccountSource::Facebook;
    } else if (line == "VKontakteLoginLine") {
        currentlyTryLoginType = AccountSource::VKontakte;
    } else {
        Log::warning("Login.OnConfirmAccountOkBtnClick - unknown behaviour for confirmAccChoose.name='{0}'", line);
        return;
    }
    // The earlier run is stopped first, so that two attempts under this name do not overlap. The 1
    // asks for a log-in; 2 would bind the account instead.
    StopRoutine(ConfirmLoginWithPlatformName);
    StartRoutine(ConfirmLoginWithPlatformName, ConfirmLoginWithPlatform({currentlyTryLoginType, 1}));
}

// Brings the platform to the initialised state, then the logged-in state, each within its own
// number of tries, and finally binds the account (mode 2) or sends the log-in. The arguments come
// by value because the routine goes on after the caller has returned.
engine::Routine Login::ConfirmLoginWithPlatform(std::pair<AccountSource, int> pArgs) {
    const auto [source, mode] = pArgs;
    PlatformLoginState* state = GetPlatformLoginState(source, false);
    if (!state) {
        Log::error("Login.LoginSocialPlatform pls == null for pAccSource = {0}", AccountSourceMemberName(source));
        co_return;
    }
    SceneManager::SetLockControls(true);
    // The state pointer is used again after each wait, so the entry it points to must not move or
    // be removed while the routine runs.
    auto failed = [state] {
        if (state->errMsg.empty()) return false;
        ConfirmWindow::ShowConfirmWindow(ConfirmBtnType::Ok, state->errMsgTitle, state->errMsg, 0, nullptr,
                                         WindowShowFlags::None, 11);
        return true;
    };
    co_await platformTries(state, &PlatformLoginState::inited, state->initsMaxTry, &Login::StartPlatformInit);
    if (failed()) co_return;
    co_await platformTries(state, &PlatformLoginState::logined, state->loginsMaxTry, &Login::StartPlatformLogin);
    if (failed()) co_return;
    // The platform log-in did not succeed but left no error text. The controls are released and
    // the routine ends without a message.
    if (state->logined != PlatformProcessState::Succeeded) {
        SceneManager::SetLockControls(false);
        co_return;
    }
    // Binding returns before the lines below, so currentlyTryLoginType and authParams keep their
    // values.
    if (mode == 2) {
        ClientManager::SendBindAccount(static_cast<int32_t>(source), PlatformUserId(source), PlatformAccessToken(source),
                                       engine::peer::Value::Null());
        co_return;
    }
    currentlyTryLoginType = source;
    // For e-mail, authParams already holds what the player typed and must not be overwritten. For
    // the other sources the ID and token can be read only now, after the platform log-in.
    if (source != AccountSource::Email && authParams) {
        authParams->UserID = PlatformUserId(source);
        authParams->AccessToken = PlatformAccessToken(source);
    }
    SendAuth();
}

// ---- forgot password ----

std::string Login::HttpCaFile;

std::string Login::WebHost() { return GlobalSettings::GetString("web_host", ""); }

// Checks the address and the web host, asks for confirmation, and only then starts the request. It
// serves two screens and reads the address from the one currently shown.
void Login::OnForgotPasswordBtnClick(engine::GameObject* go) {
    if (SceneManager::LockControls()) return;
    if (curScreen != LoginScreen::EmailLogin && curScreen != LoginScreen::ConfirmAcc) return;
    engine::ui::Button* button = go ? go->GetComponent<engine::ui::Button>() : nullptr;
    // A click that reaches a disabled button is dropped. A null object passes this test.
    if (button && !button->IsEnabled()) return;
    if (FirstLogin()) AnalyticsController::OnEvent(AnalyticsController::EmailLoginScreen::ForgotPasswordBtn, true);
    const std::string address = LowerTrimmed(inputText(curScreen, "EmailInput"));
    if (!IsValidEmailAddress(address)) {
        ConfirmWindow::ShowConfirmWindowKey(ConfirmBtnType::Ok, "ForgotPassword_Title", "AuthResult_Err_21", 1000,
                                            nullptr, WindowShowFlags::None, 11);
        return;
    }
    // Without a web host there is nobody to ask: said at once, no request is made.
    if (WebHost().empty()) {
        ConfirmWindow::ShowConfirmWindowKey(ConfirmBtnType::Ok, "ForgotPassword_Title", "ForgotPassword_NoWebHost", 1000,
                                            nullptr, WindowShowFlags::None, 11);
        return;
    }
    engine::Ptr<Login> self = this;
    engine::Ptr<engine::GameObject> clicked = go;
    // The screen is remembered now because curScreen may have changed by the time the question is
    // answered.
    const LoginScreen screen = curScreen;
    ConfirmWindow::ShowConfirmWindow(
        ConfirmBtnType::YesNo, Helper::Localize("ForgotPassword_Title"),
        Log::FormatArgs(Helper::Localize("ForgotPassword_RestoreAsk"), address), 0,
        [self, clicked, address, screen](const WindowInfoRef& info) {
            auto* ci = dynamic_cast<ConfirmWindowInfo*>(info.get());
            Login* l = self.Get();
            if (!l || !ci || ci->resultCode != ConfirmWindowControl::OkBtn) return;
            // Blocks another request while this one runs; requestServerResult enables the button
            // again.
            if (clicked) Helper::SetEnableBtn(clicked.Get(), false);
            const std::string url = WebHost() + "/WebStatistics/forgot_password.aspx?" +
                                    engine::http::BuildQuery({{"uid", address},
                                                              {"screen", screen == LoginScreen::ConfirmAcc ? "ConfirmAcc" : "EmailLogin"},
                                                              {"platform", PlatformTypeName(Helper::GetPlatformType())}});
            // Stopping the routine first leaves at most one request routine under this name. The
            // last argument, 1, is the kind requestServerResult accepts.
            l->StopRoutine("requestServer");
            l->StartRoutine("requestServer", l->requestServer(url, ForgotPasswordTries, 1));
        },
        WindowShowFlags::None, 11);
}

// Sends the request, waits for the answer frame by frame, repeats it after transport failures, and
// passes the last response on even if that one failed too.
engine::Routine Login::requestServer(std::string url, int tries, int kind) {
    // The client is made once and then reused, so HttpCaFile and the web host must be set before
    // the first request; later changes do not reach its settings.
    if (!http) {
        engine::http::Settings settings;
        settings.httpsOnly = true;
        settings.caFile = HttpCaFile;
        // Only the configured web host is ever reached.
        std::string host = WebHost();
        if (auto scheme = host.find("://"); scheme != std::string::npos) host = host.substr(scheme + 3);
        host = host.substr(0, host.find_first_of(":/"));
        settings.allowedHosts = {host.empty() ? std::string("-") : host};
        http = std::make_unique<engine::http::Client>(settings);
        http->AttachTo(GetGameObject()->GetWorld());
    }
    // Shared with the callback, so an answer that arrives after the routine has been stopped still
    // has a valid place to be written.
    auto response = std::make_shared<std::optional<engine::http::Response>>();
    for (int failed = 0;;) {
        // The wait below ends as soon as a value is present, so the previous attempt's response
        // must be cleared before the next request.
        response->reset();
        http->Get(url, [response](const engine::http::Response& r) { *response = r; });
        while (!response->has_value()) co_await engine::NextFrame{};
        // Only a transport failure is repeated; an error status is an answer and ends the loop.
        // The counter goes up before it is compared, so tries = 3 means three requests in total.
        if (!(*response)->TransportFailed() || ++failed >= tries) break;
    }
    requestServerResult(**response, kind);
}

void Login::requestServerResult(const engine::http::Response& response, int kind) {
    if (kind != 1) {
        Log::warning("Login.requestServerResult - unknown behaviour for pWWW.url={0} pParam={1}", "(request)", kind);
        return;
    }
    // The button is looked up on the screen shown now, which may not be the one the request was
    // started from.
    if (curScreen != LoginScreen::None)
        if (engine::GameObject* root = loginScreens[static_cast<int>(curScreen)].Get())
            Helper::SetEnableBtn(Helper::FindChild(root, "ForgotPasswordBtn"), true);
    // The server's verdict is its header; without one only a success status means "sent". A request
    // that got no answer, or an error page, is a failure of its own, never "no such account".
    std::string text;
    if (response.TransportFailed()) {
        text = Helper::Localize("ForgotPassword_RestoreResult_Unreachable");
    } else if (auto header = response.Header("INVOCATION-ERROR")) {
        // Only the value 3 has a text of its own; the other values share one. A header that is not
        // a number is read as 0 by atoi and falls into that shared group.
        text = Helper::Localize(std::atoi(header->c_str()) == 3 ? "ForgotPassword_RestoreResult_3"
                                                                : "ForgotPassword_RestoreResult_2");
    } else if (response.Succeeded()) {
        text = Helper::Localize("ForgotPassword_RestoreResult_0");
    } else {
        text = Log::FormatArgs(Helper::Localize("ForgotPassword_RestoreResult_HttpError"), response.status);
    }
    ConfirmWindow::ShowConfirmWindow(ConfirmBtnType::Ok, Helper::Localize("ForgotPassword_Title"), text, 1000, nullptr,
                                     WindowShowFlags::None, 11);
}

// ---- keys ----

namespace {
// Tested in Update and again in the key handlers, because OnEscKeyClick is also reached from the
// Exit and Back buttons without passing through Update.
bool KeysBlocked() {
    DebugConsole* console = DebugConsole::Instance.Get();
    SceneManager* manager = SceneManager::Instance.Get();
    return (console && console->IsShown()) || SceneManager::LockControls() || (manager && manager->IsOpenWindow());
}
}  // namespace

void Login::Update() {
    if (KeysBlocked()) return;
    using engine::Input;
    using engine::KeyCode;
    // At most one key is handled in a frame, with Escape ahead of Tab and Tab ahead of Enter. Keys
    // act on release.
    if (Input::GetKeyUp(KeyCode::Escape)) OnEscKeyClick(nullptr);
    else if (Input::GetKeyUp(KeyCode::Tab)) OnTabKeyClick();
    else if (Input::GetKeyUp(KeyCode::Return) || Input::GetKeyUp(KeyCode::KeypadEnter)) OnReturnKeyClick();
}

void Login::OnTabKeyClick() {
    if (KeysBlocked()) return;
    std::vector<const char*> order;
    if (curScreen == LoginScreen::CreateEmailAcc) order = {"EmailInput", "PasswordInput", "Password2Input", "PlayerNameInput"};
    else if (curScreen == LoginScreen::EmailLogin) order = {"EmailInput", "PasswordInput"};
    else return;
    engine::GameObject* root = loginScreens[static_cast<int>(curScreen)].Get();
    if (!root) return;
    // A focused input walks the order itself (its select-on-tab link); from elsewhere Tab
    // starts at the address.
    for (const char* name : order)
        if (auto* input = InputOf(root, name); input && input->IsFocused()) return;
    // Reached only when none of the listed fields has the focus; the first in the order is the
    // address on both screens.
    if (auto* input = InputOf(root, order.front())) Helper::focusInput(input);
}

// Enter does the same as the screen's main button. Both handlers ignore their argument, so null
// can be passed, and their own checks still apply.
void Login::OnReturnKeyClick() {
    if (KeysBlocked()) return;
    if (curScreen == LoginScreen::CreateEmailAcc) OnCreateEmailAccountCreateBtnClick(nullptr);
    else if (curScreen == LoginScreen::EmailLogin) OnEmailLoginBtnClick(nullptr);
}

// Goes one step back: the log-in screen asks about quitting, the waiting screen acts like its
// e-mail button, and the other two return to the log-in screen.
void Login::OnEscKeyClick(engine::GameObject*) {
    if (KeysBlocked()) return;
    switch (curScreen) {
        case LoginScreen::EmailLogin: OnQuitGame(); break;
        case LoginScreen::CreateEmailAcc: ShowScreen(LoginScreen::EmailLogin); break;
        case LoginScreen::PlatformLogin: OnAuthorizationViaEmailBtnClick(nullptr); break;
        case LoginScreen::ConfirmAcc: ShowScreen(LoginScreen::EmailLogin); break;
        case LoginScreen::None: break;
    }
}

void Login::OnQuitGame() {
    ConfirmWindow::ShowConfirmWindowKey(
        ConfirmBtnType::YesNo, "Login_ExitGame", "Login_ExitGameAsk", 0,
        [](const WindowInfoRef& info) {
            // The game quits only on OK; closing the question in another way changes nothing. The
            // callback uses no member, so it needs no pointer to this Login.
            auto* ci = dynamic_cast<ConfirmWindowInfo*>(info.get());
            if (ci && ci->resultCode == ConfirmWindowControl::OkBtn) engine::Application::Quit();
        },
        WindowShowFlags::None, 11);
}
