/*
 * Keeps the player's mail for the whole process and draws it while the mail window is open. A
 * message count from the server raises needSendRequest, Update then asks for the list, and the
 * list's arrival raises needRebuildGrid, which makes Update build the rows once the window is
 * fully shown. Taking a letter goes from its button to the server, and the answer removes the
 * letter from row, count and list before its gift is credited. The count and the list are static,
 * so they are kept up to date with no window open.
 */
#include "profile/PostWindow.h"

#include <charconv>

#include "battle/Unit.h"
#include "core/ClientEvents.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TextThemeController.h"
#include "core/TooltipController.h"
#include "core/WindowsQueue.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Markup.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Tooltip.h"
#include "lobby/Lobby.h"
#include "net/ClientManager.h"
#include "net/RowReader.h"
#include "profile/RewardGrants.h"
#include "profile/RewardWindow.h"

ENGINE_COMPONENT(PostWindow)

using engine::GameObject;
using engine::peer::Value;

engine::Ptr<PostWindow> PostWindow::Instance;
// These values outlive the window, which is created and destroyed with its scene.
int32_t PostWindow::messagesCount = 0;
bool PostWindow::needSendRequest = false;
// Two kinds of absence are kept apart: an empty outer optional means that no list has come yet, an
// empty entry is a letter already taken.
std::optional<std::vector<std::optional<MailLetterRecord>>> PostWindow::messagesList;
// The real time at which the list arrived. The letters carry seconds left, which count from this
// moment.
double PostWindow::messagesListTime = 0.;
AnswerDeadline::Ticket PostWindow::answerWait = 0;

namespace {

WINDOW_SINGLETON(Post, PostWindow, "GUI/Lobby/PostWindow");

engine::ui::Label* LabelOf(GameObject* go) { return go ? go->GetComponent<engine::ui::Label>() : nullptr; }
engine::ui::Label* ChildLabel(GameObject* root, std::string_view name) { return LabelOf(Helper::FindChild(root, name)); }

// The first n characters (code points) of a UTF-8 text.
std::string FirstChars(const std::string& text, size_t n) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A byte of the form 10xxxxxx continues a character and is not counted, so the cut falls
        // before a whole character. For "aéb" and n = 2 the bytes at 0 and 1 are counted, byte 2
        // is skipped, and byte 3 ends the text at "aé".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars == n) return text.substr(0, i);
        ++chars;
    }
    return text;
}

std::optional<int32_t> ParseInt32(std::string_view text) {
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number in range: "12a", " 12", "+12", an empty text and
    // "4000000000" all give nothing, while "-12" is accepted.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::optional<int64_t> ParseInt64(std::string_view text) {
    // The same rules with 64 bits, as needed for the guids in row names.
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

void SetIcon(GameObject* iconGo, size_t atlas, const std::string& sprite, float scale) {
    auto* icon = iconGo ? iconGo->GetComponent<engine::ui::Sprite>() : nullptr;
    if (!icon) return;
    RewardGrants::SetSprite(icon, atlas, sprite);
    iconGo->GetTransform().SetLocalScale({scale, scale, 1.f});
}

// Registered when the program starts; the variable exists for that effect alone. The condition is
// a function, so the menu reads the count of the moment it asks.
[[maybe_unused]] const bool gInLobbyMenu = RewardGrants::JoinLobbyMenu(
    {WindowType::Post, "Menu_messages", [] { return PostWindow::messagesCount > 0; }, "",
     [](const std::string&) { PostWindow::Show(); }});

// The mail's tank gifts get their tooltips once the shop's tank templates are in.
[[maybe_unused]] const engine::Connection gTankTemplates = ClientEvents::tankTemplatesArrived.Connect([] {
    // The window is looked up when the event comes, because this connection lives longer than any
    // one window.
    if (PostWindow* mail = PostWindow::Instance.Get()) mail->UpdateTanksTooltips();
});

}  // namespace

// ---- Records ----

