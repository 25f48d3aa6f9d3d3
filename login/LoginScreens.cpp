// The controls of the login scene's four screens: e-mail log-in, account creation, the waiting
// screen of a log-in and the confirmation of a new account.
#include <cctype>
#include <cstdlib>
#include <regex>

#include "core/ConfirmWindow.h"
#include "core/GlobalSettings.h"
#include "core/Log.h"
#include "core/Logger.h"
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
#include "login/Login.h"
#include "net/ClientManager.h"

namespace {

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

// Decodes UTF-8 into code points; false for a malformed sequence.
bool Decode(std::string_view text, std::u32string& out) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) return false;
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((cc >> 6) != 2) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

}  // namespace

bool Login::IsValidPlayerName(std::string_view name) {
    std::u32string cps;
    if (!Decode(name, cps) || cps.empty() || cps.size() > 15) return false;
    auto latin = [](char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto cyrillic = [](char32_t c) { return c >= 0x410 && c <= 0x44F; };
    auto digitOrDash = [](char32_t c) { return (c >= '0' && c <= '9') || c == '-'; };
    auto mark = [](char32_t c) { return c == '_' || c == '.'; };
    for (auto letters : {+latin, +cyrillic}) {
        if (!(letters(cps[0]) || mark(cps[0]))) continue;
        bool ok = true;
        for (size_t i = 1; i < cps.size() && ok; ++i) ok = letters(cps[i]) || mark(cps[i]) || digitOrDash(cps[i]);
        if (ok) return true;
    }
    return false;
}

std::string Login::generatePlayerName() {
    std::vector<uint8_t> bytes = engine::Random::RandomBytes(4);
    uint32_t v = 0;
    for (uint8_t b : bytes) v = (v << 8) | b;
    return "Player_" + std::to_string(1000000 + v % 9000000);
}

std::string Login::inputText(LoginScreen screen, std::string_view name) const {
    engine::GameObject* root = loginScreens[static_cast<int>(screen)].Get();
    engine::ui::TextInput* input = root ? InputOf(root, name) : nullptr;
    return input ? input->Value() : std::string();
}

void Login::bindScreen(LoginScreen screen, engine::GameObject* root) {
    engine::Ptr<Login> self = this;
    auto onClick = [&](std::string_view name, void (Login::*handler)(engine::GameObject*)) {
        engine::ui::Button* button = ButtonOf(root, name);
        if (!button) return;
        engine::Ptr<engine::GameObject> go = button->GetGameObject();
        button->Clicked.Connect([self, handler, go] {
            if (Login* l = self.Get()) (l->*handler)(go.Get());
        });
    };
    switch (screen) {
        case LoginScreen::EmailLogin: {
            if (engine::GameObject* text = Helper::FindChild(root, "ServerText"))
                if (auto* label = text->GetComponent<engine::ui::Label>()) label->SetText(ServerName());
            onClick("LoginBtn", &Login::OnEmailLoginBtnClick);
            onClick("CreateAccountBtn", &Login::OnEmailCreateAccountBtnClick);
            onClick("GuestLoginBtn", &Login::OnLoginWithClick);
            onClick("ForgotPasswordBtn", &Login::OnForgotPasswordBtnClick);
            Helper::SetEnableBtn(Helper::FindChild(root, "ForgotPasswordBtn"), false);
            // Only sources this device can log in with get a button.
            if (engine::GameObject* guest = Helper::FindChild(root, "GuestLoginBtn"))
                guest->SetActive(CanLoginWith(AccountSource::Guest));
            if (engine::ui::Toggle* remember = ToggleOf(root, "RememberChk")) {
                remember->Set(RememberLogin());
                remember->Changed.Connect([self](bool) {
                    if (Login* l = self.Get()) l->OnRememberLogin();
                });
            }
            if (RememberLogin()) {
                if (auto* email = InputOf(root, "EmailInput")) email->SetValue(GetLastLoginUID(AccountSource::Email));
                if (auto* password = InputOf(root, "PasswordInput")) password->SetValue(EmailLoginPassword());
            }
            break;
        }
        case LoginScreen::CreateEmailAcc:
            onClick("CancelBtn", &Login::OnCreateEmailAccountCancelBtnClick);
            onClick("CreateBtn", &Login::OnCreateEmailAccountCreateBtnClick);
            break;
        case LoginScreen::PlatformLogin:
            onClick("EmailLoginBtn", &Login::OnAuthorizationViaEmailBtnClick);
            if (engine::GameObject* text = Helper::FindChild(root, "PlatformLoginTextLbl"))
                if (auto* label = text->GetComponent<engine::ui::Label>())
                    label->SetText(Helper::Localize(showFirstLoginText ? "PlatformLoginScreen_FirstLoginText"
                                                                       : "PlatformLoginScreen_Text"));
            break;
        case LoginScreen::ConfirmAcc:
            onClick("OkBtn", &Login::OnConfirmAccountOkBtnClick);
            onClick("BackBtn", &Login::OnAuthorizationViaEmailBtnClick);
            if (auto* name = InputOf(root, "PlayerNameInput"); name && name->Value().empty())
                name->SetValue(generatePlayerName());
            break;
        case LoginScreen::None: break;
    }
}

void Login::OnRememberLogin() {
    engine::GameObject* root = loginScreens[static_cast<int>(LoginScreen::EmailLogin)].Get();
    if (engine::ui::Toggle* remember = root ? ToggleOf(root, "RememberChk") : nullptr) SetRememberLogin(remember->Value());
}

void Login::OnEmailLoginBtnClick(engine::GameObject*) {
    if (SceneManager::LockControls() || curScreen != LoginScreen::EmailLogin || !checkClientVersion()) return;
    authParams = std::make_shared<AuthParams>(inputText(LoginScreen::EmailLogin, "EmailInput"),
                                              inputText(LoginScreen::EmailLogin, "PasswordInput"), LoginScreen::EmailLogin);
    if (!validateEmailLoginInfo(authParams->UserID, authParams->AccessToken, "Login_LoginResultTitle")) {
        authParams.reset();
        return;
    }
    currentlyTryLoginType = AccountSource::Email;
    ShowScreen(LoginScreen::PlatformLogin);
}

void Login::OnLoginWithClick(engine::GameObject* go) {
    if (SceneManager::LockControls()) return;
    if (curScreen != LoginScreen::EmailLogin && curScreen != LoginScreen::CreateEmailAcc) return;
    if (!checkClientVersion()) return;
    const std::string name = go ? go->Name() : std::string();
    static const std::pair<const char*, AccountSource> buttons[] = {
        {"VKontakteLoginBtn", AccountSource::VKontakte},      {"FacebookLoginBtn", AccountSource::Facebook},
        {"KongregateLoginBtn", AccountSource::Kongregate},    {"SteamLoginBtn", AccountSource::Steam},
        {"GooglePlatformLoginBtn", AccountSource::Google},    {"AppleGameCenterLoginBtn", AccountSource::Apple},
        {"MicrosoftLoginBtn", AccountSource::Microsoft},      {"GuestLoginBtn", AccountSource::Guest},
    };
    std::optional<AccountSource> source;
    for (const auto& [button, s] : buttons)
        if (name == button) source = s;
    if (!source) {
        Log::warning("Login.OnLoginWithClick - unknown behaviour for go.name='{0}'", name);
        return;
    }
    PlatformLoginState* state = GetPlatformLoginState(*source, false);
    if (!state) return;
    if (!state->errMsg.empty()) {
        ConfirmWindow::ShowConfirmWindow(ConfirmBtnType::Ok, state->errMsgTitle, state->errMsg, 0, nullptr,
                                         WindowShowFlags::None, 11);
        return;
    }
    currentlyTryLoginType = *source;
    ShowScreen(LoginScreen::PlatformLogin);
}

void Login::OnEmailCreateAccountBtnClick(engine::GameObject*) {
    if (SceneManager::LockControls() || curScreen != LoginScreen::EmailLogin || !checkClientVersion()) return;
    const AccountSource last = LastLoginType();
    if (last == AccountSource::Max) {
        ShowScreen(LoginScreen::CreateEmailAcc);
        return;
    }
    const std::string realName = getLoginUserRealName(last);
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
            SceneManager::SetLockControls(true);
            currentlyTryLoginType = AccountSource::Email;
            ClientManager::SendCreateAccount(name, static_cast<int32_t>(AccountSource::Email), address, password,
                                             engine::peer::Value::Null(), address.substr(0, address.find('@')), "",
                                             static_cast<int32_t>(Helper::GetPlatformType()), Helper::GetPlatformInfo(),
                                             static_cast<int32_t>(AccountSource::Email), "", "", 1);
            return;
        }
    }
    authParams.reset();
}

