// The lobby chat window: ChatWindow's instance half.
#include <algorithm>

#include "chat/ChatMessageLine.h"
#include "chat/ChatSettingsWindow.h"
#include "chat/ChatWindow.h"
#include "chat/InviteLine.h"
#include "core/ClientEvents.h"
#include "core/GlobalSettings.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TextThemeController.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Markup.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/Types.h"
#include "engine/ui/Widget.h"

// Runs the lobby chat panel on screen. Awake finds the child widgets, connects their events and
// installs the lobbyView callbacks through which new messages arrive; Start then applies the shown
// and maximised state. Static entries reach the panel through Instance and mostly leave requests
// behind, such as needTabIndex or writePending, which Update carries out on a later frame. Update
// also prints stored history in batches and keeps a list at its end. The tab index, the unread
// bits and the shown flag are shared by nearly all of these paths, so the order in which they
// change matters.
ENGINE_COMPONENT(ChatWindow)

using engine::GameObject;

// Set by Awake and cleared by OnDestroy. The static entries can be called while no panel exists,
// so each tests it first.
engine::Ptr<ChatWindow> ChatWindow::Instance;

namespace {

constexpr const char* kTextLine = "GUI/Lobby/ChatMessageTextLine";
constexpr const char* kBtnLine = "GUI/Lobby/ChatMessageBtnLine";
constexpr const char* kCombatLine = "GUI/Lobby/ChatMessageCombatLine";

// Every kind without a case of its own gets the line with buttons, so a new message kind does too
// until it is added here.
const char* lineTemplate(ChatMsgType kind) {
    if (kind == ChatMsgType::Simple) return kTextLine;
    if (kind == ChatMsgType::CombatResults) return kCombatLine;
    return kBtnLine;
}

// These kinds are reported to InviteLineSeam::printed by printMessage; other lines with buttons
// are not.
bool isInvitation(ChatMsgType t) {
    return t == ChatMsgType::PartyRequest || t == ChatMsgType::BattleReadyRequest || t == ChatMsgType::FriendshipRequest;
}

// Every line of a list.
template <typename F>
void eachLine(engine::ui::Table* list, F&& f) {
    // A missing list and children without a ChatMessageLine are passed over, so callers need no
    // test of their own.
    if (!list) return;
    for (engine::Transform* t : list->ChildList()) {
        if (auto* line = t->GetGameObject()->GetComponent<ChatMessageLine>()) f(*line);
    }
}
// Counted in code points of the text without markup, before the "..." is added: a longer text ends
// up 57 characters long.
constexpr size_t kPreviewLength = 54;

// The window's rectangle (centre, size) in the lobby screen's units, normal and maximised; the
// tabs, the room and the input are laid out inside it.
struct Layout {
    // Y grows upwards: the top edge is center.y + size.y / 2. The normal window therefore spans x
    // 400 to 636 and y -238 to 146.
    glm::vec2 center, size;
};
// In the lobby screen's units (1280 by 720). Normal: the column right of the tank's card, between
// the premium and offer buttons and the play button, so that the lobby's own controls stay free.
constexpr Layout kNormal{{518.f, -46.f}, {236.f, 384.f}};
// Spans x -625 to 625 and y -356 to 344, just inside the screen's 640 and 360 on either side of
// the middle.
constexpr Layout kMaximized{{0.f, -6.f}, {1250.f, 700.f}};

template <typename T>
T* find(GameObject* root, std::string_view name) {
    // A missing root, child or component all give null, so one test by the caller covers the
    // three.
    GameObject* go = root ? Helper::FindChild(root, name) : nullptr;
    return go ? go->GetComponent<T>() : nullptr;
}

const glm::vec4& inputColor(int tab) {
    static const TextColorTheme themes[3] = {TextColorTheme::YellowDark, TextColorTheme::OrangeText2,
                                             TextColorTheme::LightBlueText2};
    // The clamp keeps the index inside the three themes whatever tab is passed.
    return TextThemeController::GetColorTheme(themes[std::clamp(tab, 0, 2)]);
}

}  // namespace

// ---- static entries ----

void ChatWindow::OnShowChatWindow() {
    if (ChatWindow* w = Instance.Get(); w && !isShown) w->showHide(true);
}

