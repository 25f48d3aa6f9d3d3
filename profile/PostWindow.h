#pragma once
// PostWindow: the in-game mail. The game server keeps the player's letters; the client keeps, for
// the whole run, the letter count the server reports and the last letter list it received, and
// the mail window lists the letters as rows (sender, message, gift, time left) with one action
// each: take the gift and remove the letter, or remove a letter without a gift.
//
// The server credits silver and gold itself; when it confirms a take the client applies the
// other gifts to its own copies (consumables to the stock, premium time, a tank to the hangar),
// also when the window is gone by then, so that a late answer loses nothing. A gift box's
// contents arrive as an event of their own, shown in the reward window.
//
// Letters come from the server and from other players: each row is decoded once and checked, a
// sender's name and a letter's text from another player are shown with their markup escaped, and
// a letter's guid is read back from its row's name only when it parses whole. The list request
// and a take hold the control lock until their answer, or until the answer deadline passes.
// Main thread only.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/AnswerDeadline.h"
#include "core/WindowBase.h"
#include "profile/RewardGrants.h"
#include "engine/peer/Value.h"

namespace engine::ui {
class Grid;
class Label;
class ScrollBar;
class ScrollView;
}  // namespace engine::ui
class TooltipController;

enum class PostGiftType : int32_t { None = 0, Silver = 1, Gold = 2, Consume = 3, Premium = 4, Box = 5, Tank = 6 };
enum class MailOperationCode : int32_t { GetLetters = 1, TakeLetter = 2 };

// One letter: [0] guid, [1] sender guid (0 = the server), [2] sender name, [3] gift kind,
// [4] template id, [5] count, [6] message, [7] seconds left (below 1: no expiry), [8] avatar.
struct MailLetterRecord {
    using Row = engine::peer::Row;

    int64_t guid = 0;
    int64_t senderGuid = 0;
    std::string senderName;
    int32_t giftType = 0;  // a PostGiftType, or any other number the server sends
    int32_t templateId = 0;
    int32_t count = 0;
    std::optional<std::string> message;  // none: no text, or an element that is not a string
    int32_t secondsLeft = 0;
    int32_t avatarId = 0;

    // The record of a row of nine, or nothing (with a warning) when a field does not fit.
    static std::optional<MailLetterRecord> Read(const Row& row);
    Row ToRow() const;
};

class PostWindow : public WindowBase {
public:
    ENGINE_TYPE_NAME(PostWindow)
    using Row = engine::peer::Row;
    using Rows = std::vector<Row>;

    static constexpr size_t SenderNameMaxChars = 17;

    // ---- Process-wide ----
    static engine::Ptr<PostWindow> Instance;
    static int32_t messagesCount;
    static bool needSendRequest;
    // The last list; a taken letter's entry becomes none. None before the first list.
    static std::optional<std::vector<std::optional<MailLetterRecord>>> messagesList;
    // The real-time clock when the list arrived.
    static double messagesListTime;

    static void OnStartInit();
    static void OnPostMessagesCount(int32_t pCount);
    static void OnPostMessagesList(const Rows* pList);
    // The answer to a mail operation. With the window present it unlocks the controls and
    // removes the row; without it the letter is still taken from the list and its gift applied.
    static void OnPostOperationResult(int32_t pResultCode, int32_t pOpCode, int64_t pRecGuid);
    static void OnPostReward(const Rows* pReward);
    static void Show();

    void UpdateConsumesTooltips();
    void UpdateTanksTooltips();

    // A row's click on its action button (go: the button object).
    void OnPostActionBtn(engine::GameObject* go);
    void OnPostShowMsgClick(engine::GameObject* go);

    engine::GameObject* PostListGrid() const;
    bool needRebuildGrid = true;

    // The text of a letter's message: a number names a localized text ("PostMessage_" + it, the
    // DLC letter 8 formatted with "PostMessage_DLC_" + its template id); other texts as they
    // are, escaped when another player wrote them. None: the letter shows no message.
    static std::optional<std::string> MessageText(const MailLetterRecord& letter);
    // The sender's name as a row shows it.
    static std::string SenderText(const MailLetterRecord& letter);

protected:
    void Awake() override;
    void Update() override;
    void initData(const WindowInfoRef& request) override;
    void applyData(const WindowInfoRef& request) override;
    void applyDataFinish(const WindowInfoRef& request) override;
    void clearDataPrev() override;
    void closeFinish() override;

private:
    struct TimeLeftEntry {
        engine::Ptr<engine::ui::Label> label;
        float step = 0.f;
        float elapsed = 0.f;
        double expiry = 0.;  // 0 once passed
    };

    static void sendListRequest();
    // Removes the letter's row (when the window is there) and its list entry; lowers the count.
    static std::optional<MailLetterRecord> deleteRecord(int64_t recGuid);
    static void applyGift(const MailLetterRecord& letter);
    void reloadLettersGrid();
    void setLetterRecordInfo(const MailLetterRecord& recInfo);
    engine::Routine setScrollBarPosition(float pPos);

    engine::Ptr<engine::GameObject> loadingLbl;
    engine::Ptr<engine::ui::Grid> postListGrid;
    engine::Ptr<engine::ui::ScrollBar> postListBar;
    engine::Ptr<engine::ui::ScrollView> scrollView;
    std::vector<TimeLeftEntry> timeLeftInfo;
    RewardGrants::TooltipMap needUpdateConsumesTooltip;
    RewardGrants::TooltipMap needUpdateTanksTooltip;
    static AnswerDeadline::Ticket answerWait;
};
