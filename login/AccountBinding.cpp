/*
 * Keeps the list of accounts bound to the player and runs the window that binds more. The list is
 * static: a received one replaces it and a successful bind extends it, and both ways lead through
 * OnBindedAccounts, which also updates the friends' records and may itself bind the platform of
 * the current log-in. In the window the player picks a line; OK sends the e-mail data directly or
 * starts the log-in's confirmation routine for a platform, and OnBindAccountResult takes the
 * answer and refills the window. Two start-up hooks let the settings window open this one and make
 * the lobby ask guests to bind.
 */
#include "login/AccountBinding.h"

#include <algorithm>

#include "core/ClientEvents.h"
#include "core/ConfirmWindow.h"
#include "core/GlobalSettings.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/SettingsWindow.h"
#include "core/WindowsQueue.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/Widget.h"
#include "friends/FriendsPartyPanel.h"
#include "lobby/Lobby.h"
#include "login/Login.h"
#include "net/ClientManager.h"
#include "net/MainPlayer.h"
#include "platform/SocialController.h"

ENGINE_COMPONENT(BindAccountWindow)

using engine::GameObject;

engine::Ptr<BindAccountWindow> BindAccountWindow::Instance;
// No value means that no list has come yet, while an empty list means that one came without
// accounts.
std::optional<std::vector<BindAccountWindow::BoundAccount>> BindAccountWindow::bindedAccsInfo;
bool BindAccountWindow::isBindSended = false;
float BindAccountWindow::answerWait = AnswerDeadline::DefaultSeconds;

namespace {

WINDOW_SINGLETON(BindAccount, BindAccountWindow, "GUI/BindAccountWindow");

// The constant's value is not used; its initializer runs at start-up to hand SettingsWindow a
// function that opens this window.
[[maybe_unused]] const bool gRegistered = [] {
    SettingsWindow::showAccountBinding = [] { BindAccountWindow::Show(); };
    return true;
}();

// For error messages that appear above this window while it stays open.
constexpr WindowShowFlags kOverWindow = WindowShowFlags::DontCloseOther | WindowShowFlags::DontUseQueue;
// The order is the layout from top to bottom, which expand relies on; OnOkClick tells the lines
// apart by these same object names.
constexpr const char* kLines[] = {"EmailLoginLine", "FacebookLoginLine", "VKontakteLoginLine"};
// The order in which Tab moves through the fields.
constexpr const char* kEmailInputs[] = {"EmailInput", "PasswordInput", "Password2Input"};
// The height of a collapsed line and of one input row of an expanded line.
constexpr float kLineStep = 90.f, kInputStep = 70.f;

// The source's number is the bit's position, so number 3 gives 8; bindedPlatforms is a mask of
// these bits.
int32_t Bit(AccountSource source) { return 1 << static_cast<int32_t>(source); }

engine::ui::TextInput* InputOf(GameObject* root, std::string_view name) {
    GameObject* go = Helper::FindChild(root, name);
    return go ? go->GetComponent<engine::ui::TextInput>() : nullptr;
}
engine::ui::Label* LabelOf(GameObject* root, std::string_view name) {
    GameObject* go = Helper::FindChild(root, name);
    return go ? go->GetComponent<engine::ui::Label>() : nullptr;
}
void SetText(GameObject* root, std::string_view name, const std::string& text) {
    if (engine::ui::Label* label = LabelOf(root, name)) label->SetText(text);
}

// Once the lobby has loaded and is free, a guest whose account is bound nowhere is asked to bind
// it, again each time his best hangar tank has passed the level he was last asked at.
void AskGuestToBind() {
    if (Login::LastLoginType() != AccountSource::Guest || BindAccountWindow::IsBound()) return;
    const int32_t level = Lobby::HangarTanksMaxLevel();
    // With nothing stored the default of 2 puts the first question at level 3. After an answer
    // given at level 5 the next one comes at level 6 or higher.
    if (GlobalSettings::GetInt("GuestAccBindAsk", 2) >= level) return;
    ConfirmWindow::ShowConfirmWindowKey(
        ConfirmBtnType::YesNo, "SettingsWindow_Acc_AccBindLbl", "GuestAccBindAsk", 0,
        [level](const WindowInfoRef& info) {
            // Stored whichever button was pressed, so a refusal also holds the question back until
            // the level rises.
            GlobalSettings::SetInt("GuestAccBindAsk", level);
            auto* ci = dynamic_cast<ConfirmWindowInfo*>(info.get());
            if (ci && ci->resultCode == ConfirmWindowControl::OkBtn) BindAccountWindow::Show();
        },
        WindowShowFlags::ShowAloneOnly, 11);
}
[[maybe_unused]] const engine::Connection gAsksGuest = ClientEvents::lobbyReady.Connect(&AskGuestToBind);

}  // namespace

