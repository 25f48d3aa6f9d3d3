#pragma once
// The change of the player's name and avatar, opened from the settings window's account tab and
// returning to it. A change costs the gold the server's price list announces, nothing for a
// player who still has the generated name. The new name follows the account-creation rules and
// may not look generated. The request waits for its answer under the shared answer deadline.
#include <string>
#include <string_view>

#include "core/AnswerDeadline.h"
#include "core/WindowBase.h"

class ChangeNameWindow : public WindowBase {
public:
    ENGINE_TYPE_NAME(ChangeNameWindow)
    static constexpr const char* TemplatePath = "GUI/ChangeNameWindow";
    static constexpr int32_t ChangeNameAndAvatar = 1;
    // The avatar ids of the two choices.
    static constexpr int32_t FirstAvatar = 1, SecondAvatar = 1001;

    static engine::Ptr<ChangeNameWindow> Instance;
    // The price in gold; -1 until the price list sets it.
    static int32_t changeNamePrice;
    // Real seconds a rename waits for its answer.
    static float answerWait;

    static void Show();
    // The price of a change for the player's current name.
    static int32_t EffectivePrice(std::string_view currentName);
    static bool IsGeneratedName(std::string_view name);
    // The local name rules: nullptr when the name may be asked for, else the text key of the refusal.
    static const char* NameRefusal(std::string_view name);

    void OnProfileOperationResult(int32_t pCode, int32_t pOpCode, int32_t pIntParam, const std::string& pStrParam);
    void OnOkClick();
    void OnClose(engine::GameObject* go) override;
    bool IsWaiting() const { return AnswerDeadline::IsWaiting(waiting); }

protected:
    void Awake() override;
    void initData(const WindowInfoRef& request) override;
    void applyData(const WindowInfoRef& request) override;

private:
    void send(int32_t avatar, const std::string& name);
    AnswerDeadline::Ticket waiting = 0;
};
