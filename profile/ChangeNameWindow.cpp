/*
 * Takes the player through a change of name and avatar. Show queues the window, initData writes
 * the price and applyData fills in the present name and avatar. OnOkClick looks for an actual
 * change, enough gold and an acceptable name, in that order, then asks for confirmation and hands
 * over to send. While the wait opened by send lasts, OK and closing do nothing.
 * OnProfileOperationResult ends it and either returns to the settings or leaves the window open
 * for another try.
 */
#include "profile/ChangeNameWindow.h"

#include <regex>

#include "chat/ChatWindow.h"
#include "core/ConfirmWindow.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/PlayerName.h"
#include "core/SceneManager.h"
#include "core/SettingsWindow.h"
#include "core/WindowsQueue.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/TextInput.h"
#include "lobby/PlayerInfoPanel.h"
#include "lobby/ShopWindow.h"
#include "net/ClientManager.h"
#include "net/MainPlayer.h"
#include "profile/ProfileWindow.h"

ENGINE_COMPONENT(ChangeNameWindow)

using engine::GameObject;

engine::Ptr<ChangeNameWindow> ChangeNameWindow::Instance;
int32_t ChangeNameWindow::changeNamePrice = -1;
float ChangeNameWindow::answerWait = AnswerDeadline::DefaultSeconds;

namespace {

WINDOW_SINGLETON(ChangeName, ChangeNameWindow, "GUI/ChangeNameWindow");

// Runs during static initialisation and gives the settings window its way to open this one; the
// bool exists just to have an initialiser to run.
[[maybe_unused]] const bool gRegistered = [] {
    SettingsWindow::showChangeName = [] { ChangeNameWindow::Show(); };
    return true;
}();

constexpr WindowShowFlags kOverWindow = WindowShowFlags::DontCloseOther | WindowShowFlags::DontUseQueue;

void OkDialog(const std::string& title, const std::string& text) {
    ConfirmWindow::ShowConfirmWindow(ConfirmBtnType::Ok, title, text, 1000, nullptr, kOverWindow, 21);
}
void OkDialogKey(const char* titleKey, const char* textKey) { OkDialog(Helper::Localize(titleKey), Helper::Localize(textKey)); }


// Without player info the value is 0, so a price above 0 counts as unaffordable and a price of 0
// still passes.
int32_t PlayerInt(ObjectProperty prop) {
    ObjectInfoRef info = MainPlayer::MainPlayerInfo();
    return info ? info->GetIntProperty(prop) : 0;
}
std::string PlayerName() {
    ObjectInfoRef info = MainPlayer::MainPlayerInfo();
    return info ? info->GetStringProperty(ObjectProperty::Name) : std::string();
}

engine::ui::Toggle* ToggleOf(GameObject* root, std::string_view name) {
    GameObject* go = Helper::FindChild(root, name);
    return go ? go->GetComponent<engine::ui::Toggle>() : nullptr;
}
engine::ui::TextInput* NameInput(GameObject* root) {
    GameObject* go = Helper::FindChild(root, "PlayerNameInput");
    return go ? go->GetComponent<engine::ui::TextInput>() : nullptr;
}

}  // namespace

// The whole name must match: "Player_1234567" does, while "Player_123456" and "player_1234567" do
// not. The regex is built once, on the first call.
bool ChangeNameWindow::IsGeneratedName(std::string_view name) {
    static const std::regex generated("^Player_\\d{7}$");
    return std::regex_match(name.begin(), name.end(), generated);
}

// Can return the unset price of -1 for a chosen name; Show refuses to open the window in that
// state.
int32_t ChangeNameWindow::EffectivePrice(std::string_view currentName) {
    return IsGeneratedName(currentName) ? 0 : changeNamePrice;
}

const char* ChangeNameWindow::NameRefusal(std::string_view name) {
    // Lengths count characters; the Cyrillic letters of the name rule are single characters.
    if (!IsValidPlayerName(name)) return "CreateAccount_WrongName";
    // A name of this form would make the following change free through EffectivePrice.
    if (IsGeneratedName(name)) return "ChangeNameWindow_Err_1";
    return nullptr;
}

void ChangeNameWindow::Show() {
    if (changeNamePrice == -1) {
        Log::warning("ChangeNameWindow.Show changeNamePrice == -1");
        return;
    }
    // The template is created just once while Instance is alive; later calls queue the existing
    // window again.
    if (!Instance) Helper::CreateChild(SceneManager::sceneSpecificRoot.Get(), TemplatePath, true, "");
    WindowsQueue::AddWindow(std::make_shared<WindowInfoParams>(WindowType::ChangeName, SceneTypeFlags::GameScene,
                                                               WindowInfoFlags::RemoveAfterChangeScene, 0));
}

void ChangeNameWindow::Awake() {
    Instance = this;
    WindowBase::Awake();
    engine::Ptr<ChangeNameWindow> self = this;
    if (GameObject* ok = Helper::FindChild(GetGameObject(), "OkBtn"))
        if (auto* button = ok->GetComponent<engine::ui::Button>())
            button->Clicked.Connect([self] {
                if (ChangeNameWindow* w = self.Get()) w->OnOkClick();
            });
}