// Makes the list unknown again and allows one more automatic bind. The mask has to be cleared here
// because OnBindedAccounts adds bits to it and takes none away.
void BindAccountWindow::ResetProcessState() {
    bindedAccsInfo.reset();
    isBindSended = false;
    FriendsStorage::bindedPlatforms = 0;
}

bool BindAccountWindow::IsBound() {
    // A list that has not come yet counts as not bound, and so does one that holds nothing but a
    // guest entry.
    if (!bindedAccsInfo) return false;
    return std::any_of(bindedAccsInfo->begin(), bindedAccsInfo->end(),
                       [](const BoundAccount& a) { return a.source != AccountSource::Guest; });
}

// ---- the bound-accounts list ----

void BindAccountWindow::OnBindedAccounts(const Rows* info) {
    // A null info still passes an empty list on, so the accounts then count as known and none.
    std::vector<BoundAccount> list;
    if (info) {
        for (const Row& row : *info) {
            // The size is tested before a cell is read; a short row leaves both pointers null, and
            // the single check below then covers it together with cells of the wrong type.
            const int32_t* source = row.size() >= 2 ? row[0].AsInt32() : nullptr;
            const std::string* uid = row.size() >= 2 ? row[1].AsString() : nullptr;
            // The range check comes before the cast, so a number outside the enumeration, Max
            // included, does not enter the list. One bad row does not spoil the others.
            if (!source || !uid || *source < 0 || *source >= static_cast<int32_t>(AccountSource::Max)) {
                Log::warning("BindAccountWindow.OnBindedAccounts - a row that is not [source, uid] is skipped");
                continue;
            }
            list.push_back({static_cast<AccountSource>(*source), *uid});
        }
    }
    OnBindedAccounts(std::move(list));
}

void BindAccountWindow::OnBindedAccounts(std::vector<BoundAccount> info) {
    bindedAccsInfo = std::move(info);
    // The friends' records keep the bound platforms (whose pictures are shown) and the rows.
    int32_t& bindedPlatforms = FriendsStorage::bindedPlatforms;
    // Starts a new list even when one exists, so the entries of an earlier call do not stay beside
    // the new ones.
    FriendsStorage::bindedAccounts.emplace();
    for (const BoundAccount& a : *bindedAccsInfo) FriendsStorage::bindedAccounts->push_back({a.source, a.uid});
    const AccountSource current = Login::currentlyTryLoginType;
    if (bindedAccsInfo->size() > 1)
        Orvan::PlatformServices::SocialController::SendAchievementData(Orvan::PlatformServices::Achievements::EmailBound);
    bool currentBound = false;
    for (const BoundAccount& a : *bindedAccsInfo) {
        // E-mail and guest entries are not platforms and set no bit.
        if (a.source != AccountSource::Email && a.source != AccountSource::Guest) bindedPlatforms |= Bit(a.source);
        // The guest id is taken from the list just when none is stored, so a stored one is not
        // overwritten.
        if (a.source == AccountSource::Guest && Login::GetLastLoginUID(AccountSource::Guest).empty())
            Login::SetLastLoginUID(AccountSource::Guest, a.uid);
        if (a.source == current) currentBound = true;
    }
    // Done after the loop, so the panel is told of the player again when the rows and the mask
    // already reflect this list.
    if (MainPlayer::Instance && MainPlayer::Instance->Info() && FriendsPartyPanel::Instance)
        FriendsPartyPanel::OnSetMainPlayer(*MainPlayer::Instance->Info());
    // The platform used for this log-in is bound once per run when the account lacks it.
    if (currentBound || isBindSended || current == AccountSource::Email || current == AccountSource::Guest ||
        current == AccountSource::Max)
        return;
    const std::string uid = Login::PlatformUserId(current), token = Login::PlatformAccessToken(current);
    // Returning here leaves isBindSended false, so a later list can try again once both the id and
    // the token are there.
    if (uid.empty() || token.empty()) return;
    bindedPlatforms |= Bit(current);
    ClientManager::SendBindAccount(static_cast<int32_t>(current), uid, token, engine::peer::Value::Null());
    // A successful answer adds the platform and calls this method again; the flag makes sure that
    // neither that call nor a later list sends a second request.
    isBindSended = true;
}

