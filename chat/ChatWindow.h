#pragma once
// ChatWindow's static part: the chat model. Four rooms with bounded histories, the registries of
// chat players (by IRC nick, by player id, by display name) with the self player, the unread
// marks, and the chat link. Everything else in the client posts chat lines and looks players up
// here. Main thread only; the link's thread reaches the model only through the link's hand-over.
//
// Who a guid belongs to: only the game server's records (AddChatPlayer) and the own player bind
// a guid to a record. A nick seen in chat that claims a bound guid is that player only when its
// name part is his; otherwise, and for a claim no record backs, it gets a record of its own,
// marked unverified and without a guid. Past a cap, offline records that nothing but the
// registries holds are evicted.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "chat/ChatMessage.h"
#include "chat/ChatPlayer.h"
#include "chat/ChatTypes.h"
#include "core/FifoQueue.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Signal.h"

class IrcController;
namespace engine::ui {
class Label;
class ScrollBar;
class ScrollView;
class Sprite;
class Table;
class TextInput;
class Toggle;
}  // namespace engine::ui

// The instance half (the component, content "GUI/Lobby/ChatWindow") is the lobby chat window:
// the four rooms under their tabs, the input, maximise, hide and settings, and the one-line
// preview of the newest Common line beside it. It prints what the model holds and sends through
// Submit; the model knows it only through lobbyView, so it stays testable without a window.
class ChatWindow : public engine::Component {
public:
    ENGINE_TYPE_NAME(ChatWindow)
    // The lobby's window while it exists.
    static engine::Ptr<ChatWindow> Instance;

    // ---- the window (static entries act on Instance when there is one) ----
    static void OnShowChatWindow();
    static bool IsShown() { return isShown; }
    static bool IsShownMaximize() { return isShown && maximizeChatWindow; }
    // Opens the chat on a room (2 Private, 0 Common, -1 the current tab) with the input
    // addressed to the player.
    static void WritePersonalMessage(const ChatPlayerRef& pPlayer, int pRoomIndex);
    static void OpenChatRoom(int pRoomIndex);
    static void UpdateChatFontSize();
    static void ReloadChatHistory();
    void OnHideChatWindowBtn();
    void OnMaximize(bool on);
    void OnTabChanged(int index, bool on);
    void OnSubmit();
    void OnChatMsgLastLineClick();
    // The settings button: the chat settings window, unless the controls are locked.
    void OnChatSettingsBtn();
    // Where the players' menu of a line with that many items opens, in the window's own space:
    // its top edge, high enough that the last item stays on the screen.
    glm::vec3 MenuPlace(size_t itemCount) const;
    // The preview of a Common line: the text without markup, cut at 54 characters with "...",
    // green up to the first space after the time stamp (and the name).
    static std::string PreviewText(const std::string& lineText, bool printsName);
    // Messages of a room waiting to be printed, and the lines printed so far.
    size_t PendingHistory(ChatRoomType room) const { return loadHistoryCache[static_cast<size_t>(room)].size(); }
    size_t PrintedLines(ChatRoomType room) const;
    engine::ui::TextInput* Input() const { return chatInput.Get(); }
    engine::ui::Label* LastLine() const { return chatMsgLastLine.Get(); }
    // Whether a room's list follows its end.
    bool FollowsEnd(ChatRoomType room) const { return scrollBarEndMode[static_cast<size_t>(room)]; }

    // Slots of the four rings (Common, Party, Private, Notifications); a ring keeps one fewer.
    static constexpr std::array<int, 4> historySlots{512, 32, 32, 64};
    // Before each push the Common history drops its oldest past this many.
    static constexpr int commonHistoryLimit = 400;
    static constexpr size_t registryPresize = 512;
    // Registered players past which unreferenced offline records are evicted.
    static size_t registryCap;

    // The lobby chat window's printing, installed by the window while it exists: print one
    // record into a room's list, refresh the unread marks.
    struct LobbyView {
        std::function<void(ChatRoomType, const ChatMessageRef&)> printMessage;
        std::function<void()> updateBlinking;
    };
    static LobbyView lobbyView;

    static std::unique_ptr<IrcController> chatController;
    static std::array<FifoQueue<ChatMessageRef>, 4> chatHistory;
    static std::unordered_map<std::string, ChatPlayerRef> chatPlayers;
    static std::unordered_map<int64_t, ChatPlayerRef> chatGuid2Players;
    static std::unordered_map<std::string, std::vector<ChatPlayerRef>> chatName2Players;
    static ChatPlayerRef selfChatPlayer;
    static std::string selfPlayerNameMask;
    static uint32_t blinkingFlags;
    static bool isShown;
    static bool maximizeChatWindow;
    static int curTabIndex;