void ChangeNameWindow::initData(const WindowInfoRef&) {
    const int32_t price = EffectivePrice(PlayerName());
    // The comparison is strict, so gold equal to the price, or no gold at a price of 0, keeps the
    // normal colour. The price's colour tags nest inside those of the whole text.
    const char* colour = PlayerInt(ObjectProperty::Gold) < price ? "[FF0000]" : "[FFC800]";
    const std::string text = "[D3832C]" +
                             engine::ui::Localization::FormatArgs(Helper::Localize("ChangeNameWindow_Text"),
                                                                  std::string(colour) + std::to_string(price) + "[-]") +
                             "[-]";
    if (GameObject* lbl = Helper::FindChild(GetGameObject(), "TextLbl"))
        if (auto* label = lbl->GetComponent<engine::ui::Label>()) label->SetText(text);
}

void ChangeNameWindow::applyData(const WindowInfoRef&) {
    if (engine::ui::TextInput* input = NameInput(GetGameObject())) input->SetValue(PlayerName());
    // Ids from 1000 up select the second choice: 1001 gives avaIcon_2 and 1 gives avaIcon_1.
    const bool second = PlayerInt(ObjectProperty::AvatarId) > 999;
    if (engine::ui::Toggle* t = ToggleOf(GetGameObject(), second ? "avaIcon_2" : "avaIcon_1")) t->Set(true);
}

void ChangeNameWindow::OnOkClick() {
    if (Lock() || IsWaiting()) return;
    engine::ui::TextInput* input = NameInput(GetGameObject());
    const std::string name = input ? input->Value() : std::string();
    engine::ui::Toggle* second = ToggleOf(GetGameObject(), "avaIcon_2");
    // A missing toggle counts as the first avatar.
    const int32_t avatar = second && second->Value() ? SecondAvatar : FirstAvatar;
    const std::string current = PlayerName();
    // Comes before the gold check, so a player who changed nothing goes back to the settings and
    // not to the shop, whatever the gold.
    if (name == current && avatar == PlayerInt(ObjectProperty::AvatarId)) {
        Close(false);
        SettingsWindow::Show();
        return;
    }
    const int32_t price = EffectivePrice(current);
    if (PlayerInt(ObjectProperty::Gold) < price) {
        Close(false);
        ShopWindow::Show("MoneyTabChk");
        return;
    }
    if (const char* refusal = NameRefusal(name)) {
        OkDialogKey("ChangeNameWindow_Title", refusal);
        return;
    }
    // The dialog is answered later, so the handler takes copies of the name and avatar as they
    // were at the click and looks the window up again through the Ptr. Anything but OK sends
    // nothing.
    engine::Ptr<ChangeNameWindow> self = this;
    ConfirmWindow::ShowConfirmWindow(
        ConfirmBtnType::YesNo, Helper::Localize("ChangeNameWindow_Title"),
        engine::ui::Localization::FormatArgs(Helper::Localize("ChangeNameWindow_ConfirmAsk"), price), 1000,
        [self, avatar, name](const WindowInfoRef& info) {
            auto* ci = dynamic_cast<ConfirmWindowInfo*>(info.get());
            ChangeNameWindow* w = self.Get();
            if (w && ci && ci->resultCode == ConfirmWindowControl::OkBtn) w->send(avatar, name);
        },
        kOverWindow, 21);
}

void ChangeNameWindow::send(int32_t avatar, const std::string& name) {
    // Tested again because OnOkClick's own check was made before the dialog was answered; a second
    // request would overwrite the ticket of the first.
    if (IsWaiting()) return;
    waiting = AnswerDeadline::Begin("the name change", {}, answerWait);
    ClientManager::SendProfileOperation(ChangeNameAndAvatar, avatar, name);
}

void ChangeNameWindow::OnProfileOperationResult(int32_t pCode, int32_t pOpCode, int32_t pIntParam,
                                                const std::string& pStrParam) {
    // An answer after the deadline finds the lock already released; it is applied all the same.
    AnswerDeadline::End(waiting);
    // The ticket is cleared before the outcome is handled, so after a refusal the player can press
    // OK again.
    waiting = 0;
    if (pCode == 0) {
        if (PlayerInfoPanel* panel = PlayerInfoPanel::Instance.Get()) panel->UpdatePlayerNameAva(nullptr);
        if (ProfileWindow* profile = ProfileWindow::Instance.Get()) profile->UpdatePlayerNameAva();
        // The chat makes its nick from the name by its own rules.
        ChatWindow::InitChat(pStrParam, true);
        Close(false);
        SettingsWindow::Show();
        return;
    }
    // Each refusal leaves the window open with the typed name. Code 1 does not tell which name
    // rule failed, so both texts of NameRefusal are shown, one under the other.
    switch (pCode) {
        case 1:
            OkDialog(Helper::Localize("ChangeNameWindow_Title"),
                     Helper::Localize("ChangeNameWindow_Err_1") + "\n" + Helper::Localize("CreateAccount_WrongName"));
            break;
        case 2: OkDialogKey("ChangeNameWindow_Title", "ChangeNameWindow_Err_2"); break;
        case 3: OkDialogKey("ChangeNameWindow_Title", "ChangeNameWindow_Err_3"); break;
        default: OkDialogKey("ChangeNameWindow_Title", "ChangeNameWindow_Err"); break;
    }
    Log::error("ChangeNameWindow.OnProfileOperationResult pCode={0} pOpCode={1} pIntParam={2} pStrParam={3}", pCode,
               pOpCode, pIntParam, pStrParam);
}

void ChangeNameWindow::OnClose(GameObject*) {
    // Closing is ignored while a request is pending, so the window is still there to show the
    // answer.
    if (Lock() || IsWaiting()) return;
    Close(false);
    SettingsWindow::Show();
}
