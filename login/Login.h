#pragma once
// Login: the controller of the scene "login", the first real scene of a run and the one the
// client comes back to whenever the link to the game server is lost outside it. It owns the
// process-wide log-in state: the chosen game server, whether the link is up, the version the
// server reported, the account source being tried, the per-source platform states and the
// request in flight.
//
// Server list. The list is a setting ("server_list": entries "NAME=address"); no production
// address is built in. Development builds add a loopback test-server entry, which is used only
// when chosen.
//
// Secrets. The remembered e-mail password and the guest identity live only in the protected
// credential store (engine/prefs/CredentialStore), never in the preference store or a log; the
// values of earlier versions are moved there from the preference store once. The guest
// identity is generated from the system's cryptographic random source.
//
// Platforms. A source that needs a social platform is offered only when a platform facade
// is installed that can serve it (core/LoginPlatformFacade.h; the executable installs the social
// facade, platform/SocialController).
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Helper.h"
#include "core/LoginPlatformFacade.h"
#include "engine/http/HttpClient.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

enum class LoginScreen : int32_t { EmailLogin = 0, CreateEmailAcc = 1, PlatformLogin = 2, ConfirmAcc = 3, None = 4 };
enum class PlatformProcessState : int32_t { NotProcessed = -2, InProcess = -1, Failed = 0, Succeeded = 1 };
enum class AuthenticationResult : int32_t {
    Success = 0,
    AccountExist = 1,
    CharNameExist = 2,
    InvalidData = 3,
    Banned = 4,
    CreateAccDB_Err = 5,
    CharNameEmpty = 11,
    CharNameLong = 12,
    CharNameErr = 13,
    EmailEmpty = 21,
    EmailLong = 22,
    EmailErr = 23,
    UID_Err = 25,
    PasswordEmpty = 31,
    PasswordLong = 32,
    UnknownError = -1,
};
// The member name, or the number for a code without one.
std::string AuthenticationResultName(int32_t code);
std::string PlatformProcessStateName(PlatformProcessState state);

struct AuthParams {
    AuthParams(std::string userId, std::string accessToken, LoginScreen screen)
        : UserID(std::move(userId)), AccessToken(std::move(accessToken)), CurScreen(screen) {}
    std::string UserID;
    std::string AccessToken;
    LoginScreen CurScreen = LoginScreen::None;
    std::optional<AccountSource> Data;
};

struct PlatformLoginState {
    explicit PlatformLoginState(AccountSource source) : accSource(source) {}
    AccountSource accSource;
    PlatformProcessState inited = PlatformProcessState::NotProcessed;
    PlatformProcessState logined = PlatformProcessState::NotProcessed;
    std::string errMsgTitle;
    std::string errMsg;
    int initsMaxTry = 2;
    int loginsMaxTry = 2;
    void Reset();
    std::string ToString() const;
};

// Where the controller keeps its secrets; by default the process-wide credential store.
struct LoginSecrets {
    using Get = std::function<std::string(std::string_view key)>;
    using Set = std::function<void(std::string_view key, std::string_view secret)>;
    LoginSecrets() = default;
    LoginSecrets(Get g, Set s, std::function<bool()> a = nullptr)
        : get(std::move(g)), set(std::move(s)), available(std::move(a)) {}
    std::function<std::string(std::string_view key)> get;
    std::function<void(std::string_view key, std::string_view secret)> set;  // "" removes
    // Whether a store answers at all (none: it does). Without one nothing is taken.
    std::function<bool()> available;
};

class Login : public engine::Component {
public:
    ENGINE_TYPE_NAME(Login)

    // ---- process-wide ----
    static engine::Ptr<Login> Instance;
    static std::optional<std::string> serverGameVersion;
    static bool serverConnected;
    static std::shared_ptr<AuthParams> authParams;
    static AccountSource currentlyTryLoginType;
    // Built once per process and never resized after, so the log-in and confirmation sequences
    // may keep pointers to its entries while they wait.
    static std::vector<PlatformLoginState> platformsLoginState;
    static bool platformsDetected;
    static PlatformLoginState* needLoginPlatform;
    // The account source of the build's own platform; read when the platforms are detected. Tests
    // stand in the builds of other platforms with it.
    static AccountSource buildAccountSource;
    // Display name to address, in name order.
    static std::map<std::string, std::string>& ServerList();
    static constexpr const char* TestServerName = "LOCAL TEST SERVER";
    static constexpr const char* TestServerAddress = "127.0.0.1";
    // Seconds before the reconnection after the offline dialog; tests shorten the other waits.
    static double ReconnectWait;
    static double FirstLoginTextWait;
    static double BeforeLoginWait;
    // Seconds the version request may go unanswered before the connection counts as failed.
    static double VersionAnswerWait;
    static constexpr float NoServerNoticeSeconds = 10.f;