    // ---- chat link ----
    // Connects the chat to the rest of the client: the main player's object starts it; the
    // scene manager's tick drains it every frame, its stop ends it on log-off and on quit, and
    // leaving a battle leaves the battle channel (ClientEvents). Called at start-up.
    static void InstallHooks();
    static void InitChat(const std::string& pPlayerName, bool pReconnect);
    static bool IsInited();
    static bool IsConnected();
    static void UpdateChat();
    static void OnJoinParty();
    static void OnLeaveParty();
    // The reset when the login scene is created.
    static void OnStartInit();

    // ---- players ----
    static void InitChatPlayersList(const std::string& pSelfPlayerName);
    static void OnPlayerStatusChanged(bool pOnline, const std::string& pChatNick, const std::string& pRealname);
    static ChatPlayerRef GetChatPlayer(const std::string& pChatNick, bool pCreate, bool pOnline);
    static ChatPlayerRef GetChatPlayer(int64_t pPlayerId, const std::string& pPlayerName);
    static ChatPlayerRef AddChatPlayer(const std::string& pPlayerName, int64_t pPlayerId);
    static ChatPlayerRef AddIgnoredChatPlayer(const std::string& pChatInfo);
    static ChatPlayerRef GetChatPlayerByName(const std::string& pPlayerName);
    static void SetChatPlayerByName(const std::string& pPlayerName, const ChatPlayerRef& pPlayer, bool pSetFirst);
    static std::string getAddresseeName(const std::string& pMessage);

    // ---- messages ----
    static void AddMessage(ChatRoomType pRoom, ChatSenderType pSenderType, const ChatPlayerRef& pSender,
                           const std::string& pMessage, bool pPrintSenderName);
    static void AddMessage(ChatRoomType pRoom, ChatSenderType pSenderType, ChatMsgType pMsgType,
                           const ChatPlayerRef& pSender, const std::string& pMessage, std::any pParam,
                           bool pPrintSenderName);
    static void OnMessage(ChatRoomType pRoom, const ChatMessageRef& pMessage);

    // ---- sending from the lobby chat window ----
    // What became of a submitted text: nothing (empty, or only the addressee, which stays in the
    // input), refused by one of the addressing rules (a dialog says why), or posted and sent.
    enum class SubmitResult { Nothing, OnlyAddressee, NoAddressee, NoParty, WrongAddressee, AddresseeOffline, Sent };
    // The addressing rules, then the own line posted to the tab's room and sent through the link
    // when there is one: Private to the addressee's nick, Party to the party channel, Common to
    // the common channel; the whole text goes out, the addressee included.
    static SubmitResult Submit(ChatRoomType pTab, const std::string& pInput);
    // The dialog of a refused text; nothing for the other results.
    static void ShowSubmitRefusal(SubmitResult pResult, const std::string& pInput);

    // The server's chat notice (text id 200), posted to Common and Notifications.
    static void PostServerNotice(const std::string& pText);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void showHide(bool state);
    void printMessage(ChatRoomType room, const ChatMessageRef& message);
    void refreshList(ChatRoomType room);
    void updateBlinking();
    void checkLoadHistory();
    void updateLayers();
    void selectTab(int index);
    float lineWidth(size_t room) const;

    engine::Ptr<engine::GameObject> animCont;
    engine::Ptr<engine::ui::Sprite> windowBG;
    engine::Ptr<engine::ui::Toggle> maximizeChk;
    engine::Ptr<engine::ui::TextInput> chatInput;
    engine::Connection languageConnection;  // the input's hint follows the language
    engine::Ptr<engine::ui::Label> chatMsgLastLine;
    std::array<engine::Ptr<engine::GameObject>, 4> rooms;
    std::array<engine::Ptr<engine::ui::ScrollView>, 4> scrollViews;
    std::array<engine::Ptr<engine::ui::Table>, 4> lists;
    std::array<engine::Ptr<engine::ui::ScrollBar>, 4> scrollBars;
    std::array<engine::Ptr<engine::ui::Toggle>, 4> chatTab;
    std::array<bool, 4> scrollBarEndMode{true, true, true, true};
    std::array<std::vector<ChatMessageRef>, 4> loadHistoryCache;
    std::array<size_t, 4> printedFromCache{};
    std::array<bool, 4> loadHistoriInProcess{};
    int needTabIndex = -1;
    bool fadeTaken = false;
    bool writePending = false;
    ChatPlayerRef writeTo;
    int writeRoom = -1;

    static ChatPlayerRef addChatPlayer(const std::string& pChatNick, bool pOnline, const std::string& pRealname);
    static void addMessage(ChatRoomType pRoom, const ChatMessageRef& pMessage);
    static void evictUnreferenced();
    static size_t nextEvictionAt;
};