void ChatWindow::WritePersonalMessage(const ChatPlayerRef& pPlayer, int pRoomIndex) {
    if (ChatPlayer::IsNullOrEmpty(pPlayer)) return;
    // Comes before the test of the window, so the player's record is registered even when no panel
    // exists.
    SetChatPlayerByName(pPlayer->PlayerName(), pPlayer, true);
    ChatWindow* w = Instance.Get();
    if (!w) return;
    OpenChatRoom(pRoomIndex);
    // Once the room is open (the next frame), the input is addressed.
    w->writePending = true;
    // Held until Update uses it; a second call before then replaces the player and the room of the
    // first.
    w->writeTo = pPlayer;
    w->writeRoom = pRoomIndex;
}

void ChatWindow::OpenChatRoom(int pRoomIndex) {
    ChatWindow* w = Instance.Get();
    if (!w) return;
    if (!isShown) w->showHide(true);
    // Set after showHide, which may have picked an unread tab itself; a request for a room other
    // than the current one overrides that pick. Indices outside 0 to 3 only open the window.
    if (pRoomIndex >= 0 && pRoomIndex < 4 && pRoomIndex != curTabIndex) w->needTabIndex = pRoomIndex;
}

void ChatWindow::UpdateChatFontSize() {
    ChatWindow* w = Instance.Get();
    if (!w) return;
    for (size_t r = 0; r < 4; ++r) {
        // Goes through lineWidth so that old lines keep the same width as lines printed later; the
        // table is then flagged because line heights may have changed.
        const float width = w->lineWidth(r);
        eachLine(w->lists[r].Get(), [width](ChatMessageLine& line) { line.SetWidth(width); });
        if (w->lists[r]) w->lists[r]->repositionNow = true;
    }
}

float ChatWindow::lineWidth(size_t room) const {
    const engine::ui::Panel* panel = room < 4 && scrollViews[room] ? scrollViews[room]->GetPanel() : nullptr;
    // The 8 is the same margin OnMaximize takes off: a normal view of 236 - 34 = 202 gives lines
    // of 194, the maximised one 1216 and 1208. The 200 serves only while there is no panel to ask.
    return panel ? panel->ClipSize().x - 8.f : 200.f;
}

glm::vec3 ChatWindow::MenuPlace(size_t itemCount) const {
    // Beside the window, left of it and clear of its tabs and lines, so that they stay in reach;
    // over the maximised one. The menu (about 310 wide, placed by its middle) runs down from its
    // top edge: its first item 85 and every further one 100 of its units lower, at two thirds of
    // the window's scale. Its top is raised until the last item ends above the window's bottom
    // edge, which is on the screen.
    const Layout& l = maximizeChatWindow ? kMaximized : kNormal;
    // With three items the height is 385 * 2 / 3, about 256.7, so the lowest allowed top in the
    // normal window is -238 + 256.7 = 18.7. That is above the preferred -6 and wins. Two items
    // need 190, giving -48, and the top stays at -6.
    const float height = (85.f + 100.f * static_cast<float>(itemCount)) * 2.f / 3.f;
    const float lowestTop = l.center.y - l.size.y / 2.f + height;
    if (maximizeChatWindow) return {l.center.x, std::max(l.center.y, lowestTop), 0.f};
    // Half of the menu's 310 is 155, so 165 leaves a gap of about 10 to the window's left edge:
    // 518 - 118 - 165 = 235.
    return {l.center.x - l.size.x / 2.f - 165.f, std::max(l.center.y + 40.f, lowestTop), 0.f};
}

void ChatWindow::OnChatSettingsBtn() {
    if (SceneManager::LockControls()) return;
    ChatSettingsWindow::Show();
}

void ChatWindow::ReloadChatHistory() {
    ChatWindow* w = Instance.Get();
    if (!w) return;
    for (size_t r = 0; r < 4; ++r) {
        if (w->lists[r]) Helper::DestroyChildren(w->lists[r]->GetGameObject());
        // A fresh copy of the stored history replaces whatever was still waiting, and the count
        // goes back to 0 with it; an old count would skip the first lines of the new copy.
        w->loadHistoryCache[r] = chatHistory[r].ToArray();
        w->printedFromCache[r] = 0;
        w->loadHistoriInProcess[r] = false;
    }
    // The open invitations register again as their lines print.
    if (InviteLineSeam::historyReprinted) InviteLineSeam::historyReprinted();
    // Queues only the selected room. The other rooms keep their filled cache and print when their
    // tab is opened.
    w->checkLoadHistory();
}

