/*
 * Runs the log-in scene from choosing a server to storing a successful log-in. Start picks the
 * first screen and the connection; OnConnectionEstablished asks for the server's version, and once
 * it arrives updateScreenConnectState starts the LoginProcess routine on the platform screen. That
 * routine steps through the platform states, fills authParams and calls SendAuth; OnAuthResult and
 * OnCreateAccountResult then judge the answer by authParams and currentlyTryLoginType. Connection,
 * platform and attempt state is static and outlives the scene, while screens and routines belong
 * to the Login instance. So dialog callbacks look the instance up again when they run.
 */
#include "login/Login.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "chat/ChatWindow.h"
#include "core/ClientEvents.h"
#include "core/ConfirmWindow.h"
#include "core/GlobalSettings.h"
#include "core/Log.h"
#include "core/DebugConsole.h"
#include "core/SceneManager.h"
#include "core/WindowsQueue.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/prefs/CredentialStore.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Application.h"
#include "engine/system/Random.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Sprite.h"
#include "friends/FriendsPartyPanel.h"
#include "friends/Invitations.h"
#include "lobby/Lobby.h"
#include "lobby/ShopWindow.h"
#include "lobby/SpecialOfferWindow.h"
#include "profile/PostWindow.h"
#include "net/ClientManager.h"
#include "net/ServerEntry.h"
#include "net/VoxanClient.h"
#include "platform/AnalyticsController.h"

ENGINE_COMPONENT(Login)

namespace {

constexpr const char* kPasswordKey = "password";
constexpr const char* kGuestKey = "guest";

// The hooks set here by Login::SetSecrets take the place of the credential store: reading goes
// through get when it is set, writing through set. An empty hook falls back to CredentialStore,
// and a missing available hook counts as a store that answers.
LoginSecrets& Secrets() {
    static LoginSecrets secrets;
    return secrets;
}
LoginPlatformFacade* Facade() { return LoginPlatformFacade::Installed(); }

// The secret under key: "" when the store holds none, nothing when no store answers.
std::optional<std::string> SecretLookup(std::string_view key) {
    if (Secrets().get) {
        if (Secrets().available && !Secrets().available()) return std::nullopt;
        return Secrets().get(key);
    }
    auto found = engine::prefs::CredentialStore::Current().Lookup(key);
    if (found.status == engine::prefs::CredentialStatus::Ok) return found.secret;
    // A missing key is an answer too, and the difference matters: GetLastLoginUID moves an
    // unprotected guest id into the store on "" but leaves it where it is on nullopt.
    if (found.status == engine::prefs::CredentialStatus::NotFound) return std::string();
    return std::nullopt;
}
std::string SecretGet(std::string_view key) { return SecretLookup(key).value_or(std::string()); }

// Whether the store took the secret (an empty one removes the key).
bool SecretStore(std::string_view key, std::string_view secret) {
    if (Secrets().set) {
        if (Secrets().available && !Secrets().available()) return false;
        Secrets().set(key, secret);
        return true;
    }
    return engine::prefs::CredentialStore::Current().Store(key, secret) == engine::prefs::CredentialStatus::Ok;
}

// Tells the player once per run that something could not be kept safe.
void TellOnce(const char* textKey) {
    // Keyed by the text key, so the password notice and the guest notice are each shown once. The
    // list lives as long as the process; Login::ResetProcessState does not clear it.
    static std::vector<std::string> told;
    if (std::find(told.begin(), told.end(), textKey) != told.end()) return;
    told.emplace_back(textKey);
    SceneManager::ShowNotificationText(Helper::Localize(textKey), 5.f);
}

void SecretSet(std::string_view key, std::string_view secret) {
    // A failed removal (empty secret) stays silent, because the player has lost nothing he asked
    // to keep.
    if (!SecretStore(key, secret) && !secret.empty()) TellOnce("Login_CredentialsNotKept");
}

// The preference store's own has-key: the legacy keys are looked at without the settings cache.
bool StoreHas(const char* key) {
    return engine::prefs::PreferenceStore::Current().HasKey(key);
}

// Max, which stands for no source chosen, counts as having no platform here, so the callers
// neither ask the facade about it nor store a user name for it.
bool IsNoPlatformSource(AccountSource s) {
    return s == AccountSource::Email || s == AccountSource::Guest || s == AccountSource::Max;
}

const std::regex& EmailPattern() {
    static const std::regex re(
        "^[-a-z0-9!#$%&'*+/=?^_`{|}~]+(?:\\.[-a-z0-9!#$%&'*+/=?^_`{|}~]+)*@"
        "(?:[a-z0-9]([-a-z0-9]{0,61}[a-z0-9])?\\.)*"
        "(?:aero|arpa|asia|biz|cat|com|coop|edu|gov|info|int|jobs|mil|mobi|museum|name|net|org|pro|tel|travel|[a-z][a-z])$");
    return re;
}

// A server address is one of the entry forms of net/ServerEntry.h; anything else is left out
// with a warning naming where it came from.
bool UsableServerEntry(std::string_view address, std::string_view from) {
    // The verdict depends on the transport settings in force at the call, so the same address can
    // be accepted under one setting and refused under another. The reading itself is dropped; the
    // server list keeps the address as text.
    const ServerEntryReading r = ReadServerEntry(address, VoxanClient::EffectiveTransportSettings().allowPlainTextToRemote);
    if (!r.entry) Log::warning("Login - ignoring the server '{0}' of {1}: {2}", address, from, r.error);
    return r.entry.has_value();
}

// The member pointer lets the three getters below share one null check. Without an installed
// facade they return "", which LoginProcess treats as a missing access token and reports as a
// failed log-in.
std::string FacadeText(std::string (LoginPlatformFacade::*what)(AccountSource) const, AccountSource s) {
    return Facade() ? (Facade()->*what)(s) : std::string();
}

}  // namespace

void Login::SetLabelKey(engine::GameObject* go, std::string_view key) {
    if (!go) return;
    // A label that localizes itself would put its template key back when it starts (or when the
    // language changes): its key is changed instead of its text.
    if (auto* localize = go->GetComponent<engine::ui::Localize>()) localize->SetKey(std::string(key));
    // Set directly as well, for a label that has no localizing component beside it.
    if (auto* label = go->GetComponent<engine::ui::Label>()) label->SetText(Helper::Localize(key));
}

// ---- names ----

std::string AuthenticationResultName(int32_t code) {
    switch (static_cast<AuthenticationResult>(code)) {
        case AuthenticationResult::Success: return "Success";
        case AuthenticationResult::AccountExist: return "AccountExist";
        case AuthenticationResult::CharNameExist: return "CharNameExist";
        case AuthenticationResult::InvalidData: return "InvalidData";
        case AuthenticationResult::Banned: return "Banned";
        case AuthenticationResult::CreateAccDB_Err: return "CreateAccDB_Err";
        case AuthenticationResult::CharNameEmpty: return "CharNameEmpty";
        case AuthenticationResult::CharNameLong: return "CharNameLong";
        case AuthenticationResult::CharNameErr: return "CharNameErr";
        case AuthenticationResult::EmailEmpty: return "EmailEmpty";
        case AuthenticationResult::EmailLong: return "EmailLong";
        case AuthenticationResult::EmailErr: return "EmailErr";
        case AuthenticationResult::UID_Err: return "UID_Err";
        case AuthenticationResult::PasswordEmpty: return "PasswordEmpty";
        case AuthenticationResult::PasswordLong: return "PasswordLong";
        case AuthenticationResult::UnknownError: return "UnknownError";
    }
    // The code comes from the server as a plain number and need not be a member of the enum. One
    // that matches no case ends up here and is reported as its digits.
    return std::to_string(code);
}

std::string PlatformProcessStateName(PlatformProcessState state) {
    switch (state) {
        case PlatformProcessState::NotProcessed: return "NotProcessed";
        case PlatformProcessState::InProcess: return "InProcess";
        case PlatformProcessState::Failed: return "Failed";
        case PlatformProcessState::Succeeded: return "Succeeded";
    }
    return std::to_string(static_cast<int>(state));
}

// Clears the progress but keeps accSource and the retry limits, so the entry stays offered and can
// be run again. updateScreenConnectState calls this for the whole list when the connection is
// gone.
void PlatformLoginState::Reset() {
    inited = logined = PlatformProcessState::NotProcessed;
    errMsgTitle.clear();
    errMsg.clear();
}

std::string PlatformLoginState::ToString() const {
    return Log::FormatArgs("accSource={0} inited={1} logined={2} errMsgTitle='{3}' errMsg='{4}'",
                           AccountSourceMemberName(accSource), PlatformProcessStateName(inited),
                           PlatformProcessStateName(logined), errMsgTitle, errMsg);
}