std::optional<MailLetterRecord> MailLetterRecord::Read(const Row& row) {
    RowReader r(row, "PostWindow.OnPostMessagesList");
    // Each read runs only if the one before it succeeded, so a non-null avatar at the end proves
    // all nine elements. The message at 6 has to be present but may be of another type.
    const int64_t* guid = r.Get<int64_t>(0);
    const int64_t* sender = guid ? r.Get<int64_t>(1) : nullptr;
    const std::string* name = sender ? r.Get<std::string>(2) : nullptr;
    const int32_t* gift = name ? r.Get<int32_t>(3) : nullptr;
    const int32_t* templ = gift ? r.Get<int32_t>(4) : nullptr;
    const int32_t* count = templ ? r.Get<int32_t>(5) : nullptr;
    const Value* message = count ? r.At(6) : nullptr;
    const int32_t* seconds = message ? r.Get<int32_t>(7) : nullptr;
    const int32_t* avatar = seconds ? r.Get<int32_t>(8) : nullptr;
    if (!avatar) return std::nullopt;
    MailLetterRecord rec{*guid, *sender, *name, *gift, *templ, *count, std::nullopt, *seconds, *avatar};
    // An empty text, or an element that is not a text, is no message.
    if (const std::string* text = message->AsString(); text && !text->empty()) rec.message = *text;
    return rec;
}

engine::peer::Row MailLetterRecord::ToRow() const {
    Row row;
    row.push_back(Value::Int64(guid));
    row.push_back(Value::Int64(senderGuid));
    row.push_back(Value::String(senderName));
    row.push_back(Value::Int32(giftType));
    row.push_back(Value::Int32(templateId));
    row.push_back(Value::Int32(count));
    // A missing message is written as an empty text, which Read turns back into no message, so a
    // record survives the way there and back.
    row.push_back(message ? Value::String(*message) : Value::String(""));
    row.push_back(Value::Int32(secondsLeft));
    row.push_back(Value::Int32(avatarId));
    return row;
}

// ---- Process-wide ----

void PostWindow::OnStartInit() {
    // Nothing of an earlier login carries over. The list goes back to "not received", which keeps
    // reloadLettersGrid from drawing until a new one comes.
    messagesCount = 0;
    needSendRequest = false;
    messagesList.reset();
}

void PostWindow::OnPostMessagesCount(int32_t pCount) {
    // A negative count is stored as 0 and asks for nothing. The request itself is left to Update,
    // so with no window open it waits until one is.
    messagesCount = std::max(0, pCount);
    needSendRequest = pCount > 0;
    if (SceneManager::gameMode == GameMode::Lobby)
        if (Lobby* lobby = Lobby::Instance.Get()) lobby->EnableBlinkingSprite("Menu_messages", messagesCount > 0);
}

void PostWindow::OnPostMessagesList(const Rows* pList) {
    // A null list becomes an empty one that counts as received, so the window clears its rows
    // instead of keeping the old ones.
    std::vector<std::optional<MailLetterRecord>> list;
    if (pList) {
        for (const Row& row : *pList) {
            if (auto letter = MailLetterRecord::Read(row)) list.push_back(std::move(letter));
            else Log::warning("PostWindow.OnPostMessagesList - a letter that does not fit is skipped");
        }
    }
    messagesList = std::move(list);
    messagesListTime = engine::Time::RealTime();
    // The rows are not built here: the window may still be opening, and Update waits until it is
    // shown.
    if (PostWindow* w = Instance.Get()) w->needRebuildGrid = true;
}

void PostWindow::OnPostReward(const Rows* pReward) {
    RewardWindow::Show("PostWindow_Title", "PostWindow_GiftBoxRewardText", "PostWindow_GiftBoxRewardText2", pReward,
                       1000, WindowShowFlags::DontCloseOther | WindowShowFlags::DontUseQueue);
}

void PostWindow::Show() { RewardGrants::ShowLobbyWindow("GUI/Lobby/PostWindow", WindowType::Post); }

void PostWindow::sendListRequest() {
    // List requests and letter requests share one ticket, so a wait still running is ended before
    // the next begins.
    AnswerDeadline::End(answerWait);
    answerWait = AnswerDeadline::Begin("the mail list");
    ClientManager::SendPostOperation(static_cast<int32_t>(MailOperationCode::GetLetters), 0);
}