void Login::OnConfirmAccountOkBtnClick(engine::GameObject*) {
    if (curScreen != LoginScreen::ConfirmAcc || currentlyTryLoginType == AccountSource::Max) return;
    if (!authParams) {
        Log::warning("Login.OnConfirmAccountOkBtnClick - authParams == null - go to login screen");
        ShowScreen(LoginScreen::EmailLogin);
        return;
    }
    authParams->CurScreen = LoginScreen::ConfirmAcc;
    if (!authParams->Data) authParams->Data = currentlyTryLoginType;
    const std::string name = inputText(LoginScreen::ConfirmAcc, "PlayerNameInput");
    if (!IsValidPlayerName(name)) {
        ConfirmWindow::ShowConfirmWindowKey(ConfirmBtnType::Ok, "CreateAccount_CreateAccount", "CreateAccount_WrongName",
                                            nullptr);
        return;
    }
    SceneManager::SetLockControls(true);
    currentlyTryLoginType = *authParams->Data;
    if (currentlyTryLoginType == AccountSource::Guest) {
        authParams->UserID = GetLastLoginUID(AccountSource::Guest);
        if (authParams->UserID.empty()) authParams->UserID = NewGuestIdentity();
        authParams->AccessToken.clear();
    }
    const AccountSource t = currentlyTryLoginType;
    ClientManager::SendCreateAccount(name, static_cast<int32_t>(t), authParams->UserID, authParams->AccessToken,
                                     engine::peer::Value::Null(), "", "",
                                     static_cast<int32_t>(Helper::GetPlatformType()), Helper::GetPlatformInfo(),
                                     static_cast<int32_t>(t), "", "", 1);
}