size_t ChatWindow::PrintedLines(ChatRoomType room) const {
    const auto& list = lists[static_cast<size_t>(room)];
    // Counts lines that exist in the table; messages still waiting in loadHistoryCache are not
    // included.
    return list ? list->ChildList().size() : 0;
}

std::string ChatWindow::PreviewText(const std::string& lineText, bool printsName) {
    // Markup is removed first so that the cut counts visible characters and cannot fall inside a
    // tag. Working on code points also keeps a multi-byte character whole.
    const std::u32string plain = engine::ui::ParseMarkup(lineText).chars;
    std::u32string text = plain;
    if (text.size() > kPreviewLength) text = text.substr(0, kPreviewLength) + U"...";
    // The split point: the first space (after the time stamp), or the next one after the name.
    size_t split = text.find(U' ');
    // For "12:30 Bob: hi all" the first space is at 5 and the next at 10, so the green head is
    // "12:30 Bob:". Without a printed name the head ends at 5 and is only the time.
    if (printsName && split != std::u32string::npos) split = text.find(U' ', split + 1);
    if (split == std::u32string::npos) split = text.size();
    // Both halves are escaped again because ParseMarkup turned escaped brackets into plain ones;
    // only the colour tags added below may act as markup.
    const std::string head = engine::ui::EscapeMarkup(engine::ui::EncodeUtf8(text.substr(0, split)));
    const std::string tail = engine::ui::EscapeMarkup(engine::ui::EncodeUtf8(text.substr(split)));
    return "[00ff00]" + head + "[-]" + tail;
}

// ---- the component ----