// ---- the window ----

void BindAccountWindow::Show() {
    // The queue entry names just the window's type, so the object is made before the entry is
    // added.
    if (!Instance) Helper::CreateChild(SceneManager::sceneSpecificRoot.Get(), TemplatePath, true, "");
    WindowsQueue::AddWindow(std::make_shared<WindowInfoParams>(WindowType::BindAccount, SceneTypeFlags::GameScene,
                                                               WindowInfoFlags::RemoveAfterChangeScene, 0));
}

GameObject* BindAccountWindow::child(std::string_view name) const { return Helper::FindChild(GetGameObject(), name); }

void BindAccountWindow::Awake() {
    Instance = this;
    WindowBase::Awake();
    engine::Ptr<BindAccountWindow> self = this;
    const std::string bindTo = Helper::Localize("BindAccWindow_BindTo");
    // These are the texts of lines not yet bound; fill replaces them for the accounts in the list.
    SetText(GetGameObject(), "EmailLoginLabel", engine::ui::Localization::FormatArgs("{0} E-mail", bindTo));
    SetText(GetGameObject(), "FBLoginLabel", bindTo);
    SetText(GetGameObject(), "VKLoginLabel", bindTo);
    // Unusable platforms are hidden before the loop below, because expand skips inactive lines and
    // closes the gap they leave.
    if (GameObject* fb = child("FacebookLoginLine")) fb->SetActive(Login::CanLoginWith(AccountSource::Facebook));
    if (GameObject* vk = child("VKontakteLoginLine")) vk->SetActive(Login::CanLoginWith(AccountSource::VKontakte));
    for (const char* name : kLines) {
        GameObject* line = child(name);
        auto* t = line ? line->GetComponent<engine::ui::Toggle>() : nullptr;
        if (!t) continue;
        // The handler looks up both the window and the toggle when the change comes;
        // OnBindTypeChoose accepts a null toggle.
        engine::Ptr<engine::ui::Toggle> ref = t;
        t->Changed.Connect([self, ref](bool) {
            if (BindAccountWindow* w = self.Get()) w->OnBindTypeChoose(ref.Get());
        });
        expand(t, false);
    }
    if (GameObject* ok = child("OkBtn"))
        if (auto* button = ok->GetComponent<engine::ui::Button>())
            button->Clicked.Connect([self] {
                if (BindAccountWindow* w = self.Get()) w->OnOkClick();
            });
}

// Nothing in the request is used: the state is read from the static list at each call.
void BindAccountWindow::initData(const WindowInfoRef&) { fill(); }