void PostWindow::OnPostOperationResult(int32_t pResultCode, int32_t pOpCode, int64_t pRecGuid) {
    PostWindow* window = Instance.Get();
    // The answer ends the wait; an answer whose deadline passed changes no lock.
    if (!AnswerDeadline::End(answerWait) && answerWait == 0 && window) SceneManager::SetLockControls(false);
    // Zero stands for no open wait. It is set before the result code is looked at, so a failed
    // operation does not leave an old ticket behind.
    answerWait = 0;
    // On an error the letter stays in the grid and in the list, and the player can try again.
    if (pResultCode != 0) {
        Log::error("PostWindow.OnPostOperationResult pResultCode={0}, pOpCode={1}, pRecGuid={2}", pResultCode, pOpCode,
                   pRecGuid);
        return;
    }
    switch (static_cast<MailOperationCode>(pOpCode)) {
        case MailOperationCode::TakeLetter:
            // The gift is credited only for a letter still in the list. deleteRecord empties the
            // entry, so a second answer for the same guid finds nothing and adds nothing.
            if (auto letter = deleteRecord(pRecGuid)) applyGift(*letter);
            break;
        case MailOperationCode::GetLetters:
            // The letters themselves come through OnPostMessagesList; this answer merely ends the
            // loading mark.
            if (window && window->loadingLbl) window->loadingLbl->SetActive(false);
            break;
        default:
            Log::warning("PostWindow.OnPostOperationResult - unknown behaviour for pOpCode={0}, recGuid={1}", pOpCode,
                         pRecGuid);
            break;
    }
}

void PostWindow::applyGift(const MailLetterRecord& letter) {
    // These three kinds are credited on the client, so that stock, premium time and tanks are
    // right without a new question to the server.
    switch (static_cast<PostGiftType>(letter.giftType)) {
        case PostGiftType::Consume: RewardGrants::AddConsumeToStock(letter.templateId, letter.count); break;
        case PostGiftType::Premium: RewardGrants::AddPremium(letter.count); break;
        case PostGiftType::Tank: RewardGrants::AddTank(letter.templateId); break;
        // Silver and gold come with the server's property updates, a box's contents as an event.
        default: break;
    }
}

std::optional<MailLetterRecord> PostWindow::deleteRecord(int64_t recGuid) {
    if (PostWindow* window = Instance.Get()) {
        // The rows carry their letter's guid as object name, given in setLetterRecordInfo, and are
        // found by it. With no window this part is skipped and just the count and the list change.
        GameObject* grid = window->PostListGrid();
        GameObject* row = nullptr;
        if (grid)
            for (auto* child : grid->GetTransform().Children())
                if (child->GetGameObject()->Name() == std::to_string(recGuid)) row = child->GetGameObject();
        if (!row) {
            Log::warning("PostWindow.deleteRecord - the row of letter recGuid={0} is missing", recGuid);
        } else {
            // The timers of the row go before the row does, since they are recognised by their
            // place under it. Entries whose label is already gone are dropped on the way.
            std::erase_if(window->timeLeftInfo, [row](const TimeLeftEntry& e) {
                return !e.label || e.label->GetGameObject()->GetTransform().IsChildOf(&row->GetTransform());
            });
            Helper::DestroyChildren(grid, row->Name());
        }
        if (window->postListGrid) window->postListGrid->Reposition();
        // The position is read before the routine starts, because the routine resets the view
        // first. The player stays at the same place in the list.
        const float pos = window->postListBar ? window->postListBar->Value() : 0.f;
        window->StartRoutine(window->setScrollBarPosition(pos));
    }
    // The count never goes below 0, whatever the server said before.
    messagesCount = std::max(0, messagesCount - 1);
    if (messagesList) {
        for (auto& entry : *messagesList) {
            if (entry && entry->guid == recGuid) {
                // Moving out of an optional leaves it engaged, so the reset is what marks the
                // letter as taken. The entry stays in the vector, and a rebuild skips it.
                std::optional<MailLetterRecord> out = std::move(entry);
                entry.reset();
                return out;
            }
        }
    }
    Log::warning("PostWindow.deleteRecord - can't find message record for recGuid={0}", recGuid);
    return std::nullopt;
}

// ---- The window ----

void PostWindow::Awake() {
    Instance = this;
    WindowBase::Awake();
    // A child missing from the template leaves its pointer null; the later code checks each of
    // them before use.
    GameObject* cont = animCont.Get();
    if (GameObject* g = Helper::FindChild(cont, "PostListGrid")) postListGrid = g->GetComponent<engine::ui::Grid>();
    if (GameObject* b = Helper::FindChild(cont, "PostListScrollBar")) postListBar = b->GetComponent<engine::ui::ScrollBar>();
    if (GameObject* s = Helper::FindChild(cont, "ScrollView")) scrollView = s->GetComponent<engine::ui::ScrollView>();
    loadingLbl = Helper::FindChild(GetGameObject(), "Loading");
    if (loadingLbl) loadingLbl->SetActive(false);
}