void ChatWindow::Awake() {
    Instance = this;
    GameObject* root = GetGameObject();
    animCont = Helper::FindChild(root, "AnimationContainer");
    windowBG = find<engine::ui::Sprite>(root, "windowBG");
    maximizeChk = find<engine::ui::Toggle>(root, "MaximizeChk");
    chatInput = find<engine::ui::TextInput>(root, "ChatInput");
    chatMsgLastLine = find<engine::ui::Label>(root, "ChatMsgLastLine");
    // The handlers capture this pointer rather than the bare this and test it on each call, so an
    // event that outlives the panel does nothing.
    engine::Ptr<ChatWindow> self = this;
    for (int r = 0; r < 4; ++r) {
        const std::string index = std::to_string(r);
        GameObject* room = Helper::FindChild(root, "ChatRoom_" + index);
        rooms[r] = room;
        scrollViews[r] = find<engine::ui::ScrollView>(room, "ScrollView");
        lists[r] = find<engine::ui::Table>(room, "Grid");
        scrollBars[r] = find<engine::ui::ScrollBar>(room, "ScrollBar");
        chatTab[r] = find<engine::ui::Toggle>(root, "ChatTab_" + index);
        if (!room || !scrollViews[r] || !lists[r] || !chatTab[r]) {
            Log::error("ChatWindow.Awake - the room {0} of the chat window is incomplete", r);
            // An incomplete room gets no handlers and no history; the remaining rooms are still
            // set up.
            continue;
        }
        // Lines in the order of their messages' times.
        lists[r]->SetSorting(engine::ui::Sorting::Custom);
        lists[r]->SetCustomSort([](engine::Transform* a, engine::Transform* b) {
            // Names are compared as text, which gives time order only because printMessage pads
            // its numbers with zeros.
            return a->GetGameObject()->Name() < b->GetGameObject()->Name();
        });
        scrollViews[r]->DragStarted.Connect([self, r] {
            // A drag by the player stops the list from following new lines, otherwise Update would
            // pull it back to the end on the next frame.
            if (ChatWindow* w = self.Get(); w && r == curTabIndex) w->scrollBarEndMode[r] = false;
        });
        scrollViews[r]->StoppedMoving.Connect([self, r] {
            ChatWindow* w = self.Get();
            if (!w || !w->scrollBars[r]) return;
            // Coming to rest within the last hundredth of the bar switches the following on again.
            if (w->scrollBars[r]->Value() > 0.99f) w->scrollBarEndMode[r] = true;
        });
        chatTab[r]->Changed.Connect([self, r](bool on) {
            if (ChatWindow* w = self.Get()) w->OnTabChanged(r, on);
        });
        // Copies what arrived before the panel existed; later messages come through
        // lobbyView.printMessage.
        loadHistoryCache[r] = chatHistory[r].ToArray();
    }
    needTabIndex = curTabIndex;
    if (maximizeChk) {
        // Set before the handler is connected, so this does not run OnMaximize yet; Start does
        // that once everything is wired.
        maximizeChk->Set(maximizeChatWindow);
        maximizeChk->Changed.Connect([self](bool on) {
            if (ChatWindow* w = self.Get()) w->OnMaximize(on);
        });
    }
    if (chatInput) {
        chatInput->SetPlaceholder(Helper::Localize("ChatWindow_InputDefault"));
        languageConnection = engine::ui::Localization::LanguageChanged().Connect([self](const std::string&) {
            if (ChatWindow* w = self.Get())
                if (engine::ui::TextInput* in = w->chatInput.Get()) in->SetPlaceholder(Helper::Localize("ChatWindow_InputDefault"));
        });
        chatInput->SetValue("");
        chatInput->Submitted.Connect([self](const std::string&) {
            if (ChatWindow* w = self.Get()) w->OnSubmit();
        });
    }
    if (auto* hide = find<engine::ui::Button>(root, "HideBtn")) {
        hide->Clicked.Connect([self] {
            if (ChatWindow* w = self.Get()) w->OnHideChatWindowBtn();
        });
    }
    if (auto* settings = find<engine::ui::Button>(root, "SettingsBtn")) {
        settings->Clicked.Connect([self] {
            if (ChatWindow* w = self.Get()) w->OnChatSettingsBtn();
        });
    }
    if (auto* preview = find<engine::ui::Button>(root, "ChatMsgLastLine")) {
        preview->Clicked.Connect([self] {
            if (ChatWindow* w = self.Get()) w->OnChatMsgLastLineClick();
        });
    }
    lobbyView.printMessage = [self](ChatRoomType room, const ChatMessageRef& m) {
        if (ChatWindow* w = self.Get()) w->printMessage(room, m);
    };
    lobbyView.updateBlinking = [self] {
        if (ChatWindow* w = self.Get()) w->updateBlinking();
    };
    // The Common history prints first; the other rooms when their tab is selected.
    loadHistoriInProcess[0] = true;
}

void ChatWindow::Start() {
    // Both calls pass the current values back in, so a new panel gets its layout, depths and
    // events without either choice changing.
    showHide(isShown);
    OnMaximize(maximizeChatWindow);
    if (blinkingFlags) updateBlinking();
}

void ChatWindow::OnDestroy() {
    engine::ui::Localization::LanguageChanged().Disconnect(languageConnection);
    // A panel destroyed while it holds the shared fade would leave the fade showing, so it is
    // switched off here.
    if (fadeTaken) {
        if (GameObject* fade = SceneManager::FadePanel.Get()) fade->SetActive(false);
    }
    // A newer panel may already have put itself here in its Awake; its entry must stay.
    if (Instance.Get() == this) Instance = nullptr;
    lobbyView = {};
}