void BindAccountWindow::fill() {
    // Without a list the lines stay as they are, and just the button and the choice are reset
    // below.
    if (bindedAccsInfo) {
        for (const BoundAccount& a : *bindedAccsInfo) {
            // Stays null for a source that has no line, such as Guest, and the entry is then
            // passed over.
            const char* line = nullptr;
            std::string labelName, text;
            switch (a.source) {
                case AccountSource::Facebook:
                    line = "FacebookLoginLine", labelName = "FBLoginLabel", text = Helper::Localize("BindAccWindow_BoundTo");
                    break;
                case AccountSource::VKontakte:
                    line = "VKontakteLoginLine", labelName = "VKLoginLabel", text = Helper::Localize("BindAccWindow_BoundTo");
                    break;
                case AccountSource::Email:
                    line = "EmailLoginLine", labelName = "EmailLoginLabel";
                    text = engine::ui::Localization::FormatArgs("{0} '{1}'", Helper::Localize("BindAccWindow_BoundTo"), a.uid);
                    break;
                default: break;
            }
            GameObject* go = line ? child(line) : nullptr;
            if (!go) continue;
            SetText(go, labelName, text);
            // A bound line no longer reacts.
            if (auto* collider = go->GetComponent<engine::ui::Collider>()) collider->SetEnabled(false);
            if (auto* t = go->GetComponent<engine::ui::Toggle>()) {
                // After a successful bind the chosen line may be the one just bound. Forgetting it
                // here keeps the reset after the loop from touching a toggle that is already
                // disabled.
                if (t == bindTypeChoose.Get()) bindTypeChoose.Reset();
                expand(t, false);
                t->SetEnabled(false);
            }
            if (GameObject* mark = Helper::FindChild(go, "Checkmark")) mark->SetActive(false);
            if (GameObject* lamp = Helper::FindChild(go, "chkLamp"))
                if (auto* sprite = lamp->GetComponent<engine::ui::Sprite>()) sprite->SetSpriteName("button_ok_hover");
        }
    }
    // No line is chosen after a fill, so OK stays off until OnBindTypeChoose accepts one.
    Helper::SetEnableBtn(child("OkBtn"), false);
    if (engine::ui::Toggle* chosen = bindTypeChoose.Get()) {
        // Comes before Set(false), so that the line can be unchecked without another taking its
        // place. A change event raised by Set ends at once in OnBindTypeChoose, which ignores
        // unchecked lines.
        chosen->SetOptionCanBeNone(true);
        chosen->Set(false);
        expand(chosen, false);
    }
    bindTypeChoose.Reset();
}

// Shows or hides the body of one line, then places all active lines anew from the top, since the
// height of one line moves those below it.
void BindAccountWindow::expand(engine::ui::Toggle* line, bool on) {
    if (!line) return;
    if (GameObject* body = Helper::FindChild(line->GetGameObject(), "Body")) body->SetActive(on);
    // The lines below an expanded one move down by its inputs.
    float y = 0.f;
    bool first = true;
    for (const char* name : kLines) {
        GameObject* go = child(name);
        if (!go || !go->ActiveSelf()) continue;
        glm::vec3 pos = go->GetTransform().LocalPosition();
        // The first active line keeps its height and anchors the rest; each later line gets its y
        // from the lines above, and x and z are kept.
        if (first) y = pos.y;
        first = false;
        go->GetTransform().SetLocalPosition({pos.x, y, pos.z});
        GameObject* body = Helper::FindChild(go, "Body");
        const size_t inputs = body && body->ActiveSelf() ? body->GetComponentsInChildren<engine::ui::TextInput>(true).size() : 0;
        // With its three inputs open the e-mail line takes 90 + 70 * 3 = 300: if it stands at y
        // 200, the next line goes to -100. Collapsed it takes 90, and the next line goes to 110.
        y -= kLineStep + kInputStep * static_cast<float>(inputs);
    }
}

void BindAccountWindow::OnBindTypeChoose(engine::ui::Toggle* t) {
    if (!t) return;
    // A choice made while the window is not fully shown is undone. The test of Value ends the
    // recursion, since the change raised by Set(false) finds the toggle already off.
    if (processState != WindowProcessState::Shown) {
        if (t->Value()) t->Set(false);
        return;
    }
    // The line being left needs no work here: its body is collapsed when the change of the newly
    // checked line arrives.
    if (!t->Value()) return;
    if (engine::ui::Toggle* previous = bindTypeChoose.Get(); previous && previous != t) expand(previous, false);
    bindTypeChoose = t;
    Helper::SetEnableBtn(child("OkBtn"), true);
    expand(t, true);
}