GameObject* PostWindow::PostListGrid() const { return postListGrid ? postListGrid->GetGameObject() : nullptr; }

// closeFinish is the counterpart: depth 11 while the window is open, 5 after it has closed.
void PostWindow::initData(const WindowInfoRef&) { RewardGrants::SetMoneyPanelDepth(11); }
void PostWindow::applyData(const WindowInfoRef&) {
    // The rows are hidden from here until applyDataFinish, and again from clearDataPrev on.
    if (GameObject* g = PostListGrid()) g->SetActive(false);
}
void PostWindow::applyDataFinish(const WindowInfoRef&) {
    if (GameObject* g = PostListGrid()) g->SetActive(true);
}
void PostWindow::clearDataPrev() {
    if (GameObject* g = PostListGrid()) g->SetActive(false);
}
void PostWindow::closeFinish() { RewardGrants::SetMoneyPanelDepth(5); }

void PostWindow::Update() {
    WindowBase::Update();
    if (processState != WindowProcessState::StartShow && processState != WindowProcessState::Shown) return;
    // The request already goes out while the window opens, which saves waiting time. A pending
    // rebuild is dropped, as it would draw the old list; the new list raises the flag again.
    if (needSendRequest) {
        needSendRequest = false;
        needRebuildGrid = false;
        sendListRequest();
    } else if (needRebuildGrid && processState == WindowProcessState::Shown) {
        needRebuildGrid = false;
        reloadLettersGrid();
    }
    // Unscaled time keeps the labels running when the game's time is slowed or stopped.
    const float dt = engine::Time::UnscaledDeltaTime();
    const double now = engine::Time::RealTime();
    for (TimeLeftEntry& e : timeLeftInfo) {
        // An expiry of 0 marks a timer that has run out and stays hidden.
        if (e.expiry == 0.) continue;
        e.elapsed += dt;
        // A label is rewritten once per step, not in each frame. A new entry has step 0, so its
        // first pass writes the text at once.
        if (e.step > e.elapsed) continue;
        e.elapsed = 0.f;
        const double remaining = e.expiry - now;
        if (remaining >= 1.) {
            // GetTimeLabel is called here for the step it returns, the time until the next
            // rewrite; the text is made in the composer below.
            float step = 0.f;
            Helper::GetTimeLabel(step, static_cast<float>(remaining), Helper::DayTimeFormat::Days_Hours_0M);
            // The unit of the time is a word of the language as well: the whole line is composed.
            const auto seconds = static_cast<float>(remaining);
            engine::ui::ComposeText(e.label.Get(), [seconds] {
                float unused = 0.f;
                return Log::FormatArgs("{0} {1}", Helper::Localize("timeLeft"),
                                       Helper::GetTimeLabel(unused, seconds, Helper::DayTimeFormat::Days_Hours_0M));
            });
            e.step = step;
        } else {
            // With less than one second left the timer stops for good. A letter with 90 seconds
            // whose list came at 1000 expires at 1090, so at 1089.5 its label disappears; the row
            // stays until the next list.
            e.expiry = 0.;
            if (e.label) e.label->GetGameObject()->SetActive(false);
        }
    }
}

void PostWindow::reloadLettersGrid() {
    if (!messagesList) return;
    // The timers point at labels inside the rows, so both are cleared together before new ones are
    // added.
    Helper::DestroyChildren(PostListGrid());
    timeLeftInfo.clear();
    for (const auto& entry : *messagesList)
        if (entry) setLetterRecordInfo(*entry);
    // The rows above have collected the templates they lack, so the requests follow the loop and
    // one call covers all letters.
    RewardGrants::RequestConsumeTemplates(needUpdateConsumesTooltip);
    RewardGrants::RequestTankTemplates(needUpdateTanksTooltip);
    if (postListGrid) postListGrid->Reposition();
    StartRoutine(setScrollBarPosition(0.f));
}