    // The web host of the account pages ("https://host[:port]"), a setting ("web_host"); the
    // forgot-password request goes only there, over https. HttpCaFile replaces the system's
    // trusted certificates (tests).
    static std::string WebHost();
    static std::string HttpCaFile;
    static constexpr int ForgotPasswordTries = 5;

    // The platform's user id, token for the game server and user name for a source; "" without a
    // platform that serves it.
    static std::string PlatformUserId(AccountSource source);
    static std::string PlatformAccessToken(AccountSource source);
    static std::string PlatformUserRealName(AccountSource source);

    static void SetSecrets(LoginSecrets secrets);
    // Every process-wide state the scene reads when it starts, back as a new run has it (tests).
    static void ResetProcessState();

    // ---- stored properties ----
    // The chosen server's display name: the stored one while it is in the list, else the first
    // configured server ("" when there is none; then the scene does not connect).
    static std::string ServerName();
    static std::string DefaultServerName();
    static void SetServerName(std::string_view name);
    static std::string ServerIP();
    static bool RememberLogin();
    static void SetRememberLogin(bool on);
    static std::string EmailLoginPassword();
    static void SetEmailLoginPassword(std::string_view password);
    static AccountSource LastLoginType();
    static void SetLastLoginType(AccountSource source);
    static std::string LastLoginUID();
    static void SetLastLoginUID(std::string_view uid);
    static std::string GetLastLoginUID(AccountSource source);
    static void SetLastLoginUID(AccountSource source, std::string_view uid);
    static bool WasSuccessfullyAuthorizedWith(AccountSource source);
    static std::string getLoginUserRealName(AccountSource source);
    static void SetLastLoginUserRealName(std::string_view name);
    // A fresh random identity: 32 lower-case hex digits grouped 8-4-4-4-12.
    static std::string NewGuestIdentity();

    // ---- static operations ----
    static void OnAuthResult(int32_t code);
    static void OnCreateAccountResult(int32_t code);
    static void AddServer(std::string_view pIP, std::string_view pName);
    static PlatformLoginState* GetPlatformLoginState(AccountSource source, bool noWarning);
    static bool CanLoginWith(AccountSource source);
    static void StartPlatformInit(AccountSource source);
    static void StartPlatformLogin(AccountSource source);
    static void OnPlatformInitComplete(AccountSource source, std::optional<std::pair<bool, std::string>> result);
    static void OnPlatformLoginComplete(AccountSource source, std::pair<bool, std::string> result);
    // Where an out-of-date client is sent: on a desktop build the page of the setting
    // "update_url"; elsewhere the store page of the build's platform.
    static std::string GetUrlToUpdateGame();
#if defined(__linux__) && !defined(__ANDROID__)
    static constexpr bool RunsOnDesktop = true;
#else
    static constexpr bool RunsOnDesktop = false;
#endif
    static constexpr const char* DefaultUpdatePage = "https://hextanks.net/download";
    // Checks an address and password; a failure shows its dialog titled with titleKey.
    static bool IsValidEmailAddress(std::string_view lowerTrimmed);
    // Addresses are checked lower-cased and without surrounding white space.
    static std::string LowerTrimmed(std::string_view text);
    // Lengths are counted in characters (UTF-8 code points), not bytes.
    static size_t CharacterCount(std::string_view utf8);
    static constexpr size_t MaxPasswordLength = 20;
    static constexpr size_t MaxEmailAddressLength = 254;
    static bool validateEmailLoginInfo(std::string_view address, std::string_view password, std::string_view titleKey);