void ChatWindow::Update() {
    // History in batches: one line in the first frame, then ten a frame.
    for (size_t r = 0; r < 4; ++r) {
        if (!loadHistoriInProcess[r]) continue;
        auto& cache = loadHistoryCache[r];
        size_t& done = printedFromCache[r];
        // With 25 stored messages the count runs 1, 11, 21, 25, so the room is complete after four
        // frames.
        const size_t batch = done == 0 ? 1 : 10;
        for (size_t i = 0; i < batch && done < cache.size(); ++i) printMessage(static_cast<ChatRoomType>(r), cache[done++]);
        if (done >= cache.size()) {
            // The cache must end up empty: checkLoadHistory takes a filled one as history still to
            // print, and the lines would appear twice.
            cache.clear();
            done = 0;
            loadHistoriInProcess[r] = false;
        }
        refreshList(static_cast<ChatRoomType>(r));
    }
    // Following the end.
    for (size_t r = 0; r < 4; ++r) {
        // Skipped while the player drags, so that the view does not move against his hand.
        if (scrollBarEndMode[r] && scrollViews[r] && scrollBars[r] && scrollBars[r]->Value() < 0.99999f &&
            !scrollViews[r]->IsDragging()) {
            scrollViews[r]->SetDragAmount(0.f, 0.99999f);
        }
    }
    // The tab switch goes first and the addressing waits for a later frame through the else,
    // because OnTabChanged decides whether the input is active. Both requests wait as long as the
    // window is hidden.
    if (needTabIndex >= 0 && isShown) {
        selectTab(needTabIndex);
        needTabIndex = -1;
    } else if (writePending && isShown) {
        writePending = false;
        if (chatInput && !ChatPlayer::IsNullOrEmpty(writeTo)) {
            const std::string addressed = "'" + writeTo->PlayerName() + "' ";
            // Room 2 replaces what was typed, the others append: "hi " becomes "hi 'Bob' ", while
            // in room 2 only "'Bob' " remains.
            chatInput->SetValue(writeRoom == 2 ? addressed : chatInput->Value() + addressed);
            Helper::focusInput(chatInput.Get());
        }
        writeTo = nullptr;
    }
}

void ChatWindow::showHide(bool state) {
    isShown = state;
    GlobalSettings::SetBool("ShowChatWindow", state);
    if (animCont) animCont->SetActive(state);
    ClientEvents::chatWindowShown.Emit(state);
    if (state) {
        ClientEvents::chatUnread.Emit(false);
        checkLoadHistory();
        for (int r = 0; r < 4; ++r) {
            // Runs before updateBlinking below, which clears the current tab's bit. The lowest
            // unread room wins: bits 1010 select tab 1.
            if (blinkingFlags & (1u << r)) {
                needTabIndex = r;
                break;
            }
        }
    }
    updateLayers();
    updateBlinking();
}

void ChatWindow::OnHideChatWindowBtn() {
    if (isShown) showHide(false);
}

void ChatWindow::OnChatMsgLastLineClick() {
    if (isShown) return;
    showHide(true);
    // Has to follow showHide, which may have asked for an unread tab; a click on the preview leads
    // to the Common room.
    needTabIndex = static_cast<int>(ChatRoomType::Common);
}