// ---- forgot password ----

std::string Login::HttpCaFile;

std::string Login::WebHost() { return GlobalSettings::GetString("web_host", ""); }

void Login::OnForgotPasswordBtnClick(engine::GameObject* go) {
    if (SceneManager::LockControls()) return;
    if (curScreen != LoginScreen::EmailLogin && curScreen != LoginScreen::ConfirmAcc) return;
    engine::ui::Button* button = go ? go->GetComponent<engine::ui::Button>() : nullptr;
    if (button && !button->IsEnabled()) return;
    std::string address = inputText(curScreen, "EmailInput");
    const auto first = address.find_first_not_of(" \t\r\n");
    const auto last = address.find_last_not_of(" \t\r\n");
    address = first == std::string::npos ? std::string() : address.substr(first, last - first + 1);
    for (char& ch : address) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (!IsValidEmailAddress(address)) {
        ConfirmWindow::ShowConfirmWindowKey(ConfirmBtnType::Ok, "ForgotPassword_Title", "AuthResult_Err_21", 1000,
                                            nullptr, WindowShowFlags::None, 11);
        return;
    }
    engine::Ptr<Login> self = this;
    engine::Ptr<engine::GameObject> clicked = go;
    const LoginScreen screen = curScreen;
    ConfirmWindow::ShowConfirmWindow(
        ConfirmBtnType::YesNo, Helper::Localize("ForgotPassword_Title"),
        Log::FormatArgs(Helper::Localize("ForgotPassword_RestoreAsk"), address), 0,
        [self, clicked, address, screen](const WindowInfoRef& info) {
            auto* ci = dynamic_cast<ConfirmWindowInfo*>(info.get());
            Login* l = self.Get();
            if (!l || !ci || ci->resultCode != ConfirmWindowControl::OkBtn) return;
            if (clicked) Helper::SetEnableBtn(clicked.Get(), false);
            const std::string url = WebHost() + "/WebStatistics/forgot_password.aspx?" +
                                    engine::http::BuildQuery({{"uid", address},
                                                              {"screen", screen == LoginScreen::ConfirmAcc ? "ConfirmAcc" : "EmailLogin"},
                                                              {"platform", PlatformTypeName(Helper::GetPlatformType())}});
            l->StopRoutine("requestServer");
            l->StartRoutine("requestServer", l->requestServer(url, ForgotPasswordTries, 1));
        },
        WindowShowFlags::None, 11);
}

engine::Routine Login::requestServer(std::string url, int tries, int kind) {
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
    auto response = std::make_shared<std::optional<engine::http::Response>>();
    for (int failed = 0;;) {
        response->reset();
        http->Get(url, [response](const engine::http::Response& r) { *response = r; });
        while (!response->has_value()) co_await engine::NextFrame{};
        if (!(*response)->TransportFailed() || ++failed >= tries) break;
    }
    requestServerResult(**response, kind);
}

void Login::requestServerResult(const engine::http::Response& response, int kind) {
    if (kind != 1) {
        Log::warning("Login.requestServerResult - unknown behaviour for pWWW.url={0} pParam={1}", "(request)", kind);
        return;
    }
    if (curScreen != LoginScreen::None)
        if (engine::GameObject* root = loginScreens[static_cast<int>(curScreen)].Get())
            Helper::SetEnableBtn(Helper::FindChild(root, "ForgotPasswordBtn"), true);
    int result = 0;
    if (response.TransportFailed()) {
        result = 2;
    } else if (auto header = response.Header("INVOCATION-ERROR")) {
        result = std::atoi(header->c_str()) == 3 ? 3 : 2;
    }
    ConfirmWindow::ShowConfirmWindowKey(ConfirmBtnType::Ok, "ForgotPassword_Title",
                                        "ForgotPassword_RestoreResult_" + std::to_string(result), 1000, nullptr,
                                        WindowShowFlags::None, 11);
}

// ---- keys ----

namespace {
bool KeysBlocked() {
    Logger* console = Logger::Instance.Get();
    SceneManager* manager = SceneManager::Instance.Get();
    return (console && console->IsShown()) || SceneManager::LockControls() || (manager && manager->IsOpenWindow());
}
}  // namespace

void Login::Update() {
    if (KeysBlocked()) return;
    using engine::Input;
    using engine::KeyCode;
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
    if (auto* input = InputOf(root, order.front())) Helper::focusInput(input);
}

void Login::OnReturnKeyClick() {
    if (KeysBlocked()) return;
    if (curScreen == LoginScreen::CreateEmailAcc) OnCreateEmailAccountCreateBtnClick(nullptr);
    else if (curScreen == LoginScreen::EmailLogin) OnEmailLoginBtnClick(nullptr);
}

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
            auto* ci = dynamic_cast<ConfirmWindowInfo*>(info.get());
            if (ci && ci->resultCode == ConfirmWindowControl::OkBtn) engine::Application::Quit();
        },
        WindowShowFlags::None, 11);
}