engine::Routine PostWindow::setScrollBarPosition(float pPos) {
    if (scrollView) scrollView->ResetPosition();
    // The bar is set one frame later, so that the view has taken in the reset and the changed
    // rows.
    co_await engine::NextFrame{};
    // The bar is fetched after the wait, not before it, because it may have been destroyed in
    // between.
    engine::ui::ScrollBar* bar = postListBar.Get();
    if (!bar || !bar->GetGameObject()->ActiveInHierarchy()) co_return;
    // Set twice so that the view follows even when the value does not change.
    bar->SetValue(pPos == 1.f ? 0.f : 1.f);
    // For 0 the bar goes to 1 and back to 0, for 1 to 0 and back to 1, for 0.4 to 1 and then 0.4.
    bar->SetValue(pPos);
}

std::string PostWindow::SenderText(const MailLetterRecord& letter) {
    if (letter.senderGuid == 0) return Helper::Localize("ChatPlayer_Server");
    // The name is cut first and escaped afterwards; the other way round the cut could split an
    // escape sequence, and the escape characters would count towards the limit.
    return engine::ui::EscapeMarkup(FirstChars(letter.senderName, SenderNameMaxChars));
}

std::optional<std::string> PostWindow::MessageText(const MailLetterRecord& letter) {
    if (!letter.message) return std::nullopt;
    // A text that is a whole number names a prepared message: "12" becomes the key PostMessage_12.
    // If the language has no such key the letter shows no message rather than a bare number.
    if (std::optional<int32_t> n = ParseInt32(*letter.message)) {
        const std::string key = "PostMessage_" + *letter.message;
        if (!engine::ui::Localization::Exists(key)) {
            Log::error("PostWindow.setLetterRecordInfo - can't find message text for '{0}'", key);
            return std::nullopt;
        }
        // Message 8 has a gap filled by a second text chosen by the template: template 3 takes
        // PostMessage_DLC_3.
        if (*n == 8)
            return Log::FormatArgs(Helper::Localize(key), Helper::Localize("PostMessage_DLC_" + std::to_string(letter.templateId)));
        return Helper::Localize(key);
    }
    // A server's own text may style itself; another player's shows as he typed it.
    return letter.senderGuid == 0 ? *letter.message : engine::ui::EscapeMarkup(*letter.message);
}