void BindAccountWindow::OnOkClick() {
    engine::ui::Toggle* chosen = bindTypeChoose.Get();
    // A second click while an answer is awaited sends nothing.
    if (Lock() || !chosen || IsWaiting()) return;
    const std::string& line = chosen->GetGameObject()->Name();
    if (line == "EmailLoginLine") {
        engine::ui::TextInput* email = InputOf(GetGameObject(), "EmailInput");
        engine::ui::TextInput* password = InputOf(GetGameObject(), "PasswordInput");
        engine::ui::TextInput* repeat = InputOf(GetGameObject(), "Password2Input");
        if (!email || !password || !repeat) return;
        // Compared before the validation, so a mismatch is the first error the player is told of.
        if (password->Value() != repeat->Value()) {
            ConfirmWindow::ShowConfirmWindowKey(ConfirmBtnType::Ok, TitleKey, "CreateAccount_Password2Err", 1000, nullptr,
                                                kOverWindow, 21);
            return;
        }
        if (!Login::validateEmailLoginInfo(email->Value(), password->Value(), TitleKey)) return;
        // The address is sent as it was checked.
        waiting = AnswerDeadline::Begin("the account binding", {}, answerWait);
        // The wait has begun before the request leaves, so waiting is already nonzero when the
        // answer comes, which is how OnBindAccountResult knows an e-mail bind. The password goes
        // as typed.
        ClientManager::SendBindAccount(static_cast<int32_t>(AccountSource::Email), Login::LowerTrimmed(email->Value()),
                                       password->Value(), engine::peer::Value::Null());
    } else if (line == "FacebookLoginLine" || line == "VKontakteLoginLine") {
        const AccountSource source = line == "FacebookLoginLine" ? AccountSource::Facebook : AccountSource::VKontakte;
        // No wait is begun on this path, so waiting stays 0 and the result releases the controls'
        // lock instead.
        StartRoutine(Login::ConfirmLoginWithPlatformName, Login::ConfirmLoginWithPlatform({source, 2}));
    }
}

void BindAccountWindow::OnBindAccountResult(int32_t pCode, AccountSource type, const std::string& uid) {
    // A bind of the window's e-mail line ends its wait; a platform bind's lock is the log-in's.
    if (waiting != 0) AnswerDeadline::End(waiting);
    else SceneManager::SetLockControls(false);
    waiting = 0;
    // Done for failures too, so both passwords have to be typed again before another try.
    clearPasswords();
    if (pCode == 0) {
        // Works on a copy extended by the new account, with a missing list counted as empty; no
        // fresh list is requested here.
        std::vector<BoundAccount> list = bindedAccsInfo.value_or(std::vector<BoundAccount>{});
        list.push_back({type, uid});
        OnBindedAccounts(std::move(list));
        // Has to follow OnBindedAccounts, because it reads the updated list to mark the new line
        // as bound.
        fill();
        return;
    }
    // Codes 52 and 53 have texts of their own and the other failures share one; the number is
    // printed in each case, so they can still be told apart.
    const char* key = pCode == 52 ? "BindAccWindow_BindErr_3" : pCode == 53 ? "BindAccWindow_BindErr_4" : "BindAccWindow_BindErr";
    const std::string text = engine::ui::Localization::FormatArgs("{0}\n\n{1}: {2}", Helper::Localize(key),
                                                                 Helper::Localize("BindAccWindow_BindErrCode"), pCode);
    ConfirmWindow::ShowConfirmWindow(ConfirmBtnType::Ok, Helper::Localize(TitleKey), text, 1000, nullptr, kOverWindow, 21);
}

void BindAccountWindow::clearPasswords() {
    for (const char* name : {"PasswordInput", "Password2Input"})
        if (engine::ui::TextInput* input = InputOf(GetGameObject(), name)) input->SetValue("");
}

void BindAccountWindow::OnClose(GameObject*) {
    // The window stays open while an answer is awaited, so the result finds it in place.
    if (Lock() || IsWaiting()) return;
    Close(false);
}

// Show reuses an existing window object, so passwords left in the fields would still be there at
// the next opening.
void BindAccountWindow::closeFinish() { clearPasswords(); }

void BindAccountWindow::Update() {
    WindowBase::Update();
    if (!GetGameObject()->ActiveInHierarchy() || !CanProcessKeyClick()) return;
    if (!engine::Input::GetKeyDown(engine::KeyCode::Tab)) return;
    engine::ui::Toggle* chosen = bindTypeChoose.Get();
    if (!chosen || chosen->GetGameObject()->Name() != "EmailLoginLine") return;
    engine::ui::TextInput* inputs[3];
    for (size_t i = 0; i < 3; ++i) inputs[i] = InputOf(GetGameObject(), kEmailInputs[i]);
    // Stays 0 when no field has the focus or the last one has it, so Tab starts at the address and
    // wraps back to it. With the focus on field 0 it becomes 1, and on field 1 it becomes 2.
    size_t next = 0;
    for (size_t i = 0; i < 2; ++i)
        if (inputs[i] && inputs[i]->IsFocused()) next = i + 1;
    Helper::focusInput(inputs[next]);
}