void ChatWindow::OnMaximize(bool on) {
    maximizeChatWindow = on;
    const Layout& l = on ? kMaximized : kNormal;
    const float top = l.center.y + l.size.y / 2, bottom = l.center.y - l.size.y / 2;
    const float left = l.center.x - l.size.x / 2, right = l.center.x + l.size.x / 2;
    auto place = [](GameObject* go, float x, float y) {
        if (go) go->GetTransform().SetLocalPosition({x, y, 0.f});
    };
    auto resize = [](GameObject* go, float w, float h) {
        if (!go) return;
        // The widget is what is drawn and the collider what is hit by the pointer, so both must
        // get the same size.
        if (auto* widget = go->GetComponent<engine::ui::Widget>()) widget->SetSize(static_cast<int>(w), static_cast<int>(h));
        if (auto* collider = go->GetComponent<engine::ui::Collider>()) collider->SetSize({w, h});
    };
    if (windowBG) {
        place(windowBG->GetGameObject(), l.center.x, l.center.y);
        resize(windowBG->GetGameObject(), l.size.x, l.size.y);
    }
    GameObject* root = GetGameObject();
    // A row of buttons at the top right, the tabs under it, the room, the input at the bottom.
    float x = right - 24.f;
    for (const char* name : {"HideBtn", "MaximizeChk", "SettingsBtn"}) {
        place(Helper::FindChild(root, name), x, top - 21.f);
        x -= 42.f;
    }
    // Four equal tabs with 8 units free at each side: (236 - 16) / 4 = 55, with the first centre
    // at 435.5.
    const float tabWidth = (l.size.x - 16.f) / 4.f;
    const glm::vec2 view{l.size.x - 34.f, l.size.y - 138.f};
    // The middle between the tabs' zone and the input's zone. In the normal window that is (70 -
    // 186) / 2 = -58, and the view's height of 246 leaves 5 units free above and below.
    const float viewY = (top - 76.f + bottom + 52.f) / 2.f;
    for (int r = 0; r < 4; ++r) {
        if (GameObject* tab = chatTab[r] ? chatTab[r]->GetGameObject() : nullptr) {
            place(tab, left + 8.f + tabWidth * (r + 0.5f), top - 58.f);
            resize(tab, tabWidth - 4.f, 30.f);
            resize(Helper::FindChild(tab, "Checkmark"), tabWidth - 4.f, 30.f);
            resize(Helper::FindChild(tab, "Lbl"), tabWidth - 8.f, 26.f);
        }
        if (!scrollViews[r]) continue;
        place(scrollViews[r]->GetGameObject(), l.center.x - 8.f, viewY);
        if (engine::ui::Panel* panel = scrollViews[r]->GetPanel()) panel->SetClipRegion({0.f, 0.f}, view);
        if (auto* collider = scrollViews[r]->GetGameObject()->GetComponent<engine::ui::Collider>()) collider->SetSize(view);
        // Relative to the scroll view's middle, so this is its top left corner, 4 units in: (-97,
        // 123) in the normal window.
        place(lists[r]->GetGameObject(), -view.x / 2 + 4.f, view.y / 2);
        if (scrollBars[r]) {
            place(scrollBars[r]->GetGameObject(), right - 12.f, viewY);
            resize(scrollBars[r]->GetGameObject(), 10.f, view.y);
        }
        // Lines already printed are resized here; later ones read the new clip size through
        // lineWidth.
        eachLine(lists[r].Get(), [&view](ChatMessageLine& line) { line.SetWidth(view.x - 8.f); });
        lists[r]->repositionNow = true;
    }
    if (chatInput) {
        GameObject* input = chatInput->GetGameObject();
        place(input, l.center.x, bottom + 27.f);
        resize(input, l.size.x - 20.f, 34.f);
        if (engine::ui::Label* text = chatInput->GetLabel()) {
            place(text->GetGameObject(), -(l.size.x - 20.f) / 2 + 8.f, 0.f);
            text->SetSize(static_cast<int>(l.size.x - 36.f), 28);
        }
    }
    updateLayers();
}

void ChatWindow::updateLayers() {
    const bool over = isShown && maximizeChatWindow;
    // The shared fade is the windows' too: the chat takes it only while maximised and gives back
    // only what it took.
    if (GameObject* fade = SceneManager::FadePanel.Get(); fade && over != fadeTaken) {
        fadeTaken = over;
        fade->SetActive(over);
        // While taken, the fade at 10 lies just under the chat at 11 and its lines at 12, and over
        // what is lower.
        if (auto* panel = fade->GetComponent<engine::ui::Panel>()) panel->SetDepth(over ? 10 : 5);
    }
    if (auto* panel = GetGameObject()->GetComponent<engine::ui::Panel>()) panel->SetDepth(maximizeChatWindow ? 11 : 5);
    for (auto& view : scrollViews) {
        if (engine::ui::Panel* panel = view ? view->GetPanel() : nullptr) panel->SetDepth(maximizeChatWindow ? 12 : 6);
    }
    ClientEvents::chatWindowMaximized.Emit(over);
}

void ChatWindow::selectTab(int index) {
    if (index < 0 || index >= 4 || !chatTab[index]) return;
    // A toggle that is already on has no change to report, so the handler is called directly to
    // show the room.
    if (chatTab[index]->Value()) OnTabChanged(index, true);
    else chatTab[index]->Set(true);
}

void ChatWindow::OnTabChanged(int index, bool on) {
    if (index < 0 || index >= 4) return;
    if (rooms[index]) rooms[index]->SetActive(on);
    // The tab being left only hides its room; everything below belongs to the tab being opened.
    if (!on) return;
    curTabIndex = index;
    if (chatInput) {
        const bool typing = index != static_cast<int>(ChatRoomType::Notifications);
        chatInput->GetGameObject()->SetActive(typing);
        if (typing) {
            if (auto* label = chatInput->GetLabel()) label->SetColor(inputColor(index));
        }
    }
    // These two read curTabIndex, so they must come after it is set: the room counts as read and
    // its waiting history starts to print.
    updateBlinking();
    checkLoadHistory();
}