void PostWindow::setLetterRecordInfo(const MailLetterRecord& rec) {
    // The guid as name is the link back to the letter: deleteRecord finds the row by it, and
    // OnPostActionBtn reads it to know what to take.
    GameObject* row = Helper::CreateChild(PostListGrid(), "GUI/Lobby/PostRecord", false, std::to_string(rec.guid));
    if (!row) return;
    const auto gift = static_cast<PostGiftType>(rec.giftType);
    if (GameObject* btn = Helper::FindChild(row, "ActionBtn")) {
        if (auto* button = btn->GetComponent<engine::ui::Button>()) {
            engine::Ptr<PostWindow> self = this;
            engine::Ptr<GameObject> b = btn;
            button->Clicked.Connect([self, b] {
                if (PostWindow* w = self.Get()) w->OnPostActionBtn(b.Get());
            });
        }
    }
    // The caption differs for a letter without a gift, but the button sends the same operation in
    // both cases.
    engine::ui::SetKeyText(ChildLabel(row, "ActionBtnLbl"),
                           gift != PostGiftType::None ? "PostWindow_ActionAccept" : "PostWindow_ActionDel");
    // The composer may run again later, when the list has been replaced, so it holds its own copy
    // of the record.
    engine::ui::ComposeText(ChildLabel(row, "SenderNameLbl"), [rec] { return SenderText(rec); });
    if (GameObject* ava = Helper::FindChild(row, "Ava"))
        if (auto* s = ava->GetComponent<engine::ui::Sprite>()) s->SetSpriteName("avatar_" + std::to_string(rec.avatarId));

    // Message.
    const std::optional<std::string> message = MessageText(rec);
    GameObject* tipBtn = Helper::FindChild(row, "ShowTipBtn");
    if (message) {
        engine::ui::Label* msg = ChildLabel(row, "MsgLbl");
        engine::ui::ComposeText(msg, [rec] { return MessageText(rec).value_or(std::string()); });
        int threshold = 71;
        // Without a gift the label takes the free width. This has to happen before the text is
        // measured below, since the width decides how much is printed.
        if (gift == PostGiftType::None) {
            if (msg) msg->SetWidth(925);
            if (tipBtn) tipBtn->GetTransform().SetLocalPosition({380.f, -18.f, 0.f});
            threshold = 78;
        }
        // The full-text button stays only for a text that does not fit its label.
        bool longText = false;
        if (msg) {
            const size_t printed = msg->PrintedText().size();
            // The comparison guards the unsigned subtraction. With 300 bytes of text and 200
            // printed, 100 are dropped, which is over 71, so the button stays if the printed text
            // is also higher than 140; with 250 printed it goes.
            const size_t dropped = msg->Text().size() > printed ? msg->Text().size() - printed : 0;
            longText = msg->PrintedSize().y > 140.f && static_cast<int>(dropped) > threshold;
        }
        if (tipBtn) {
            tipBtn->SetActive(longText);
            if (longText)
                if (auto* button = tipBtn->GetComponent<engine::ui::Button>()) {
                    engine::Ptr<PostWindow> self = this;
                    engine::Ptr<GameObject> b = tipBtn;
                    button->Clicked.Connect([self, b] {
                        if (PostWindow* w = self.Get()) w->OnPostShowMsgClick(b.Get());
                    });
                }
        }
    } else if (GameObject* line = Helper::FindChild(row, "MsgLine")) {
        // With no message the separating line is hidden too.
        line->SetActive(false);
    }

    // Gift.
    GameObject* section = Helper::FindChild(row, "GiftSection");
    GameObject* iconGo = Helper::FindChild(row, "GiftIcon");
    auto* tooltip = iconGo ? iconGo->GetComponent<TooltipController>() : nullptr;
    engine::ui::Label* countLbl = ChildLabel(row, "CountLbl");
    auto setCount = [&](const std::string& text) {
        if (countLbl) countLbl->SetText(text);
    };
    switch (gift) {
        case PostGiftType::None:
            if (section) section->SetActive(false);
            break;
        case PostGiftType::Silver:
        case PostGiftType::Gold:
            SetIcon(iconGo, 0, gift == PostGiftType::Silver ? "icon_silver" : "icon_gold", 0.6f);
            setCount("x" + std::to_string(rec.count));
            if (tooltip) tooltip->SetEnabled(false);  // no tooltip for money
            break;
        case PostGiftType::Consume: {
            SetIcon(iconGo, 1, RewardGrants::ConsumeIconName(rec.templateId), 0.35f);
            if (const std::optional<ConsumeView> c = RewardGrants::Consume(rec.templateId); c && tooltip) {
                // A negative model id means that the template's data are still to come. The
                // tooltip shows the plain name for now and is noted, so that
                // UpdateConsumesTooltips can complete it.
                if (c->modelId < 0) {
                    if (RewardGrants::MarkConsumeRequested(rec.templateId)) {
                        if (!needUpdateConsumesTooltip) needUpdateConsumesTooltip.emplace();
                        (*needUpdateConsumesTooltip)[rec.templateId] = tooltip;
                    }
                    tooltip->SetTipString(Helper::Localize("ConsumeName_" + std::to_string(rec.templateId)));
                } else {
                    tooltip->SetTipString(RewardGrants::ConsumeTooltip(rec.templateId));
                }
            }
            setCount("x" + std::to_string(rec.count));
            break;
        }
        case PostGiftType::Premium: {
            SetIcon(iconGo, 0, "icon_menu_guild", 0.4f);
            // The count of a premium gift is a time in seconds: 259200 is shown as 3 days.
            float step = 0.f;
            const std::string days = Helper::GetTimeLabel(step, static_cast<float>(rec.count), Helper::DayTimeFormat::Days);
            const auto seconds = static_cast<float>(rec.count);
            engine::ui::ComposeText(countLbl, [seconds] {
                float unused = 0.f;
                return Helper::GetTimeLabel(unused, seconds, Helper::DayTimeFormat::Days);
            });
            if (tooltip) tooltip->SetTipString(Log::FormatArgs("{0} {1}", Helper::Localize("PostWindow_GiftPremium"), days));
            break;
        }
        case PostGiftType::Box:
            SetIcon(iconGo, 0, "icon_menu_daily_awards", 0.4f);
            // A single box shows no number, so its label is hidden instead of reading x1.
            if (rec.count > 1) setCount("x" + std::to_string(rec.count));
            else if (countLbl) countLbl->GetGameObject()->SetActive(false);
            if (tooltip) tooltip->SetTipString(Helper::Localize("PostWindow_GiftBox"));
            break;
        case PostGiftType::Tank: {
            SetIcon(iconGo, 0, "tank", 0.3f);
            std::string name;
            if (ObjectInfoRef tank = RewardGrants::TankInfo(rec.templateId)) {
                const int32_t modelId = tank->GetIntProperty(ObjectProperty::ModelId);
                if (modelId < 0) {
                    // Changing -1 to -2 marks the tank as asked for, so later letters or rebuilds
                    // do not note it again. Its tooltip is empty until UpdateTanksTooltips fills
                    // it.
                    if (modelId == -1) {
                        tank->SetProperty(ObjectProperty::ModelId, Value::Int32(-2));
                        if (tooltip) {
                            if (!needUpdateTanksTooltip) needUpdateTanksTooltip.emplace();
                            (*needUpdateTanksTooltip)[rec.templateId] = tooltip;
                        }
                    }
                    if (tooltip) tooltip->SetTipString("");
                } else {
                    name = tank->GetStringProperty(ObjectProperty::Name);
                    if (tooltip) tooltip->SetTipString(RewardGrants::TankTooltip(*tank));
                }
            }
            // Without loaded tank data, or with an empty name in them, the unit's general name
            // stands in.
            setCount(name.empty() ? Unit::GetUnitName(rec.templateId, false) : name);
            // The height is measured after the text was set, as it depends on it.
            if (countLbl && countLbl->PrintedSize().y < 22.f) countLbl->SetHeight(44);
            break;
        }
        default:
            // A gift type unknown to this client hides the gift alone; sender, message and button
            // still work.
            if (section) section->SetActive(false);
            Log::error("PostWindow.setLetterRecordInfo - unknown behaviour for giftType={0}", rec.giftType);
            break;
    }

    // Time left.
    engine::ui::Label* timeLbl = ChildLabel(row, "TimeLeftLbl");
    if (rec.secondsLeft < 1) {
        if (timeLbl) timeLbl->GetGameObject()->SetActive(false);
    } else if (timeLbl) {
        // The expiry counts from the list's arrival, not from now, because a rebuild can come
        // later. With a list from 100, 3600 seconds left and a rebuild at 130, the expiry is 3700
        // and 3570 seconds remain. The text is written by the next Update.
        timeLeftInfo.push_back({timeLbl, 0.f, 0.f, messagesListTime + rec.secondsLeft});
        // Less than a full day, 86400 seconds, is shown in dark red. The colour is chosen when the
        // row is built.
        if (rec.secondsLeft <= 86399) RewardGrants::SetTheme(timeLbl, TextColorTheme::DarkRedText);
    }
}