    // ---- the scene's controller ----
    void OnConnectionEstablished();
    void OnDisconnect();
    void OnGameVersion(const std::string& version);
    void ShowScreen(LoginScreen pScreen);
    engine::GameObject* GetLoginScreen(LoginScreen pScreen);
    LoginScreen CurScreen() const { return curScreen; }
    void updateScreenConnectState();
    bool checkClientVersion();
    void OnAuthorizationViaEmailBtnClick(engine::GameObject* go);
    static void SendAuth();
    void StartLoginProcess();
    void StartReconnectProcess(bool useWait);

    // ---- the screens' controls ----
    void OnEmailLoginBtnClick(engine::GameObject* go);
    void OnLoginWithClick(engine::GameObject* go);
    void OnEmailCreateAccountBtnClick(engine::GameObject* go);
    void OnCreateEmailAccountCancelBtnClick(engine::GameObject* go);
    void OnCreateEmailAccountCreateBtnClick(engine::GameObject* go);
    void OnConfirmAccChooseChanged();
    void OnConfirmAccountOkBtnClick(engine::GameObject* go);
    // Logs in with (mode 1) or binds to the logged-in account (mode 2) a platform source: its
    // initialisation and log-in tries, then the request. Runs on the component that starts it,
    // by the name ConfirmLoginWithPlatformName.
    static engine::Routine ConfirmLoginWithPlatform(std::pair<AccountSource, int> pArgs);
    static constexpr const char* ConfirmLoginWithPlatformName = "ConfirmLoginWithPlatform";
    void OnServerPrevBtnClick(engine::GameObject* go);
    void OnServerNextBtnClick(engine::GameObject* go);
    void OnServerChanged(int pServerListIndex);
    const std::vector<std::string>& ServerNamesList() const { return serverNamesList; }
    void OnRememberLogin();
    void OnForgotPasswordBtnClick(engine::GameObject* go);
    void OnTabKeyClick();
    void OnReturnKeyClick();
    void OnEscKeyClick(engine::GameObject* go);
    void OnQuitGame();
    // Shows the key's text on the object's label, and keeps it there when the label localizes itself.
    static void SetLabelKey(engine::GameObject* go, std::string_view key);
    // "Player_" and seven random digits.
    static std::string generatePlayerName();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static void detectLoginPlatforms();
    // The facade to start the step with, once the step is marked under way; none when the step
    // is decided at once.
    static LoginPlatformFacade* startPlatformStep(AccountSource source, PlatformProcessState PlatformLoginState::*step);
    static void migrateLegacyKeys();
    static void failedAuth(int32_t code, const std::string& text, bool backToEmail);
    // The platform identity that goes with a request: the build's own platform account once it
    // is initialised and logged in, else the tried source with no id and no token.
    struct PlatformIdentity {
        AccountSource source;
        std::string userId;
        std::string token;
    };
    static PlatformIdentity platformIdentity(AccountSource tried);
    static void tryGuestInstead();
    engine::Routine LoginProcess();
    static engine::Routine platformTries(PlatformLoginState* state, PlatformProcessState PlatformLoginState::*field,
                                         int maxTry, void (*start)(AccountSource));
    engine::Routine ReconnectProcess(bool useWait);
    engine::Routine versionAnswerWait();
    // The connection-error dialog; confirming it reconnects after ReconnectWait.
    void showConnectionDialog(const char* textKey);
    void showFailureDialog(const PlatformLoginState& state);
    // While no server is chosen or the link is not up yet, says so in a dialog and answers true.
    bool tellWhyNotConnected();
    static engine::GameObject* sceneRoot();
    void bindScreen(LoginScreen screen, engine::GameObject* root);
    void loadFastLoginButtonsPanel(engine::GameObject* screenGO);
    // 1001 when the screen's second avatar is chosen, else 1.
    static int32_t avatarId(engine::GameObject* screenGO);
    int serverIndex() const;
    std::string inputText(LoginScreen screen, std::string_view name) const;

    engine::Routine requestServer(std::string url, int tries, int kind);
    void requestServerResult(const engine::http::Response& response, int kind);

    std::unique_ptr<engine::http::Client> http;
    std::vector<std::string> serverNamesList;
    LoginScreen curScreen = LoginScreen::None;
    engine::Ptr<engine::GameObject> loginScreens[4];
    bool showFirstLoginText = false;
    engine::Ptr<engine::GameObject> confirmAccChoose;
};