void ChatWindow::checkLoadHistory() {
    const auto r = static_cast<size_t>(curTabIndex);
    // Only marks the room; Update does the printing. With an empty cache there is nothing to print
    // and the table is just laid out again.
    if (r < 4 && !loadHistoryCache[r].empty()) loadHistoriInProcess[r] = true;
    else if (r < 4) refreshList(static_cast<ChatRoomType>(r));
}

void ChatWindow::printMessage(ChatRoomType room, const ChatMessageRef& message) {
    const auto r = static_cast<size_t>(room);
    if (r >= 4 || !lists[r] || !message) return;
    GameObject* line = Helper::CreateChild(lists[r]->GetGameObject(), lineTemplate(message->MsgType), false);
    if (!line) return;
    // The name orders the list: the message's time, then the order of printing.
    static uint64_t printed = 0;
    // The longest key is 20 + 1 + 20 characters and a terminator, which fits. A time of 1500 on
    // the third print gives "00000000000000001500-0000000003".
    char key[48];
    std::snprintf(key, sizeof key, "%020lld-%010llu",
                  static_cast<long long>(message->Time.time_since_epoch().count()),
                  static_cast<unsigned long long>(++printed));
    line->SetName(key);
    ChatMessageLine* view = line->GetComponent<ChatMessageLine>();
    if (!view) view = line->AddComponent<ChatMessageLine>();
    // Must precede the reading of Text and Invite below, which depend on the message given here.
    view->Init(room, message, lineWidth(r));
    const std::string text = view->Text();
    // An open invitation joins the bookkeeping (which closes an older one of the same inviter).
    if (isInvitation(message->MsgType) && view->Invite() && InviteLineSeam::printed)
        InviteLineSeam::printed(message->MsgType, view->Invite());
    lists[r]->repositionNow = true;
    if (room == ChatRoomType::Common && chatMsgLastLine) {
        // The preview follows whatever Common line was printed last, history included.
        chatMsgLastLine->SetText(PreviewText(text, message->PrintSenderName && !ChatPlayer::IsNullOrEmpty(message->SenderPlayer)));
    }
}

void ChatWindow::refreshList(ChatRoomType room) {
    const auto r = static_cast<size_t>(room);
    if (r < 4 && lists[r]) lists[r]->repositionNow = true;
}

void ChatWindow::updateBlinking() {
    if (!isShown) {
        // While hidden no room counts as read: the bits stay and only the overall unread mark is
        // sent.
        ClientEvents::chatUnread.Emit(blinkingFlags != 0);
        return;
    }
    ClientEvents::chatUnread.Emit(false);
    // With tab 2 open, bits 0110 become 0010, so tab 1 turns gold and the others white.
    blinkingFlags &= ~(1u << static_cast<uint32_t>(curTabIndex));
    for (int r = 0; r < 4; ++r) {
        if (!chatTab[r]) continue;
        // An unread room's tab label turns to the highlight colour until the room is selected.
        if (auto* label = find<engine::ui::Label>(chatTab[r]->GetGameObject(), "Lbl")) {
            const bool unread = r != curTabIndex && (blinkingFlags & (1u << r));
            label->SetColor(unread ? TextThemeController::GetColorTheme(TextColorTheme::Gold) : glm::vec4(1.f));
        }
    }
}

void ChatWindow::OnSubmit() {
    if (!chatInput) return;
    const std::string input = chatInput->Value();
    const SubmitResult result = Submit(static_cast<ChatRoomType>(curTabIndex), input);
    switch (result) {
        // Both early returns skip the Unfocus at the end, so the player can go on typing.
        case SubmitResult::Nothing: return;
        case SubmitResult::OnlyAddressee: Helper::focusInput(chatInput.Get()); return;
        case SubmitResult::Sent:
            chatInput->SetValue("");
            // Following is switched on again so that the player's own line comes into view even
            // after scrolling back.
            scrollBarEndMode[static_cast<size_t>(curTabIndex)] = true;
            break;
        // The input keeps its text on a refusal, so the player can correct it and send again.
        default: ShowSubmitRefusal(result, input); break;
    }
    chatInput->Unfocus();
}