void PostWindow::OnPostActionBtn(GameObject* go) {
    if (Lock() || !go) return;
    // The button has to be a direct child of the row, since the row's name gives the guid.
    GameObject* row = go->GetTransform().Parent() ? go->GetTransform().Parent()->GetGameObject() : nullptr;
    // The row names its letter; a name that is not a whole number is no letter to take.
    const std::optional<int64_t> guid = row ? ParseInt64(row->Name()) : std::nullopt;
    if (!guid) {
        Log::warning("PostWindow.OnPostActionBtn - unknown letter '{0}'", row ? row->Name() : std::string());
        return;
    }
    // The row stays until the server answers; OnPostOperationResult then removes it and credits
    // the gift.
    AnswerDeadline::End(answerWait);
    answerWait = AnswerDeadline::Begin("taking letter " + std::to_string(*guid));
    ClientManager::SendPostOperation(static_cast<int32_t>(MailOperationCode::TakeLetter), *guid);
}

void PostWindow::OnPostShowMsgClick(GameObject* go) {
    GameObject* parent = go && go->GetTransform().Parent() ? go->GetTransform().Parent()->GetGameObject() : nullptr;
    // Text() is the whole message, including what the label had no room to print.
    if (engine::ui::Label* msg = ChildLabel(parent, "MsgLbl")) engine::ui::Tooltip::Show(msg->Text());
}

void PostWindow::UpdateConsumesTooltips() { RewardGrants::RefreshConsumeTooltips(needUpdateConsumesTooltip); }

// Called when the tank templates arrive, to complete the tooltips noted while the rows were built.
void PostWindow::UpdateTanksTooltips() { RewardGrants::RefreshTankTooltips(needUpdateTanksTooltip, 1); }