// ---- process-wide state ----

engine::Ptr<Login> Login::Instance;
// No value means the server has not answered yet, and LoginProcess waits on that. An empty string
// is an answer and passes checkClientVersion, so the two must not be mixed up.
std::optional<std::string> Login::serverGameVersion;
bool Login::serverConnected = false;
// The attempt under way. A null pointer or an empty UserID means that no answer is awaited, and
// the result handlers return at once; a failure therefore clears UserID, while a success drops the
// whole object.
std::shared_ptr<AuthParams> Login::authParams;
// Max means undecided. The result handlers take the source of an answer from here and not from the
// answer itself, so it has to stay as it was sent until the result has been handled.
AccountSource Login::currentlyTryLoginType = AccountSource::Max;
std::vector<PlatformLoginState> Login::platformsLoginState;
bool Login::platformsDetected = false;
// Points into platformsLoginState. That vector must not grow or be rebuilt while this is set, and
// clearing it has to go together with setting this to null, as ResetProcessState does.
PlatformLoginState* Login::needLoginPlatform = nullptr;
AccountSource Login::buildAccountSource = Helper::GetAccountSource();
double Login::ReconnectWait = 3.0;
double Login::FirstLoginTextWait = 6.0;
double Login::BeforeLoginWait = 1.0;
double Login::VersionAnswerWait = 15.0;

namespace {
// Empty means not read yet, and ServerName then asks the settings. With RememberLogin off, the
// chosen server's name is kept here alone, so the choice lasts for this run.
std::string& CachedServerName() {
    static std::string name;
    return name;
}
}  // namespace

