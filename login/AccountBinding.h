#pragma once
// The account binding window and the list of the log-in sources bound to the account.
//
// The server sends the list after the log-in; the platform the player logged in with is bound
// automatically once per run when the list does not hold it yet. The window binds an e-mail
// address with a password, or a Facebook or VKontakte account. A bind the player asked for waits
// for its answer under the shared answer deadline. The password is only the bind request's
// token: it is never stored, logged or shown, and its fields are emptied after the answer and
// when the window closes.
#include <optional>
#include <string>
#include <vector>

#include "core/AnswerDeadline.h"
#include "core/Helper.h"
#include "core/WindowBase.h"
#include "engine/peer/Value.h"

namespace engine::ui {
class Toggle;
}

class BindAccountWindow : public WindowBase {
public:
    ENGINE_TYPE_NAME(BindAccountWindow)
    using Row = engine::peer::Row;
    using Rows = std::vector<Row>;
    static constexpr const char* TemplatePath = "GUI/BindAccountWindow";
    static constexpr const char* TitleKey = "SettingsWindow_AccBindLbl";

    // One bound source: its account source and its user id there (the address for e-mail).
    struct BoundAccount {
        AccountSource source = AccountSource::Max;
        std::string uid;
    };

    static engine::Ptr<BindAccountWindow> Instance;
    static std::optional<std::vector<BoundAccount>> bindedAccsInfo;
    static bool isBindSended;
    // Real seconds a bind of the window waits for its answer.
    static float answerWait;

    static void OnBindedAccounts(const Rows* info);
    static void OnBindedAccounts(std::vector<BoundAccount> info);
    static const std::optional<std::vector<BoundAccount>>& GetBindedAccountsInfo() { return bindedAccsInfo; }
    static bool IsBound();
    static void Show();
    static void ResetProcessState();  // tests

    // The token is the bind's secret: it is not kept or shown.
    void OnBindAccountResult(int32_t pCode, AccountSource type, const std::string& uid);
    void OnBindTypeChoose(engine::ui::Toggle* toggle);
    void OnOkClick();
    void OnClose(engine::GameObject* go) override;
    bool IsWaiting() const { return AnswerDeadline::IsWaiting(waiting); }
    engine::ui::Toggle* Chosen() const { return bindTypeChoose.Get(); }

protected:
    void Awake() override;
    void Update() override;
    void initData(const WindowInfoRef& request) override;
    void closeFinish() override;

private:
    void fill();
    void clearPasswords();
    void expand(engine::ui::Toggle* line, bool on);
    engine::GameObject* child(std::string_view name) const;

    engine::Ptr<engine::ui::Toggle> bindTypeChoose;
    AnswerDeadline::Ticket waiting = 0;
};