// Built on the first call and then shared by reference, so that AddServer can extend it. The map
// is ordered by name, which makes the default server the first by name: with "us" and "eu"
// configured it is "eu".
std::map<std::string, std::string>& Login::ServerList() {
    static std::map<std::string, std::string> list = [] {
        std::map<std::string, std::string> made;
        for (const std::string& entry : *GlobalSettings::GetList("server_list")) {
            // The first '=' splits the entry, so an address may contain more of them. For
            // "eu=host" eq is 2, the name is "eu" and the address "host". An entry without '=',
            // with nothing before it (eq 0) or nothing after it is skipped. If a name comes twice,
            // the later address replaces the earlier one.
            auto eq = entry.find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == entry.size()) {
                Log::warning("Login - ignoring the server list entry '{0}'", entry);
                continue;
            }
            if (UsableServerEntry(entry.substr(eq + 1), "server_list")) made[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        // emplace leaves an existing entry alone, so a configured server with the same name wins
        // over the built-in one.
        if (engine::Application::IsDevelopmentBuild()) made.emplace(TestServerName, TestServerAddress);
        // No production server is built in: the local emulator is always offered.
        made.emplace(ClientManager::EmulatorServer, ClientManager::EmulatorServer);
        return made;
    }();
    return list;
}

std::string Login::PlatformUserId(AccountSource s) { return FacadeText(&LoginPlatformFacade::UserId, s); }
std::string Login::PlatformAccessToken(AccountSource s) { return FacadeText(&LoginPlatformFacade::AccessToken, s); }
std::string Login::PlatformUserRealName(AccountSource s) { return FacadeText(&LoginPlatformFacade::UserRealName, s); }

// Replaces the hooks as a whole. Passing a LoginSecrets without get and set brings the credential
// store back into use.
void Login::SetSecrets(LoginSecrets secrets) { Secrets() = std::move(secrets); }

// Puts the run's state back to the point before the first log-in. Stored preferences, secrets and
// the server list are left as they are. platformsDetected has to be cleared along with the states,
// or detectLoginPlatforms would return early and leave the list empty.
void Login::ResetProcessState() {
    serverGameVersion.reset();
    serverConnected = false;
    authParams.reset();
    currentlyTryLoginType = AccountSource::Max;
    platformsLoginState.clear();
    platformsDetected = false;
    needLoginPlatform = nullptr;
    CachedServerName().clear();
    // The scene's start reads both: the previous game mode tells a return from the lobby from a
    // fresh start, and a run that is already emulating is not connected again.
    SceneManager::prevGameMode = SceneManager::gameMode = GameMode::None;
    ClientManager::ResetProcessState();
}

// ---- stored properties ----

std::string Login::ServerName() {
    if (CachedServerName().empty()) CachedServerName() = GlobalSettings::GetString("server_name", DefaultServerName());
    return CachedServerName();
}

// The first configured server; the development build's loopback entry is never picked unasked.
std::string Login::DefaultServerName() {
    // A configured game server first; the local emulator otherwise.
    for (const auto& [name, address] : ServerList())
        if (name != TestServerName && name != ClientManager::EmulatorServer) return name;
    return ServerList().count(ClientManager::EmulatorServer) ? ClientManager::EmulatorServer : "";
}

// The name is cached for this run in both cases; with RememberLogin off, an empty name goes into
// the settings so that the choice is not kept there.
void Login::SetServerName(std::string_view name) {
    CachedServerName() = std::string(name);
    GlobalSettings::SetString("server_name", RememberLogin() ? name : std::string_view());
}

std::string Login::ServerIP() {
    auto it = ServerList().find(ServerName());
    // An empty address means that the chosen name is not in the list. Start and
    // tellWhyNotConnected both read that as no server to connect to.
    return it == ServerList().end() ? std::string() : it->second;
}

bool Login::RememberLogin() { return GlobalSettings::GetBool("RememberLogin", true); }
void Login::SetRememberLogin(bool on) {
    GlobalSettings::SetBool("RememberLogin", on);
    // Turning the option off erases the stored password at once. Turning it on brings nothing
    // back: the password is stored again by the next successful e-mail log-in.
    if (!on) SetEmailLoginPassword("");
}

std::string Login::EmailLoginPassword() { return SecretGet(kPasswordKey); }
void Login::SetEmailLoginPassword(std::string_view password) {
    // With RememberLogin off, whatever is passed becomes an empty secret, so the call removes a
    // stored password instead of replacing it.
    SecretSet(kPasswordKey, RememberLogin() ? password : std::string_view());
}

AccountSource Login::LastLoginType() {
    int v = GlobalSettings::GetInt("last_login_type", -1);
    // The stored number is checked before the cast, since a damaged or outdated setting could hold
    // a value outside the enum. Max as the result means that no earlier log-in is known, and the
    // rest of the file uses it as the test for a first-time player.
    if (v < 0 || v >= static_cast<int>(AccountSource::Max)) return AccountSource::Max;
    return static_cast<AccountSource>(v);
}

void Login::SetLastLoginType(AccountSource source) {
    if (source == AccountSource::Max) {
        GlobalSettings::SetInt("last_login_type", -1);
        return;
    }
    GlobalSettings::SetInt("last_login_type", static_cast<int>(source));
    // One bit per source, and the bits add up, so changing to another source does not forget the
    // earlier ones. After successes with sources numbered 1 and 3 the value is 2 | 8 = 10;
    // WasSuccessfullyAuthorizedWith shifts it, and 10 >> 3 has its lowest bit set, while 10 >> 2 =
    // 2 has not.
    int bits = GlobalSettings::GetInt("successfully_authorized_with", 0);
    GlobalSettings::SetInt("successfully_authorized_with", bits | (1 << static_cast<int>(source)));
}

std::string Login::LastLoginUID() { return GetLastLoginUID(LastLoginType()); }
// Writes under the last log-in type, so SetLastLoginType has to run first, as both result handlers
// do. In the other order the new id would be filed under the previous source, or dropped when
// there was none.
void Login::SetLastLoginUID(std::string_view uid) { SetLastLoginUID(LastLoginType(), uid); }

// The guest identity logs the guest in on its own, so it is kept as a secret where a credential
// store answers. Where none does it stays in the preference store, as earlier versions kept it,
// so that the guest keeps his progress; the player is told once that it is not protected. A copy
// left in the preferences moves into the store as soon as one answers.
std::string Login::GetLastLoginUID(AccountSource source) {
    if (source == AccountSource::Max) return "";
    const std::string stored = GlobalSettings::GetString("platform_uid_", AccountSourceMemberName(source), "");
    if (source != AccountSource::Guest) return stored;
    const std::optional<std::string> secret = SecretLookup(kGuestKey);
    if (secret && !secret->empty()) return *secret;
    // Reached with secret == "" when the store answers but holds no guest id yet. The preference
    // copy is removed only after the store has taken it, so a refused write loses nothing. stored
    // was read before the removal and is returned either way.
    if (secret && !stored.empty() && SecretStore(kGuestKey, stored)) GlobalSettings::RemoveParam("platform_uid_", "Guest");
    return stored;
}

void Login::SetLastLoginUID(AccountSource source, std::string_view uid) {
    if (source == AccountSource::Max) return;
    if (source == AccountSource::Guest) {
        if (SecretStore(kGuestKey, uid)) {
            // An old preference copy must go too: GetLastLoginUID falls back to it when the secret
            // is empty, so clearing the guest id would otherwise bring the old one back.
            if (GlobalSettings::IsExist("platform_uid_", "Guest")) GlobalSettings::RemoveParam("platform_uid_", "Guest");
            return;
        }
        GlobalSettings::SetString("platform_uid_", "Guest", uid);
        // An empty id is a removal, with nothing left unprotected to warn about.
        if (!uid.empty()) TellOnce("Login_GuestNotProtected");
        return;
    }
    GlobalSettings::SetString("platform_uid_", AccountSourceMemberName(source), uid);
}

bool Login::WasSuccessfullyAuthorizedWith(AccountSource source) {
    if (source == AccountSource::Max) return false;
    return (GlobalSettings::GetInt("successfully_authorized_with", 0) >> static_cast<int>(source)) & 1;
}

// The name shown to the player in questions about an existing account: the address for e-mail, a
// fixed word for the guest, and for a platform the name saved at its last successful log-in.
// "unknown" stands in when none was saved.
std::string Login::getLoginUserRealName(AccountSource source) {
    switch (source) {
        case AccountSource::Email: return GetLastLoginUID(AccountSource::Email);
        case AccountSource::Guest: return Helper::Localize("guest");
        case AccountSource::Max: return "";
        default: return GlobalSettings::GetString("platform_username_", AccountSourceMemberName(source), "unknown");
    }
}

void Login::SetLastLoginUserRealName(std::string_view name) {
    AccountSource s = LastLoginType();
    // E-mail and guest names are not read from this setting by getLoginUserRealName, so nothing is
    // stored for them. Like SetLastLoginUID, this needs the log-in type to be stored first.
    if (IsNoPlatformSource(s)) return;
    GlobalSettings::SetString("platform_username_", AccountSourceMemberName(s), name);
}

std::string Login::NewGuestIdentity() { return engine::Random::NewUuid(); }

// ---- platforms ----

void Login::detectLoginPlatforms() {
    // Runs once until ResetProcessState. A second pass would rebuild the vector that
    // needLoginPlatform and a running LoginProcess point into.
    if (platformsDetected) return;
    platformsDetected = true;
    platformsLoginState.clear();
    needLoginPlatform = nullptr;
    struct Entry {
        AccountSource source;
        // Marks the platform the build belongs to. It becomes needLoginPlatform: it is initialised
        // as soon as the connection is up, and its identity goes along with the log-in whichever
        // source the player uses.
        bool own;
    };
    std::vector<Entry> entries;
    bool adoptFirst = false;
    switch (buildAccountSource) {
        case AccountSource::Facebook: entries = {{AccountSource::Facebook, true}, {AccountSource::Email, false}}; break;
        case AccountSource::Kongregate:
        case AccountSource::Steam:
            entries = {{buildAccountSource, true}, {AccountSource::Email, false}, {AccountSource::Guest, false}};
            break;
        case AccountSource::Google:
        case AccountSource::Apple:
            entries = {{buildAccountSource, false}, {AccountSource::Facebook, false},
                       {AccountSource::Email, false}, {AccountSource::Guest, false}};
            // Without an own platform nothing else would make these builds try their platform
            // first; LoginProcess would choose the guest for a new player.
            adoptFirst = true;
            break;
        case AccountSource::Microsoft:
            entries = {{AccountSource::Microsoft, false}, {AccountSource::Email, false}, {AccountSource::Guest, false}};
            adoptFirst = true;
            break;
        default: entries = {{AccountSource::Email, false}, {AccountSource::Guest, false}}; break;
    }
    // A source whose platform nobody can serve on this build is not offered at all.
    int ownIndex = -1;
    for (const Entry& e : entries) {
        if (!IsNoPlatformSource(e.source) && !(Facade() && Facade()->CanServe(e.source))) continue;
        // An index is kept instead of a pointer because emplace_back may move the elements while
        // the list still grows. The pointer is taken after the loop.
        if (e.own) ownIndex = static_cast<int>(platformsLoginState.size());
        platformsLoginState.emplace_back(e.source);
    }
    if (ownIndex >= 0) needLoginPlatform = &platformsLoginState[static_cast<size_t>(ownIndex)];
    // entries.front() may have been skipped in the loop above, so the check that follows matters.
    // On a Google build whose facade cannot serve Google, the type becomes Google here, is found
    // missing from the list and goes back to Max; LoginProcess then takes the guest. A last used
    // source that this build no longer offers is dropped in the same way.
    if (adoptFirst && currentlyTryLoginType == AccountSource::Max) currentlyTryLoginType = entries.front().source;
    if (currentlyTryLoginType != AccountSource::Max && !CanLoginWith(currentlyTryLoginType))
        currentlyTryLoginType = AccountSource::Max;
}

// The result points into the list and is good until the list is rebuilt. Callers that only probe
// pass noWarning; an empty list gives null without a warning in either case.
PlatformLoginState* Login::GetPlatformLoginState(AccountSource source, bool noWarning) {
    if (source == AccountSource::Max || platformsLoginState.empty()) return nullptr;
    for (auto& s : platformsLoginState)
        if (s.accSource == source) return &s;
    if (!noWarning) {
        std::string list;
        for (const auto& s : platformsLoginState) list += (list.empty() ? "" : ", ") + s.ToString();
        Log::warning("Entrance.GetPlatformLoginState - can't find platform state for pAccSource={0} platformsLoginState={1}",
                     AccountSourceMemberName(source), list);
    }
    return nullptr;
}

bool Login::CanLoginWith(AccountSource source) { return GetPlatformLoginState(source, true) != nullptr; }

void Login::StartPlatformInit(AccountSource source) {
    if (LoginPlatformFacade* f = startPlatformStep(source, &PlatformLoginState::inited))
        f->StartInit(source, &Login::OnPlatformInitComplete);
}

void Login::StartPlatformLogin(AccountSource source) {
    if (LoginPlatformFacade* f = startPlatformStep(source, &PlatformLoginState::logined))
        f->StartLogin(source, &Login::OnPlatformLoginComplete);
}

// Initialisation and log-in start alike: a source without a platform has nothing to do and
// succeeds at once; without a platform service the step fails; otherwise it is under way until
// the platform answers.
LoginPlatformFacade* Login::startPlatformStep(AccountSource source, PlatformProcessState PlatformLoginState::*step) {
    PlatformLoginState* s = GetPlatformLoginState(source, false);
    if (!s) return nullptr;
    if (IsNoPlatformSource(source) || !Facade()) {
        s->*step = IsNoPlatformSource(source) ? PlatformProcessState::Succeeded : PlatformProcessState::Failed;
        return nullptr;
    }
    // Set before the caller starts the platform call. If the platform answers from within that
    // call, its result then overwrites InProcess and not the other way round.
    s->*step = PlatformProcessState::InProcess;
    return Facade();
}

void Login::OnPlatformInitComplete(AccountSource source, std::optional<std::pair<bool, std::string>> result) {
    PlatformLoginState* s = GetPlatformLoginState(source, true);
    // An answer that arrives after the connection was lost is dropped. The states were reset then,
    // and the step starts afresh once the server is back.
    if (!s || !serverConnected) return;
    if (result && result->first) {
        s->inited = PlatformProcessState::Succeeded;
        // The own platform goes straight on to its log-in, because LoginProcess waits for both
        // steps before it does anything else. Other platforms are logged in by LoginProcess when
        // their turn comes.
        if (s == needLoginPlatform) StartPlatformLogin(source);
        return;
    }
    s->inited = PlatformProcessState::Failed;
    s->errMsgTitle = Helper::Localize("Login_LoginResultTitle");
    s->errMsg = Log::FormatArgs(Helper::Localize("PlatformInit_CantInit"), Helper::AccountSourceName(source),
                                result ? result->second : std::string("no social network"));
}

void Login::OnPlatformLoginComplete(AccountSource source, std::pair<bool, std::string> result) {
    PlatformLoginState* s = GetPlatformLoginState(source, true);
    if (!s || !serverConnected) return;
    if (!result.first) {
        s->logined = PlatformProcessState::Failed;
        s->errMsgTitle = Helper::Localize("Login_LoginResultTitle");
        s->errMsg = source == AccountSource::Steam
                        ? Log::FormatArgs(Helper::Localize("AuthResult_PlatformInvalidData"),
                                          Helper::AccountSourceName(source))
                        : Log::FormatArgs(Helper::Localize("PlatformLogin_CantLogin"),
                                          Helper::AccountSourceName(source), result.second);
        return;
    }
    const std::string nowId = PlatformUserId(source);
    // An identity is accepted without a question if this source has never succeeded on this device
    // or the id is the known one. With "A" stored, "A" passes and "B" asks. While the question is
    // open the state stays InProcess, so LoginProcess keeps waiting.
    if (!WasSuccessfullyAuthorizedWith(source) || nowId == GetLastLoginUID(source)) {
        s->logined = PlatformProcessState::Succeeded;
        return;
    }
    // Another platform identity than the one this device knows: ask first.
    std::string text = Log::FormatArgs(Helper::Localize("Login_OtherPlatformUID"), Helper::AccountSourceName(source),
                                       getLoginUserRealName(source),
                                       PlatformUserRealName(source));
    ConfirmWindow::ShowConfirmWindow(
        ConfirmBtnType::YesNo, Helper::Localize("Login_LoginResultTitle"), text, 1000,
        [source](const WindowInfoRef& info) {
            // Looked up again by source, since the list may have been rebuilt while the window was
            // open and a captured pointer would dangle.
            PlatformLoginState* st = GetPlatformLoginState(source, true);
            if (!st) return;
            auto* ci = dynamic_cast<ConfirmWindowInfo*>(info.get());
            if (ci && ci->resultCode == ConfirmWindowControl::OkBtn) {
                st->logined = PlatformProcessState::Succeeded;
                return;
            }
            st->logined = PlatformProcessState::NotProcessed;
            if (SceneManager::gameMode == GameMode::Login) {
                // The player refused this identity for his game log-in, but the own platform's
                // step is still finished. Left at NotProcessed, it would make the next
                // LoginProcess wait for a log-in that nothing starts.
                if (st == needLoginPlatform) st->logined = PlatformProcessState::Succeeded;
                if (Login* l = Instance.Get()) {
                    // Stopped before the screen changes: the state may just have become Succeeded,
                    // and the waiting routine would go on to send the identity the player has
                    // refused.
                    l->StopRoutine("LoginProcess");
                    l->OnAuthorizationViaEmailBtnClick(nullptr);
                }
            }
        },
        WindowShowFlags::None, 11);
}

// ---- server list ----

void Login::AddServer(std::string_view pIP, std::string_view pName) {
    // A refused address leaves the chosen server as it was.
    if (!UsableServerEntry(pIP, "Login.AddServer")) return;
    // The name is set first because the next line reads it back as the key. Without a name the
    // address serves as one: AddServer("host", "") files "host" under "host" and makes it the
    // current server.
    SetServerName(pName.empty() ? pIP : pName);
    ServerList()[ServerName()] = std::string(pIP);
}

std::string Login::GetUrlToUpdateGame() {
    // The server is told the platform it knows this client as, but the update has to come from
    // where this build runs: a desktop build opens its configured update page.
    if (RunsOnDesktop) return GlobalSettings::GetString("update_url", DefaultUpdatePage);
    const std::string title = Helper::Localize("GameTitle");
    switch (Helper::GetPlatformType()) {
        case PlatformType::Android:
            return GlobalSettings::GetString("store_url_android", "https://play.google.com/store/apps/details?id=net.hextanks.game");
        case PlatformType::IOS: return GlobalSettings::GetString("store_url_ios", "https://apps.apple.com/app/hextanks");
        case PlatformType::SteamWin:
        case PlatformType::SteamOSX:
        case PlatformType::SteamLinux:
            return GlobalSettings::GetString("store_url_steam", "https://store.steampowered.com/search/?term=hextanks");
        case PlatformType::Kartridge:
            return GlobalSettings::GetString("store_url_kartridge", "https://www.kartridge.com/search?q=hextanks");
        default: break;
    }
    // Platforms without a store page of their own get a web search for the game's title and the
    // platform's name.
    std::string query = title + " " + PlatformTypeName(Helper::GetPlatformType());
    std::string encoded;
    // The bytes are read as unsigned because a negative char is not allowed for isalnum and would
    // index outside the hex digits. A space becomes '+', and other bytes become '%' and two
    // digits: 0xC3 gives 0xC3 >> 4 = 12, 'C', and 0xC3 & 15 = 3, '3', so "%C3".
    for (unsigned char c : query) {
        if (std::isalnum(c)) encoded += static_cast<char>(c);
        else if (c == ' ') encoded += '+';
        else {
            static const char* hex = "0123456789ABCDEF";
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return "https://duckduckgo.com/?q=" + encoded;
}

std::string Login::LowerTrimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    std::string out = first == std::string_view::npos ? std::string() : std::string(text.substr(first, last - first + 1));
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// The pattern's matcher recurses per character, so a huge text (a damaged preference file) would
// exhaust the stack; no address is longer than 254 characters.
bool Login::IsValidEmailAddress(std::string_view lowerTrimmed) {
    // The length test has to stand on the left: && then skips the match for an overlong text.
    return lowerTrimmed.size() <= MaxEmailAddressLength && std::regex_match(std::string(lowerTrimmed), EmailPattern());
}

size_t Login::CharacterCount(std::string_view utf8) {
    // Every byte but a UTF-8 continuation byte starts a character.
    return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        // Continuation bytes have the form 10xxxxxx. "é" is C3 A9: C3 & C0 is C0 and counts, A9 &
        // C0 is 80 and does not, so the result is 1 and the password limit holds for characters,
        // not bytes.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Returns true without side effects when both parts are fine; otherwise it shows a dialog itself,
// so callers need no message of their own. A bad address is reported before a bad password. The
// address is trimmed and lower-cased for the test alone, and the caller's text stays as it was.
bool Login::validateEmailLoginInfo(std::string_view address, std::string_view password, std::string_view titleKey) {
    const char* textKey = nullptr;
    const size_t passwordLength = CharacterCount(password);
    if (!IsValidEmailAddress(LowerTrimmed(address))) textKey = "AuthResult_Err_21";
    else if (passwordLength == 0 || passwordLength > MaxPasswordLength) textKey = "AuthResult_Err_31";
    if (!textKey) return true;
    ConfirmWindow::ShowConfirmWindowKey(ConfirmBtnType::Ok, titleKey, textKey, 1000, nullptr,
                                        WindowShowFlags::DontCloseOther | WindowShowFlags::DontUseQueue, 21);
    return false;
}

// ---- scene creation and start ----

void Login::migrateLegacyKeys() {
    // Each old key is removed once its value has been copied, so a later start finds nothing to do
    // for it. A password the credential store refuses stays where it is, and the move is tried
    // again at the next Awake. Here a non-zero value meant the build's platform and 0 meant
    // e-mail.
    if (StoreHas("platform_login")) {
        int v = GlobalSettings::GetInt("platform_login", 0);
        SetLastLoginType(v != 0 ? buildAccountSource : AccountSource::Email);
        GlobalSettings::RemoveParam("platform_login");
    }
    if (StoreHas("email")) {
        GlobalSettings::SetString("platform_uid_", "Email", GlobalSettings::GetString("email", ""));
        GlobalSettings::RemoveParam("email");
    }
    // A legacy secret leaves the preferences only once the credential store holds it; the guest
    // identity without a store goes where this version keeps it then.
    if (StoreHas("guest")) {
        SetLastLoginUID(AccountSource::Guest, GlobalSettings::GetString("guest", ""));
        GlobalSettings::RemoveParam("guest");
    }
    if (StoreHas("password") && SecretStore(kPasswordKey, GlobalSettings::GetString("password", "")))
        GlobalSettings::RemoveParam("password");
}

void Login::Awake() {
    // Set before the rest, because the platform and server callbacks are static or outlive a scene
    // and reach the screen through Instance.
    Instance = this;
    if (SceneManager* m = SceneManager::Instance.Get()) m->SetGameMode(GameMode::Login);
    else SceneManager::gameMode = GameMode::Login;
    WindowsQueue::SetWaitingForSceneLoadComplete(false);
    // A new log-in starts clean: the subsystems that keep process-wide state (the tutorial, chat,
    // mail, friends and party, shop and lobby) reset it here, in that order, as they are added.
    ClientEvents::loginStarted.Emit();
    ChatWindow::OnStartInit();
    Invitations::OnStartInit();
    PostWindow::OnStartInit();
    FriendsPartyPanel::OnStartInit();
    FriendsStorage::OnStartInit();
    ShopWindow::OnStartInit();
    Lobby::OnStartInit();
    SpecialOfferWindow::StaticInit();
    serverNamesList.clear();
    for (const auto& [name, address] : ServerList()) serverNamesList.push_back(name);
    // The saved server may have gone from the configuration since the last run; without this,
    // ServerIP would stay empty although other servers are offered.
    if (ServerList().find(ServerName()) == ServerList().end()) SetServerName(DefaultServerName());
    migrateLegacyKeys();
    // Read after the migration, which may fill in the last log-in type. Read earlier, a returning
    // player with old settings would get the first-time text.
    showFirstLoginText = LastLoginType() == AccountSource::Max;
}

void Login::OnDestroy() {
    if (http) http->Shutdown();
    // A new login scene may already have set Instance to its own object, which must not be cleared
    // by the old one going away.
    if (Instance.Get() == this) Instance = nullptr;
}

// Per-scene objects live under the root that the scene manager empties on every scene change,
// so nothing of the login scene stays on screen in the lobby.
engine::GameObject* Login::sceneRoot() {
    if (engine::GameObject* root = SceneManager::sceneSpecificRoot.Get()) return root;
    return SceneManager::wexelCameraGO.Get();
}

void Login::Start() {
    if (ClientManager::Inited()) serverConnected = ClientManager::Connected();
    SceneManager::HideLoading();
    Helper::CreateChild(sceneRoot(), "GUI/SceneBG", false);
    // Back from the lobby the player gets the e-mail screen, which starts no log-in by itself, and
    // the connection is made anew without delay. The code below, which could log him straight in
    // again, is skipped.
    if (SceneManager::prevGameMode == GameMode::Lobby) {
        if (ClientManager::IsServerEmulation()) serverConnected = true;
        ShowScreen(LoginScreen::EmailLogin);
        StartReconnectProcess(false);
        return;
    }
    // Taken over before detectLoginPlatforms, which adopts a default only when this is Max and
    // drops a source the build does not offer.
    currentlyTryLoginType = LastLoginType();
    detectLoginPlatforms();
    LoginScreen first = LoginScreen::EmailLogin;
    if (currentlyTryLoginType != AccountSource::Email) {
        first = LoginScreen::PlatformLogin;
    } else if (RememberLogin()) {
        // A remembered e-mail log-in is prepared here but sent later: it uses the platform screen,
        // whose LoginProcess finds authParams in its e-mail branch. The empty token is tested
        // first so that a player without a stored password sees no error dialog. If the check
        // fails, the e-mail screen stays the first one.
        authParams = std::make_shared<AuthParams>(LastLoginUID(), EmailLoginPassword(), LoginScreen::EmailLogin);
        if (!authParams->AccessToken.empty() &&
            validateEmailLoginInfo(authParams->UserID, authParams->AccessToken, "EntranceLoginResultTitle"))
            first = LoginScreen::PlatformLogin;
    }
    // Without a server nothing could log in: the e-mail screen with the server choice is shown
    // instead of a log-in that waits for ever.
    const bool noServer = ServerIP().empty() && !ClientManager::Inited() && !ClientManager::IsServerEmulation();
    // Shown before the connection is started, because OnConnectionEstablished and OnDisconnect
    // update the current screen and do nothing visible when there is none.
    ShowScreen(noServer ? LoginScreen::EmailLogin : first);
    if (!ClientManager::Inited() && !ClientManager::IsServerEmulation()) {
        if (noServer) {
            Log::warning("Login - no game server is chosen; set \"server_list\" or add one from the console");
            serverConnected = false;
            updateScreenConnectState();
            // Said without a dialog, so that the screen stays usable: its server arrows are the way on.
            SceneManager::ShowNotificationText(Helper::Localize("Login_NoServerAsk"), NoServerNoticeSeconds);
            return;
        }
        ClientManager::Init(ServerIP());
        // Asked again because Init may have switched to emulation. The emulator counts as
        // connected from here on.
        if (ClientManager::IsServerEmulation()) OnConnectionEstablished();
    } else if (serverConnected) {
        OnConnectionEstablished();
    } else {
        OnDisconnect();
    }
}

// ---- connection and version ----

void Login::OnConnectionEstablished() {
    if (DebugConsole* logger = DebugConsole::Instance.Get())
        logger->addConsoleMsg(Log::FormatArgs("[FFB900]Connected to server '{0}'[-]", ServerName()));
    // Set before the platform is started: OnPlatformInitComplete ignores an answer while this is
    // false.
    serverConnected = true;
    if (needLoginPlatform && needLoginPlatform->inited == PlatformProcessState::NotProcessed)
        StartPlatformInit(needLoginPlatform->accSource);
    // A scene that starts on a live connection already knows the version, so it is not asked for
    // again. Otherwise the controls stay locked until OnGameVersion or the end of the wait.
    if (serverGameVersion) {
        updateScreenConnectState();
        return;
    }
    SceneManager::SetLockControls(true);
    // Started first: the emulator answers at once, and its answer ends the wait.
    StopRoutine("VersionAnswerWait");
    StartRoutine("VersionAnswerWait", versionAnswerWait());
    ClientManager::SendGameVersion(static_cast<int32_t>(Helper::GetPlatformType()), engine::Application::Version());
}

// A server that never answers the version request would leave the controls locked for good: after
// VersionAnswerWait it is treated as a connection that cannot be made.
engine::Routine Login::versionAnswerWait() {
    co_await engine::WaitSeconds{VersionAnswerWait};
    // Both facts may have changed during the wait: the answer may have come, or the connection may
    // have dropped, in which case OnDisconnect has dealt with it.
    if (serverGameVersion || !serverConnected) co_return;
    Log::warning("Login - the server did not answer the version request within {0} s", VersionAnswerWait);
    showConnectionDialog("Login_ErrorConnecting");
}

void Login::showConnectionDialog(const char* textKey) {
    engine::Ptr<Login> self = this;
    ConfirmWindow::ShowConfirmWindowKey(
        ConfirmBtnType::Ok, "Login_LoginResultTitle", textKey, 0,
        [self](const WindowInfoRef&) {
            if (Login* l = self.Get()) {
                // Stops LoginProcess and a waiting reconnect too, so that nothing goes on using
                // the old connection. It has to come before StartReconnectProcess, whose routine
                // it would otherwise stop as well.
                l->StopAllRoutines();
                l->StartReconnectProcess(true);
            }
        },
        WindowShowFlags::None, 11);
}

void Login::OnGameVersion(const std::string& version) {
    // Ends the time limit first, so that a late step of it cannot open the connection dialog after
    // the answer.
    StopRoutine("VersionAnswerWait");
    SceneManager::SetLockControls(false);
    serverGameVersion = version;
    if (DebugConsole* logger = DebugConsole::Instance.Get()) logger->addConsoleMsg("ServerVersion='" + version + "' ");
    // When the client is out of date the screen is not refreshed, so LoginProcess is not started
    // from here and the update dialog is what the player deals with.
    if (checkClientVersion()) updateScreenConnectState();
}

bool Login::checkClientVersion() {
    // An unknown version is not good enough to log in, an empty one is accepted, and a server
    // version greater than the client's opens the update dialog. Closing that dialog opens the
    // update page and leads to the e-mail screen.
    if (!serverGameVersion) return false;
    if (serverGameVersion->empty() || !Helper::IsServerVersionGreater(*serverGameVersion)) return true;
    engine::Ptr<Login> self = this;
    ConfirmWindow::ShowConfirmWindowKey(
        ConfirmBtnType::Ok, "Login_OutOfDateTitle", "Login_OutOfDateMsg", 0,
        [self](const WindowInfoRef&) {
            engine::Application::OpenURL(GetUrlToUpdateGame());
            if (Login* l = self.Get(); l && l->curScreen != LoginScreen::EmailLogin) l->ShowScreen(LoginScreen::EmailLogin);
        },
        WindowShowFlags::None, 11);
    return false;
}

void Login::OnDisconnect() {
    if (ClientManager::IsServerEmulation()) return;
    serverGameVersion.reset();
    if (!ClientManager::OfflineReason().empty()) {
        // Worked out before serverConnected is cleared below, or a dropped connection would be
        // reported as one that could not be made. Without an offline reason no dialog appears, and
        // so no automatic reconnect follows.
        const bool wasUp = serverConnected || SceneManager::prevGameMode == GameMode::Login;
        // A certificate or TLS failure is told apart: trying again will not mend it.
        const char* text = VoxanClient::IsSecurityFailure(ClientManager::OfflineReason()) ? "Login_ErrorSecureConnection"
                           : wasUp                                                         ? "Login_Disconnect"
                                                                                           : "Login_ErrorConnecting";
        showConnectionDialog(text);
    }
    StopRoutine("VersionAnswerWait");
    serverConnected = false;
    updateScreenConnectState();
}

void Login::StartReconnectProcess(bool useWait) {
    // Stopping the earlier routine keeps a second request from connecting twice.
    StopRoutine("ReconnectProcess");
    StartRoutine("ReconnectProcess", ReconnectProcess(useWait));
}

engine::Routine Login::ReconnectProcess(bool useWait) {
    if (useWait) co_await engine::WaitSeconds{ReconnectWait};
    // The version belongs to the old connection. Clearing it and the flag before Reconnect makes
    // updateScreenConnectState reset the platform states and stop a running log-in, so the new
    // connection goes through the whole sequence again.
    serverGameVersion.reset();
    serverConnected = false;
    updateScreenConnectState();
    ClientManager::Reconnect(ServerIP());
    if (ClientManager::IsServerEmulation()) OnConnectionEstablished();
}

// ---- screens ----

void Login::ShowScreen(LoginScreen pScreen) {
    if (curScreen != LoginScreen::None) {
        if (engine::GameObject* old = loginScreens[static_cast<int>(curScreen)].Get()) old->SetActive(false);
        // The log-in must not go on behind another screen, where it could send credentials or open
        // a screen the player did not ask for.
        if (curScreen == LoginScreen::PlatformLogin) StopRoutine("LoginProcess");
    }
    // Set before GetLoginScreen, which hides a screen that is not the current one.
    curScreen = pScreen;
    engine::GameObject* screen = GetLoginScreen(pScreen);
    if (!screen) {
        curScreen = LoginScreen::None;
        return;
    }
    if (pScreen == LoginScreen::EmailLogin) showFirstLoginText = false;
    // The screen events are counted for players without an earlier log-in, to follow the
    // first-time path.
    if (LastLoginType() == AccountSource::Max) {
        switch (pScreen) {
            case LoginScreen::EmailLogin: AnalyticsController::OnEvent(AnalyticsController::EmailLoginScreen::Show, true); break;
            case LoginScreen::CreateEmailAcc:
                AnalyticsController::OnEvent(AnalyticsController::CreateEmailAccountScreen::Show, true);
                break;
            case LoginScreen::PlatformLogin:
                AnalyticsController::OnEvent(AnalyticsController::PlatformLoginScreen::Show, true);
                break;
            case LoginScreen::ConfirmAcc:
                AnalyticsController::OnEvent(AnalyticsController::ConfirmAccountScreen::Show, true);
                break;
            case LoginScreen::None: break;
        }
    }
    screen->SetActive(true);
    // Comes last because it may start LoginProcess or call ShowScreen again: without a connection
    // the account screens step back at once. This ends, since the e-mail and platform screens do
    // not redirect from there.
    updateScreenConnectState();
}

engine::GameObject* Login::GetLoginScreen(LoginScreen pScreen) {
    // In the order of the LoginScreen values, which index both this table and loginScreens. A new
    // screen needs its place in both, and the limit of 3 below has to follow.
    static const char* const paths[] = {"GUI/Login/LoginScreen", "GUI/Login/CreateAccountScreen",
                                        "GUI/Login/PlatformLoginScreen", "GUI/Login/ConfirmAccountScreen"};
    if (pScreen == LoginScreen::None) return nullptr;
    const int i = static_cast<int>(pScreen);
    if (i < 0 || i > 3) {
        Log::warning("Login.GetLoginScreen unknown behaviour for pScreen={0}", i);
        return nullptr;
    }
    // A screen is created and bound at its first use and reused afterwards, so what was typed into
    // it survives a change of screens and its handlers are not attached twice.
    if (!loginScreens[i]) {
        loginScreens[i] = Helper::CreateChild(sceneRoot(), paths[i], false);
        if (loginScreens[i]) {
            SceneManager::InitAnchors(loginScreens[i].Get());
            bindScreen(pScreen, loginScreens[i].Get());
        }
    }
    engine::GameObject* screen = loginScreens[i].Get();
    if (screen && pScreen != curScreen) screen->SetActive(false);
    return screen;
}

void Login::updateScreenConnectState() {
    if (curScreen == LoginScreen::None) return;
    engine::GameObject* screen = loginScreens[static_cast<int>(curScreen)].Get();
    if (!screen) return;
    // Lifts the lock set by a version request or SendAuth. Without this a connection lost before
    // the answer would leave the controls locked.
    SceneManager::SetLockControls(false);
    if (!serverConnected)
        for (auto& s : platformsLoginState) s.Reset();
    switch (curScreen) {
        case LoginScreen::EmailLogin: {
            Helper::SetEnableBtn(Helper::FindChild(screen, "LoginBtn"), serverConnected);
            Helper::SetEnableBtn(Helper::FindChild(screen, "CreateAccountBtn"), serverConnected);
            if (engine::GameObject* icon = Helper::FindChild(screen, "ServerStatusIcon"))
                if (auto* sprite = icon->GetComponent<engine::ui::Sprite>())
                    sprite->SetColor(serverConnected ? glm::vec4(0.f, 1.f, 76.f / 255.f, 1.f) : glm::vec4(1.f));
            break;
        }
        case LoginScreen::CreateEmailAcc:
            if (!serverConnected) ShowScreen(LoginScreen::EmailLogin);
            break;
        case LoginScreen::PlatformLogin:
            // Three cases: without a connection the sequence stops; with one but no version yet
            // nothing happens, because OnGameVersion calls this again; with both it starts from
            // the beginning, replacing a running one.
            if (!serverConnected) StopRoutine("LoginProcess");
            else if (serverGameVersion) StartLoginProcess();
            break;
        case LoginScreen::ConfirmAcc:
            StopRoutine(ConfirmLoginWithPlatformName);
            if (!serverConnected) ShowScreen(LoginScreen::PlatformLogin);
            break;
        case LoginScreen::None: break;
    }
}

bool Login::tellWhyNotConnected() {
    // Connected but without the version still counts as not ready. True means that the player has
    // been told and the caller should go no further.
    if (serverConnected && serverGameVersion) return false;
    const bool noServer = ServerIP().empty();
    ConfirmWindow::ShowConfirmWindowKey(ConfirmBtnType::Ok, "Login_LoginResultTitle",
                                        noServer ? "Login_NoServerAsk" : "Login_NotConnected", 0, nullptr,
                                        WindowShowFlags::None, 11);
    return true;
}

void Login::OnAuthorizationViaEmailBtnClick(engine::GameObject* go) {
    if (SceneManager::LockControls()) return;
    // A null go marks a call from code instead of a click, which is not counted as the player's
    // choice.
    if (LastLoginType() == AccountSource::Max && go)
        AnalyticsController::OnEvent(AnalyticsController::PlatformLoginScreen::BackBtn, true);
    if (PlatformLoginState* s = GetPlatformLoginState(currentlyTryLoginType, true)) {
        // A step that was given up goes back to NotProcessed, because platformTries starts an
        // attempt from NotProcessed or Failed. Left InProcess, a later log-in would wait for an
        // answer that may not come.
        if (s->logined == PlatformProcessState::InProcess) s->logined = PlatformProcessState::NotProcessed;
        else if (s->inited == PlatformProcessState::InProcess) s->inited = PlatformProcessState::NotProcessed;
    }
    ShowScreen(LoginScreen::EmailLogin);
}

// ---- the log-in sequence ----

void Login::StartLoginProcess() {
    StopRoutine("LoginProcess");
    StartRoutine("LoginProcess", LoginProcess());
}

void Login::tryGuestInstead() {
    // Called from inside LoginProcess, which it stops and replaces, so the callers return right
    // after it. The guest has no platform step that could fail, so this cannot repeat without end.
    // On a build that does not offer the guest, the new run finds no state and opens the e-mail
    // screen.
    currentlyTryLoginType = AccountSource::Guest;
    if (Login* l = Instance.Get()) l->StartLoginProcess();
}

void Login::showFailureDialog(const PlatformLoginState& state) {
    engine::Ptr<Login> self = this;
    ConfirmWindow::ShowConfirmWindow(
        ConfirmBtnType::Ok, state.errMsgTitle, state.errMsg, 0,
        [self](const WindowInfoRef&) {
            if (Login* l = self.Get()) l->OnAuthorizationViaEmailBtnClick(nullptr);
        },
        WindowShowFlags::None, 11);
}

// An attempt starts when the state is Failed or NotProcessed; the sequence waits a frame at a time
// while it runs, and starts another after a failure until maxTry attempts have failed.
engine::Routine Login::platformTries(PlatformLoginState* state, PlatformProcessState PlatformLoginState::*field,
                                     int maxTry, void (*start)(AccountSource)) {
    // With maxTry 2 and both attempts failing: the first start ends in Failed, failed becomes 1
    // and start runs again; the second failure makes it 2 and the routine returns with the state
    // still Failed for the caller to read. A state already InProcess is waited for without a new
    // start.
    const AccountSource source = state->accSource;
    if (state->*field == PlatformProcessState::Failed || state->*field == PlatformProcessState::NotProcessed)
        start(source);
    int failed = 0;
    for (;;) {
        PlatformProcessState s = state->*field;
        if (s == PlatformProcessState::NotProcessed || s == PlatformProcessState::InProcess) {
            co_await engine::NextFrame{};
            continue;
        }
        if (s == PlatformProcessState::Succeeded) co_return;
        if (++failed >= maxTry) co_return;
        start(source);
    }
}

engine::Routine Login::LoginProcess() {
    auto setText = [this](std::string_view key) {
        if (engine::GameObject* screen = loginScreens[static_cast<int>(LoginScreen::PlatformLogin)].Get())
            SetLabelKey(Helper::FindChild(screen, "PlatformLoginTextLbl"), key);
    };
    setText(showFirstLoginText ? "PlatformLoginScreen_FirstLoginText" : "PlatformLoginScreen_Text");
    // Undecided means a first log-in: the build's own platform if there is one, the guest
    // otherwise.
    if (currentlyTryLoginType == AccountSource::Max)
        currentlyTryLoginType = needLoginPlatform ? needLoginPlatform->accSource : AccountSource::Guest;
    while (!serverGameVersion) co_await engine::NextFrame{};
    if (!checkClientVersion()) co_return;
    if (needLoginPlatform) {
        auto pending = [](PlatformProcessState s) {
            return s == PlatformProcessState::NotProcessed || s == PlatformProcessState::InProcess;
        };
        // The own platform has to settle even when another source is tried, because SendAuth adds
        // its identity to the request. A failure also counts as settled: a failed initialisation
        // ends the wait without looking at logined, which nobody would start then.
        while (pending(needLoginPlatform->inited) ||
               (needLoginPlatform->inited == PlatformProcessState::Succeeded && pending(needLoginPlatform->logined)))
            co_await engine::NextFrame{};
    }
    PlatformLoginState* state = GetPlatformLoginState(currentlyTryLoginType, false);
    if (!state) {
        OnAuthorizationViaEmailBtnClick(nullptr);
        co_return;
    }
    const AccountSource source = state->accSource;
    co_await platformTries(state, &PlatformLoginState::inited, state->initsMaxTry, &Login::StartPlatformInit);
    if (state->inited == PlatformProcessState::Failed) {
        // A first-time player is taken on as a guest instead of seeing an error. A returning one
        // might lose sight of his account that way, so he gets the reason, or the e-mail screen
        // when there is none to show.
        if (LastLoginType() == AccountSource::Max) tryGuestInstead();
        else if (state->errMsg.empty()) OnAuthorizationViaEmailBtnClick(nullptr);
        else showFailureDialog(*state);
        co_return;
    }
    if (showFirstLoginText) {
        co_await engine::WaitSeconds{FirstLoginTextWait};
        setText("PlatformLoginScreen_Text");
    }
    // Gives the player a moment to press the e-mail button before the log-in goes out. With the
    // default of 1 second the emulator waits 2.
    co_await engine::WaitSeconds{ClientManager::IsServerEmulation() ? 2 * BeforeLoginWait : BeforeLoginWait};
    co_await platformTries(state, &PlatformLoginState::logined, state->loginsMaxTry, &Login::StartPlatformLogin);
    if (state->logined == PlatformProcessState::Failed) {
        if (LastLoginType() == AccountSource::Max) tryGuestInstead();
        else showFailureDialog(*state);
        co_return;
    }
    switch (source) {
        case AccountSource::Guest:
            authParams = std::make_shared<AuthParams>(GetLastLoginUID(AccountSource::Guest), "", LoginScreen::PlatformLogin);
            // No stored guest id means no guest account on this device yet, so the confirm screen
            // comes up and nothing is sent. Data carries the source there.
            if (authParams->UserID.empty()) {
                authParams->Data = AccountSource::Guest;
                ShowScreen(LoginScreen::ConfirmAcc);
            } else {
                SendAuth();
            }
            co_return;
        case AccountSource::Email:
            // Filled by Start from the remembered log-in. Without it there is nothing to send, and
            // the player has to type it in.
            if (authParams) SendAuth();
            else ShowScreen(LoginScreen::EmailLogin);
            co_return;
        default: break;
    }
    authParams = std::make_shared<AuthParams>(PlatformUserId(source),
                                              PlatformAccessToken(source),
                                              LoginScreen::PlatformLogin);
    if (!authParams->AccessToken.empty()) {
        SendAuth();
        co_return;
    }
    state->errMsgTitle = Helper::Localize("Login_LoginResultTitle");
    state->errMsg = Log::FormatArgs(Helper::Localize("PlatformLogin_CantLogin"), Helper::AccountSourceName(source),
                                    "AccessToken is empty");
    // Dropped so that a result arriving now is not taken for this attempt, which was not sent.
    authParams.reset();
    if (LastLoginType() == AccountSource::Max) {
        tryGuestInstead();
        co_return;
    }
    Log::error("Login.LoginProcess - AccessToken is null for Platform={0}", AccountSourceMemberName(source));
    showFailureDialog(*state);
}

Login::PlatformIdentity Login::platformIdentity(AccountSource tried) {
    const bool own = needLoginPlatform && needLoginPlatform->inited == PlatformProcessState::Succeeded &&
                     needLoginPlatform->logined == PlatformProcessState::Succeeded;
    // On a Steam build where the player logs in by e-mail, the request carries Steam with its id
    // and token beside the e-mail credentials, provided both Steam steps succeeded. Otherwise the
    // tried source is named with empty id and token.
    if (!own) return {tried, "", ""};
    const AccountSource s = needLoginPlatform->accSource;
    return {s, PlatformUserId(s), PlatformAccessToken(s)};
}

void Login::SendAuth() {
    if (!authParams) {
        Log::warning("Entrance.SendAuth() authParams == null");
        return;
    }
    // Keeps the player from sending a second request or leaving the screen while the answer is
    // awaited.
    SceneManager::SetLockControls(true);
    const AccountSource t = currentlyTryLoginType;
    const PlatformIdentity platform = platformIdentity(t);
    ClientManager::SendAuth(static_cast<int32_t>(t), authParams->UserID, authParams->AccessToken,
                            engine::peer::Value::Null(), IsNoPlatformSource(t) ? std::string() : PlatformUserRealName(t),
                            static_cast<int32_t>(Helper::GetPlatformType()), Helper::GetPlatformInfo(),
                            static_cast<int32_t>(platform.source), platform.userId, platform.token);
}

// ---- results ----

void Login::failedAuth(int32_t code, const std::string& text, bool backToEmail) {
    // Copied now because the dialog's callback runs later, when authParams and the tried source
    // may have changed. The caller has to make sure that authParams is set.
    const LoginScreen s = authParams->CurScreen;
    const AccountSource t = currentlyTryLoginType;
    if (LastLoginType() == AccountSource::Max) {
        AnalyticsParams params{{"LoginType", AccountSourceMemberName(t)}, {"Error", AuthenticationResultName(code)}};
        if (s == LoginScreen::ConfirmAcc)
            AnalyticsController::OnEvent(AnalyticsController::ConfirmAccountScreen::LoginFailed, false, params);
        else
            AnalyticsController::OnEvent(AnalyticsController::PlatformLoginScreen::LoginFailed, false, params);
    }
    // Marks the attempt as answered: a further result for it is ignored at the top of
    // OnAuthResult. Done before the game mode check, so it also holds when no dialog is shown.
    authParams->UserID.clear();
    if (SceneManager::gameMode != GameMode::Login) return;
    ConfirmWindow::ShowConfirmWindow(
        ConfirmBtnType::Ok, Helper::Localize("Login_LoginResultTitle"), text, 0,
        [backToEmail, s, t](const WindowInfoRef&) {
            Login* l = Instance.Get();
            if (!l) return;
            if (backToEmail && l->curScreen != LoginScreen::EmailLogin) l->ShowScreen(LoginScreen::EmailLogin);
            if (t == AccountSource::Email && (s == LoginScreen::ConfirmAcc || s == LoginScreen::EmailLogin)) {
                // The current screen is read at closing time and may be None, which has no slot in
                // loginScreens; hence the range check.
                int cur = static_cast<int>(l->curScreen);
                if (cur >= 0 && cur < 4 && l->loginScreens[cur])
                    Helper::SetEnableBtn(Helper::FindChild(l->loginScreens[cur].Get(), "ForgotPasswordBtn"), true);
            }
        },
        WindowShowFlags::None, 30);
}

void Login::OnAuthResult(int32_t code) {
    if (!authParams || authParams->UserID.empty()) return;
    const LoginScreen s = authParams->CurScreen;
    const AccountSource t = currentlyTryLoginType;
    switch (static_cast<AuthenticationResult>(code)) {
        case AuthenticationResult::Success: {
            // Has to be tested before SetLastLoginType below, after which the player no longer
            // counts as new.
            if (LastLoginType() == AccountSource::Max) {
                AnalyticsParams params{{"LoginType", AccountSourceMemberName(t)}};
                if (s == LoginScreen::ConfirmAcc)
                    AnalyticsController::OnEvent(AnalyticsController::ConfirmAccountScreen::LoginSucceeded, true, params);
                else
                    AnalyticsController::OnEvent(AnalyticsController::PlatformLoginScreen::LoginSucceeded, true, params);
            }
            SetLastLoginType(t);
            SetLastLoginUID(authParams->UserID);
            if (t == AccountSource::Email) {
                if (RememberLogin()) SetEmailLoginPassword(authParams->AccessToken);
            } else if (t != AccountSource::Guest) {
                SetLastLoginUserRealName(PlatformUserRealName(t));
            }
            authParams.reset();
            return;
        }
        case AuthenticationResult::InvalidData: {
            // Invalid data outside the automatic platform log-in. On the confirm screen the player
            // stays there to correct it; with typed e-mail data he is offered the e-mail screen to
            // create an account; a guest id the server does not accept leads to the confirm
            // screen.
            if (s != LoginScreen::PlatformLogin || t == AccountSource::Guest) {
                if (s == LoginScreen::ConfirmAcc) {
                    std::string text = t == AccountSource::Email
                                           ? Helper::Localize("AuthResult_Err_3")
                                           : Log::FormatArgs(Helper::Localize("AuthResult_PlatformInvalidData_NotExist"),
                                                             Helper::AccountSourceName(t),
                                                             PlatformUserRealName(t));
                    failedAuth(code, text, false);
                } else if (t != AccountSource::Guest) {
                    failedAuth(code,
                               Helper::Localize("AuthResult_Err_3") + "\n\n" + Helper::Localize("AuthResult_CreateAccAsk"),
                               true);
                } else if (Login* l = Instance.Get()) {
                    authParams->Data = AccountSource::Guest;
                    l->ShowScreen(LoginScreen::ConfirmAcc);
                }
                return;
            }
            SceneManager::SetLockControls(false);
            Login* l = Instance.Get();
            // The identity is not the one last used on this device, so it most likely has no
            // account yet: the confirm screen comes up without an error message.
            if (LastLoginType() == AccountSource::Max || LastLoginUID() != authParams->UserID) {
                authParams->Data = t;
                if (l) l->ShowScreen(LoginScreen::ConfirmAcc);
                return;
            }
            // The id is the last used one. If this source has succeeded before, the account
            // existed, so the refusal is shown as an error; otherwise the player is asked whether
            // to create an account beside the one he has. Yes leads to the confirm screen, No to
            // the e-mail screen.
            if (WasSuccessfullyAuthorizedWith(t)) {
                failedAuth(code, Log::FormatArgs(Helper::Localize("AuthResult_PlatformInvalidData"), Helper::AccountSourceName(t)),
                           true);
                return;
            }
            authParams->Data = t;
            ConfirmWindow::ShowConfirmWindow(
                ConfirmBtnType::YesNo, Helper::Localize("CreateAccount_CreateAccount"),
                Log::FormatArgs(Helper::Localize("CreateAccount_OtherAccountExist"),
                                Helper::AccountSourceName(LastLoginType()), getLoginUserRealName(LastLoginType())),
                0,
                [](const WindowInfoRef& info) {
                    Login* li = Instance.Get();
                    if (!li) return;
                    auto* ci = dynamic_cast<ConfirmWindowInfo*>(info.get());
                    li->ShowScreen(ci && ci->resultCode == ConfirmWindowControl::OkBtn ? LoginScreen::ConfirmAcc
                                                                                      : LoginScreen::EmailLogin);
                },
                WindowShowFlags::None, 11);
            return;
        }
        case AuthenticationResult::Banned: failedAuth(code, Helper::Localize("AuthResult_Err_4"), true); return;
        case AuthenticationResult::EmailEmpty:
        case AuthenticationResult::EmailLong:
        case AuthenticationResult::EmailErr:
            // From the confirm screen the player stays where he can correct the address; from
            // elsewhere the text adds the question about a new account and closing it opens the
            // e-mail screen.
            if (s == LoginScreen::ConfirmAcc) failedAuth(code, Helper::Localize("AuthResult_Err_21"), false);
            else
                failedAuth(code, Helper::Localize("AuthResult_Err_21") + "\n\n" + Helper::Localize("AuthResult_CreateAccAsk"),
                           true);
            return;
        default:
            Log::warning("Entrance.OnLoginResult code={0} - unknown error code", code);
            failedAuth(code, Helper::Localize("AuthResult_Err"), false);
            return;
    }
}

void Login::OnCreateAccountResult(int32_t code) {
    if (!authParams || authParams->UserID.empty()) return;
    const AccountSource t = currentlyTryLoginType;
    // Read before SetLastLoginType stores the new source, since the events at the end of the
    // success branch still need to know that this was the first log-in.
    const bool firstLogin = LastLoginType() == AccountSource::Max;
    const bool fromCreateScreen = authParams->CurScreen == LoginScreen::CreateEmailAcc;
    if (code == 0) {
        SetLastLoginType(t);
        // The id is filed under the type stored on the line above, so the two must stay in this
        // order.
        SetLastLoginUID(authParams->UserID);
        if (t == AccountSource::Email) {
            if (RememberLogin()) SetEmailLoginPassword(authParams->AccessToken);
        } else if (t != AccountSource::Guest) {
            SetLastLoginUserRealName(PlatformUserRealName(t));
        }
        if (firstLogin) {
            if (fromCreateScreen)
                AnalyticsController::OnEvent(AnalyticsController::CreateEmailAccountScreen::CreateSucceeded, true);
            else
                AnalyticsController::OnEvent(AnalyticsController::ConfirmAccountScreen::CreateSucceeded, true,
                                             AnalyticsParams{{"LoginType", AccountSourceMemberName(t)}});
        }
        authParams.reset();
        return;
    }
    std::string text;
    bool back = false;
    switch (code) {
        case 1: text = Helper::Localize("AuthResult_Err_1"); break;
        case 2: text = Helper::Localize("AuthResult_Err_2"); break;
        // On the confirm screen the refused data came from the platform and the player cannot
        // correct it there, so the text names the platform. In both cases closing the dialog leads
        // to the e-mail screen, unlike the input errors below, which leave him on the form.
        case 3:
            text = authParams->CurScreen == LoginScreen::ConfirmAcc
                       ? Log::FormatArgs(Helper::Localize("AuthResult_PlatformInvalidData"), Helper::AccountSourceName(t))
                       : Helper::Localize("AuthResult_Err_5");
            back = true;
            break;
        case 5: text = Helper::Localize("AuthResult_Err_5"); break;
        // Related codes share the text of the first in their group: 12 and 13 show the text of 11,
        // 22 and 23 that of 21, and 32 that of 31.
        case 11: case 12: case 13: text = Helper::Localize("AuthResult_Err_11"); break;
        case 21: case 22: case 23: text = Helper::Localize("AuthResult_Err_21"); break;
        case 31: case 32: text = Helper::Localize("AuthResult_Err_31"); break;
        default:
            Log::warning("Login.OnCreateAccountResult code={0} - unknown error code", code);
            text = Helper::Localize("AuthResult_Err_5");
            back = true;
            break;
    }
    // Ends the attempt before the game mode check, so a repeated result is ignored even if the
    // scene has changed. The new attempt has to set UserID again.
    authParams->UserID.clear();
    if (SceneManager::gameMode != GameMode::Login) return;
    if (firstLogin) {
        AnalyticsParams params{{"ErrorMsg", text}, {"ErrorCode", int64_t{code}}};
        if (fromCreateScreen) {
            AnalyticsController::OnEvent(AnalyticsController::CreateEmailAccountScreen::CreateFailed, false, params);
        } else {
            params["TryLoginType"] = AccountSourceMemberName(t);
            AnalyticsController::OnEvent(AnalyticsController::ConfirmAccountScreen::CreateFailed, false, params);
        }
    }
    SceneManager::SetLockControls(false);
    ConfirmWindow::ShowConfirmWindow(
        ConfirmBtnType::Ok, Helper::Localize("CreateAccount_CreateAccount"), text, 0,
        [back](const WindowInfoRef&) {
            if (Login* l = Instance.Get(); l && back) l->ShowScreen(LoginScreen::EmailLogin);
        },
        WindowShowFlags::None, 11);
}
