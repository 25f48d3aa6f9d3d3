/*
 * Drives the static chat state of ChatWindow through its entry points: posted messages, status
 * changes, server notifications, the login and the ignore list. A message passes the empty and
 * ignore checks, lands in its room's history, may set that room's unread bit, and reaches the
 * view's callbacks only in the lobby. Player records can be found by nick, by name and by guid,
 * and much of the code checks which record a nick may claim. A guid read from a nick counts for
 * nothing until the game server has named that player. The state is static and outlives a test, so
 * what a test changes beyond the fixture's care it puts back itself.
 */
#include "chat/ChatWindow.h"

#include <gtest/gtest.h>

#include <ctime>

#include "core/Helper.h"
#include "core/SceneManager.h"
#include "net/PacketsReceiver.h"
#include "tests/chat/ChatTestSupport.h"

namespace {

using chat::testing::ChatTest;

// Starts in the lobby and replaces the view by two callbacks that record what would be shown, so
// the tests can tell a message that was stored from one that was also printed.
class ChatModelTest : public ChatTest {
protected:
    void SetUp() override {
        ChatTest::SetUp();
        SceneManager::gameMode = GameMode::Lobby;
        ChatWindow::lobbyView.printMessage = [this](ChatRoomType room, const ChatMessageRef& m) {
            printed.emplace_back(room, m->Message);
        };
        ChatWindow::lobbyView.updateBlinking = [this] { ++blinkRefreshes; };
    }
    // The view's callbacks capture this fixture, and one test hangs a lambda on the neighbours
    // that refers to its own local list. Both are static and must be emptied before those objects
    // are gone, or a later call would reach dead memory.
    void TearDown() override {
        ChatWindow::lobbyView = {};
        IrcController::neighbours = {};
        ChatTest::TearDown();
    }
    // The room's enum value is the index into the histories. The same number is the room's bit in
    // blinkingFlags: Common is bit 0, Party bit 1 and Private bit 2.
    static size_t historySize(ChatRoomType room) {
        return static_cast<size_t>(ChatWindow::chatHistory[static_cast<size_t>(room)].Size());
    }
    static void post(ChatRoomType room, const std::string& text, const ChatPlayerRef& sender = nullptr,
                     ChatSenderType kind = ChatSenderType::Player) {
        ChatWindow::AddMessage(room, kind, sender, text, true);
    }

    std::vector<std::pair<ChatRoomType, std::string>> printed;
    int blinkRefreshes = 0;
};

// Each history drops from the front once it is full. The texts are running numbers, so the front
// shows how many were lost: Private gets 0 to 39 and keeps 31, which leaves 9 as the oldest and 39
// as the newest.
TEST_F(ChatModelTest, HistoriesKeepTheirNewestMessages) {
    struct Case {
        ChatRoomType room;
        int posted;
        size_t kept;
    };
    const Case cases[] = {
        {ChatRoomType::Common, 402, 401},
        {ChatRoomType::Party, 32, 31},
        {ChatRoomType::Private, 40, 31},
        {ChatRoomType::Notifications, 64, 63},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.posted; ++i) post(c.room, std::to_string(i));
        const auto& history = ChatWindow::chatHistory[static_cast<size_t>(c.room)];
        EXPECT_EQ(static_cast<size_t>(history.Size()), c.kept);
        EXPECT_EQ(history.Back()->Message, std::to_string(c.posted - 1));
        // The oldest number left is the count posted minus the count kept, for example 402 - 401 =
        // 1 in Common.
        EXPECT_EQ(history.Front()->Message, std::to_string(c.posted - static_cast<int>(c.kept)));
    }
}

TEST_F(ChatModelTest, DropsEmptyTextsAndIgnoredSendersButForPartyNotices) {
    ChatPlayerRef ignored = ChatWindow::AddChatPlayer("Bully", 66);
    ignored->Ignored(true);
    // The sender is null here, so the empty text alone is the reason for the drop.
    post(ChatRoomType::Common, "");
    post(ChatRoomType::Common, "hi", ignored);
    post(ChatRoomType::Private, "hi", ignored);
    post(ChatRoomType::Party, "hi", ignored);
    EXPECT_EQ(historySize(ChatRoomType::Common) + historySize(ChatRoomType::Private) + historySize(ChatRoomType::Party), 0u);
    EXPECT_EQ(ChatWindow::blinkingFlags, 0u);
    // Notices that a party member came or left concern the party, not what the player wrote, so
    // they get through although he is ignored.
    post(ChatRoomType::Party, "Bully left", ignored, ChatSenderType::NotificationBad);
    post(ChatRoomType::Party, "Bully joined", ignored, ChatSenderType::NotificationGood);
    EXPECT_EQ(historySize(ChatRoomType::Party), 2u);
    // Only the Party bit is set, so the dropped messages in the other rooms left no mark.
    EXPECT_EQ(ChatWindow::blinkingFlags, 1u << 1);
}

TEST_F(ChatModelTest, MarksUnreadRoomsButNotAnnouncementsOrNotifications) {
    post(ChatRoomType::Common, "topic", nullptr, ChatSenderType::Announcement);
    post(ChatRoomType::Notifications, "you won", nullptr, ChatSenderType::ServerNotification);
    EXPECT_EQ(ChatWindow::blinkingFlags, 0u);
    // Not marking a room as unread is separate from storing and printing.
    EXPECT_EQ(printed.size(), 2u) << "both are stored and printed";
    post(ChatRoomType::Private, "psst");
    EXPECT_EQ(ChatWindow::blinkingFlags, 1u << 2);
    // One refresh in total, from the private message. The two messages that set no bit did not ask
    // for one either.
    EXPECT_EQ(blinkRefreshes, 1);

    SceneManager::gameMode = GameMode::Battlefield;
    post(ChatRoomType::Common, "in battle");
    EXPECT_EQ(printed.size(), 3u) << "outside the lobby messages are only stored";
    EXPECT_EQ(historySize(ChatRoomType::Common), 2u);
    // The bit is set outside the lobby as well, so the room shows as unread on return, and the
    // earlier Private bit survives because new bits are added to the old ones.
    EXPECT_EQ(ChatWindow::blinkingFlags, (1u << 2) | 1u);
}

// One call has to fill two histories, and the sender's name must be printed in both.
TEST_F(ChatModelTest, TheServerNoticeGoesToCommonAndNotifications) {
    ChatWindow::PostServerNotice("Double experience at 2-3");
    for (ChatRoomType room : {ChatRoomType::Common, ChatRoomType::Notifications}) {
        const auto m = ChatWindow::chatHistory[static_cast<size_t>(room)].Back();
        ASSERT_TRUE(m);
        EXPECT_EQ(m->SenderType, ChatSenderType::Server);
        EXPECT_TRUE(m->PrintSenderName);
        EXPECT_EQ(m->Message, "Double experience at 2-3");
    }
}

TEST_F(ChatModelTest, TheServersChatNoticeReachesTheChatAndOtherTextsDoNot) {
    using engine::peer::Value;
    // Knows a single key and returns nullopt for the others, so a text in the chat can only come
    // from the notification with number 200.
    Helper::SetLocalizer([](std::string_view key) -> std::optional<std::string> {
        if (key == "NotificationText_200") return "Box of {0} for levels {1}";
        return std::nullopt;
    });
    // The first value of the row is the number of the notification. Number 0 brings its own text
    // and must stay out of the chat.
    PacketsReceiver::OnNotification(1, Value::MakeRow({Value::Int32(0), Value::String("Maintenance at noon")}));
    EXPECT_EQ(historySize(ChatRoomType::Common) + historySize(ChatRoomType::Notifications), 0u);
    // Number 200 picks the key "NotificationText_200". The value 5 fills {0}, and 3 and 7 are
    // joined to the range "3-7" for {1}.
    PacketsReceiver::OnNotification(1, Value::MakeRow({Value::Int32(200), Value::Int32(5), Value::Int32(3), Value::Int32(7)}));
    for (ChatRoomType room : {ChatRoomType::Common, ChatRoomType::Notifications}) {
        ASSERT_EQ(historySize(room), 1u);
        const auto m = ChatWindow::chatHistory[static_cast<size_t>(room)].Back();
        EXPECT_EQ(m->Message, "Box of 5 for levels 3-7");
        EXPECT_EQ(m->SenderType, ChatSenderType::Server);
        // The message has no player behind it, so the name to print has to come from the sender
        // kind.
        EXPECT_TRUE(ChatPlayer::IsNullOrEmpty(m->SenderPlayer));
        EXPECT_TRUE(m->PrintSenderName);
    }
    // The localizer and the queue are static, so both are cleared here to keep them from leaking
    // into the next test.
    Helper::SetLocalizer(nullptr);
    SceneManager::textNotificationsQueue.clear();
}

// OnStartInit runs at each login. It empties the Party, Private and Notifications histories and
// resets the tab, the unread bits and the name mask, but keeps the Common history and the player
// records with their flags.
TEST_F(ChatModelTest, ALoginKeepsCommonHistoryAndPlayers) {
    ChatPlayerRef friendPlayer = ChatWindow::AddChatPlayer("Friend", 7);
    friendPlayer->Ignored(true);
    post(ChatRoomType::Common, "kept");
    for (ChatRoomType room : {ChatRoomType::Party, ChatRoomType::Private, ChatRoomType::Notifications}) post(room, "gone");
    // Tab and mask get values other than their defaults first, since otherwise the checks after
    // the login would pass without any reset.
    ChatWindow::curTabIndex = 2;
    ChatWindow::selfPlayerNameMask = "'me'";
    ChatWindow::OnStartInit();
    EXPECT_EQ(historySize(ChatRoomType::Common), 1u);
    EXPECT_EQ(historySize(ChatRoomType::Party) + historySize(ChatRoomType::Private) +
                  historySize(ChatRoomType::Notifications),
              0u);
    // An empty name makes this a pure search by guid, so the record found is the old one and not a
    // new one.
    EXPECT_EQ(ChatWindow::GetChatPlayer(7, ""), friendPlayer);
    EXPECT_TRUE(friendPlayer->Ignored());
    EXPECT_EQ(ChatWindow::blinkingFlags, 0u);
    EXPECT_EQ(ChatWindow::curTabIndex, 0);
    EXPECT_EQ(ChatWindow::selfPlayerNameMask, "");
    EXPECT_TRUE(ChatWindow::isShown);
    GlobalSettings::SetBool("ShowChatWindow", false);
    // The setting is read again on each start, so a second login is enough for it to take effect.
    ChatWindow::OnStartInit();
    EXPECT_FALSE(ChatWindow::isShown);
}

// A name maps to a list of records, and a search by name gives the first of them. AddChatPlayer
// appends, so the earlier "Twin" wins until another one is moved to the front.
TEST_F(ChatModelTest, PlayersSharingANameResolveToTheFirstUntilAPrefillPutsAnotherFirst) {
    ChatPlayerRef first = ChatWindow::AddChatPlayer("Twin", 1);
    ChatPlayerRef second = ChatWindow::AddChatPlayer("Twin", 2);
    EXPECT_EQ(ChatWindow::GetChatPlayerByName("Twin"), first);
    // With true the record goes to the front of the list; with false, as below, a record already
    // listed stays where it is.
    ChatWindow::SetChatPlayerByName("Twin", second, true);
    EXPECT_EQ(ChatWindow::GetChatPlayerByName("Twin"), second);
    ChatWindow::SetChatPlayerByName("Twin", second, false);
    EXPECT_EQ(ChatWindow::GetChatPlayerByName("Twin"), second) << "already there: unchanged";
    // Still two entries after three registrations of the second player: he was moved, not added
    // again.
    EXPECT_EQ(ChatWindow::chatName2Players["Twin"].size(), 2u);
    EXPECT_TRUE(ChatPlayer::IsNullOrEmpty(ChatWindow::GetChatPlayerByName("")));
    EXPECT_TRUE(ChatPlayer::IsNullOrEmpty(ChatWindow::GetChatPlayerByName("Nobody")));
}

// A guid must be above zero. Refused ids and failed searches give back the empty player, so
// callers test with IsNullOrEmpty.
TEST_F(ChatModelTest, FindsPlayersByIdAndRefusesInvalidIds) {
    EXPECT_TRUE(ChatPlayer::IsNullOrEmpty(ChatWindow::AddChatPlayer("Zero", 0)));
    EXPECT_TRUE(ChatPlayer::IsNullOrEmpty(ChatWindow::AddChatPlayer("Negative", -5)));
    EXPECT_TRUE(ChatPlayer::IsNullOrEmpty(ChatWindow::GetChatPlayer(9, "")));
    // The same guid was not found one line above with an empty name. With a name the call creates
    // the record, and its nick is built as name, bar, guid.
    ChatPlayerRef made = ChatWindow::GetChatPlayer(9, "Nine");
    EXPECT_EQ(made->ChatNick(), "Nine|9");
    EXPECT_EQ(ChatWindow::GetChatPlayer("Nine|9", false, false), made);
    // A known guid is not registered twice: the record stays the same object and takes the new
    // name, so references held elsewhere see it as well.
    EXPECT_EQ(ChatWindow::AddChatPlayer("Renamed", 9), made);
    EXPECT_EQ(made->PlayerName(), "Renamed");
    EXPECT_TRUE(ChatPlayer::IsNullOrEmpty(ChatWindow::GetChatPlayer("Unknown|1", false, false)));
}

// A nick with underscores behind the guid is what a player gets when his own nick is taken. As
// long as the bound record is not online, such a nick with matching name and guid leads to that
// record, which takes over the new nick.
TEST_F(ChatModelTest, ABoundPlayerUnderAFallbackNickKeepsHisRecordAndFriendsHear) {
    std::vector<std::pair<int64_t, std::string>> renames;
    IrcController::neighbours.playerChangeName = [&](int64_t id, const std::string& name) { renames.emplace_back(id, name); };
    ChatPlayerRef pilot = ChatWindow::AddChatPlayer("Pilot", 4711);
    // The second argument lets the call create a record and the third marks it online. No new
    // record appears here, because the nick fits the pilot.
    ChatPlayerRef seen = ChatWindow::GetChatPlayer("Pilot|4711_", true, true);
    EXPECT_EQ(seen, pilot);
    EXPECT_EQ(pilot->ChatNick(), "Pilot|4711_");
    EXPECT_EQ(pilot->PlayerName(), "Pilot");
    EXPECT_TRUE(pilot->Online());
    // Exactly one notice goes to the neighbours, with the guid and the unchanged display name.
    ASSERT_EQ(renames.size(), 1u);
    EXPECT_EQ(renames[0], std::make_pair(int64_t{4711}, std::string("Pilot")));
}

TEST_F(ChatModelTest, AFallbackNickTakesABoundRecordOnlyWhileItsOwnNickIsAway) {
    SetOwnGuid(42);
    ChatWindow::InitChatPlayersList("Me");
    ChatPlayerRef pal = ChatWindow::AddChatPlayer("Pal", 7);
    ChatWindow::OnPlayerStatusChanged(true, "Pal|7", "Pal|");
    // Pal is online under his own nick: the fallback is someone else.
    ChatWindow::OnPlayerStatusChanged(true, "Pal|7_", "Pal|");
    // With both flags false the call only searches, so it cannot disturb what it checks.
    ChatPlayerRef fallback = ChatWindow::GetChatPlayer("Pal|7_", false, false);
    EXPECT_NE(fallback, pal);
    EXPECT_TRUE(fallback->Unverified());
    EXPECT_EQ(pal->ChatNick(), "Pal|7");
    // The own record is never taken, online or not.
    ChatWindow::selfChatPlayer->Online(false);
    ChatWindow::OnPlayerStatusChanged(true, "Me|42_", "Me|");
    EXPECT_NE(ChatWindow::GetChatPlayer("Me|42_", false, false), ChatWindow::selfChatPlayer);
    EXPECT_EQ(ChatWindow::selfChatPlayer->ChatNick(), "Me|42");

    // Away, his record follows him to another fallback, and back to his own nick.
    ChatWindow::OnPlayerStatusChanged(false, "Pal|7", "");
    ChatWindow::OnPlayerStatusChanged(true, "Pal|7__", "Pal|");
    // The offline event just before made the difference: the same kind of nick was refused while
    // Pal was online.
    EXPECT_EQ(ChatWindow::GetChatPlayer("Pal|7__", false, false), pal);
    EXPECT_EQ(pal->ChatNick(), "Pal|7__");
    // The nick changes back without an offline event in between, so a player's own nick wins over
    // the fallback he was using.
    ChatWindow::OnPlayerStatusChanged(true, "Pal|7", "Pal|");
    EXPECT_EQ(pal->ChatNick(), "Pal|7");
    EXPECT_NE(ChatWindow::GetChatPlayer("Pal|7__", false, false), pal) << "the old fallback names him no more";
}

// A realname is free text from the sender, so it is not taken as a display name if it equals that
// of a bound player or a special sender. Case makes no difference: "pal" is refused like "Pal".
// The player then appears under his nick.
TEST_F(ChatModelTest, ARealnameNeverShowsABoundPlayersNameOrASpecialSender) {
    ChatPlayerRef pal = ChatWindow::AddChatPlayer("Pal", 7);
    const struct {
        std::string nick;
        std::string realname;
    } cases[] = {
        {"Mallory", "Pal|"},
        {"Mallory2", "pal|"},
        {"Mallory3", "SUPPORT|"},
        {"Mallory4", "Admin|"},
        {"Mallory5", Helper::Localize("ChatPlayer_Server") + "|"},
    };
    for (const auto& c : cases) {
        ChatWindow::OnPlayerStatusChanged(true, c.nick, c.realname);
        EXPECT_EQ(ChatWindow::GetChatPlayer(c.nick, false, false)->PlayerName(), c.nick) << c.realname;
    }
    // The refused names must not have entered the name index either, where they could have come up
    // in place of the real Pal.
    EXPECT_EQ(ChatWindow::GetChatPlayerByName("Pal"), pal);
    // A realname taken before the game server names the player is given back to its nick.
    ChatWindow::OnPlayerStatusChanged(true, "Early", "Scout|");
    ChatPlayerRef early = ChatWindow::GetChatPlayer("Early", false, false);
    ASSERT_EQ(early->PlayerName(), "Scout");
    // Binding guid 8 to "Scout" takes the name from the unbound record that had it first, so the
    // order of arrival gives no lasting claim.
    ChatPlayerRef scout = ChatWindow::AddChatPlayer("Scout", 8);
    EXPECT_EQ(early->PlayerName(), "Early");
    EXPECT_EQ(ChatWindow::GetChatPlayerByName("Scout"), scout);
}

// Each nick is new and stays online, so sparing the online records would let the registry grow
// with the flood. The cap has to win over the online flag.
TEST_F(ChatModelTest, TheRegistryCapHoldsAgainstAFloodOfOnlineSenders) {
    ChatWindow::registryCap = 100;
    ChatPlayerRef pal = ChatWindow::AddChatPlayer("Pal", 7);
    size_t most = 0;
    for (int i = 0; i < 5000; ++i) {
        ChatWindow::OnPlayerStatusChanged(true, "Flood" + std::to_string(i) + "|" + std::to_string(100000 + i), "x|");
        // The size is taken after each event, since a look at the end alone would miss a peak in
        // between.
        most = std::max(most, ChatWindow::chatPlayers.size());
    }
    // One record above the cap of 100 is tolerated.
    EXPECT_LE(most, 101u);
    EXPECT_EQ(ChatWindow::GetChatPlayer(7, ""), pal) << "a record someone holds stays";
    // The cap is static, so the value for the other tests is put back.
    ChatWindow::registryCap = 4096;
}

TEST_F(ChatModelTest, AGuidInANickIsOnlyAClaim) {
    SetOwnGuid(42);
    ChatWindow::InitChatPlayersList("Me");
    ChatPlayerRef self = ChatWindow::selfChatPlayer;
    ChatPlayerRef pal = ChatWindow::AddChatPlayer("Pal", 7);
    // The ignore flag shows whether a claimant was mixed up with Pal: it must stay on Pal's record
    // and have no effect on the other.
    pal->Ignored(true);
    struct Case {
        const char* why;
        std::string nick;
        std::string realname;
    };
    const Case cases[] = {
        {"a friend's guid under another name", "Mallory|7", "Pal|"},
        {"the own guid under another name", "Mallory|42", "Me|"},
        {"the own guid under the own name part", "Me|42_", "Me|"},
        {"a guid no record backs", "Nobody|99", "Nobody|"},
    };
    // Each row must end in a separate record that is marked unverified, has no guid and shows its
    // name without an id.
    for (const Case& c : cases) {
        ChatWindow::OnPlayerStatusChanged(true, c.nick, c.realname);
        ChatPlayerRef claimant = ChatWindow::GetChatPlayer(c.nick, false, false);
        EXPECT_NE(claimant, pal) << c.why;
        EXPECT_NE(claimant, self) << c.why;
        EXPECT_TRUE(claimant->Unverified()) << c.why;
        EXPECT_EQ(claimant->Guid(), ChatPlayer::unknownPlayerGuid) << c.why;
        EXPECT_EQ(claimant->NameIdString(), claimant->PlayerName()) << c.why << ": shows no id";
    }
    // The searches by guid still lead to the real owners after the claims, so none of them
    // replaced an entry.
    EXPECT_EQ(ChatWindow::GetChatPlayer(7, ""), pal);
    EXPECT_EQ(ChatWindow::GetChatPlayer(42, ""), self);
    EXPECT_EQ(pal->ChatNick(), "Pal|7");
    EXPECT_EQ(pal->PlayerName(), "Pal");
    EXPECT_TRUE(pal->Ignored());
    EXPECT_EQ(self->ChatNick(), "Me|42");
    EXPECT_EQ(self->PlayerName(), "Me");
    // A message of the impostor is not the friend's: the friend stays ignored, the impostor not.
    ChatWindow::OnMessage(ChatRoomType::Common, ChatMessage::FromNick("Mallory|7", "I am Pal"));
    // The count is the proof: a message tied to Pal's ignored record would have been dropped and
    // left the history empty.
    EXPECT_EQ(historySize(ChatRoomType::Common), 1u);

    // When the game server names the guid, the waiting record with that very nick becomes his.
    ChatPlayerRef nobody = ChatWindow::GetChatPlayer("Nobody|99", false, false);
    // AddChatPlayer gives back the very object that was waiting, so messages and references that
    // already point to it now belong to the bound player.
    EXPECT_EQ(ChatWindow::AddChatPlayer("Nobody", 99), nobody);
    EXPECT_FALSE(nobody->Unverified());
    EXPECT_EQ(nobody->Guid(), 99);
    EXPECT_TRUE(nobody->Online());
}

TEST_F(ChatModelTest, ARealnameNamesOnlyUnboundRecords) {
    ChatPlayerRef pal = ChatWindow::AddChatPlayer("Pal", 7);
    // The record is bound to guid 7, so only the game server names it and the realname is passed
    // over as a whole.
    ChatWindow::OnPlayerStatusChanged(true, "Pal|7", "Evil\r\nName|");
    EXPECT_EQ(pal->PlayerName(), "Pal");
    // A control character in a name turns into a space, which is why the expected name ends in
    // one. The bar also ends the hex escape; a hex digit in its place would be read as part of it.
    ChatWindow::OnPlayerStatusChanged(true, "Guest", "Visitor\x01|x");
    EXPECT_EQ(ChatWindow::GetChatPlayer("Guest", false, false)->PlayerName(), "Visitor ");
    // A bar at the very start does not separate anything, as there would be no name before it. The
    // whole text is then the name.
    ChatWindow::OnPlayerStatusChanged(true, "Bar", "|leading");
    EXPECT_EQ(ChatWindow::GetChatPlayer("Bar", false, false)->PlayerName(), "|leading");
    // Going offline clears the flag but leaves the record to be found.
    ChatWindow::OnPlayerStatusChanged(false, "Guest", "");
    EXPECT_FALSE(ChatWindow::GetChatPlayer("Guest", false, false)->Online());
}

// Past the cap, offline records go unless something still refers to them. The survivors checked
// are held by a local reference, or by a message in the history in the case of "Speaker".
TEST_F(ChatModelTest, EvictsOfflineRecordsNothingHoldsPastTheCap) {
    ChatWindow::registryCap = 50;
    ChatPlayerRef held = ChatWindow::GetChatPlayer("Held", true, false);
    ChatPlayerRef online = ChatWindow::GetChatPlayer("Online", true, true);
    ChatPlayerRef bound = ChatWindow::AddChatPlayer("Friend", 5);
    bound.reset();  // held only by the registries, like any other offline record
    ChatWindow::AddIgnoredChatPlayer("Ignored");
    ChatWindow::OnMessage(ChatRoomType::Common, ChatMessage::FromNick("Speaker", "hello"));
    // "Speaker" is offline now and no variable here refers to him, so only his message in the
    // Common history keeps the record.
    ChatWindow::OnPlayerStatusChanged(false, "Speaker", "");
    for (int i = 0; i < 200; ++i) ChatWindow::OnPlayerStatusChanged(false, "Passer" + std::to_string(i), "");
    // 200 passers run against a cap of 50, with the same tolerance of one as in the flood test.
    EXPECT_LE(ChatWindow::chatPlayers.size(), 51u);
    for (const char* kept : {"Held", "Online", "Speaker"}) {
        EXPECT_FALSE(ChatPlayer::IsNullOrEmpty(ChatWindow::GetChatPlayer(kept, false, false))) << kept;
    }
    EXPECT_TRUE(ChatPlayer::IsNullOrEmpty(ChatWindow::GetChatPlayer("Passer0", false, false)));
    // Nick and name are separate indexes, and an evicted record has to leave both. One left in the
    // name index would still be found.
    EXPECT_TRUE(ChatPlayer::IsNullOrEmpty(ChatWindow::GetChatPlayerByName("Passer0")));
    ChatWindow::registryCap = 4096;
}

// Hour 0 is shown as 12, hour 12 stays 12 and hour 23 becomes 11. The stamp has no mark for
// morning or afternoon and ends in a space, so the name can follow directly.
TEST_F(ChatModelTest, StampsMessagesOnTheTwelveHourClock) {
    struct Case {
        int hour, minute, second;
        const char* stamp;
    };
    const Case cases[] = {{0, 5, 9, "[12:05:09] "}, {9, 30, 0, "[09:30:00] "}, {12, 0, 1, "[12:00:01] "}, {23, 59, 59, "[11:59:59] "}};
    for (const Case& c : cases) {
        std::tm local{};
        // tm_year counts from 1900 and tm_mon from 0, so month 5 is June.
        local.tm_year = 2026 - 1900;
        local.tm_mon = 5;
        local.tm_mday = 1;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_sec = c.second;
        // With -1 mktime finds out itself whether daylight saving time applies. The 0 from the
        // initialisation would claim standard time and could shift the stamp by an hour.
        local.tm_isdst = -1;
        ChatMessage m;
        // mktime reads the fields as local time, so the stamp only matches in any time zone if
        // TimeStamp converts back to local time too.
        m.Time = std::chrono::system_clock::from_time_t(std::mktime(&local));
        EXPECT_EQ(m.TimeStamp(), c.stamp);
    }
}

// An addressee counts only if the text begins with a quote and a second one closes it. A quoted
// name further back is ordinary text, and both an empty pair and a missing end give an empty name.
TEST_F(ChatModelTest, ReadsTheAddresseeOfAMessage) {
    struct Case {
        const char* text;
        const char* name;
    };
    const Case cases[] = {
        {"'Pilot' hello", "Pilot"}, {"''hello", ""}, {"'Pilot hello", ""}, {"hello 'Pilot'", ""}, {"'P'", "P"},
    };
    for (const Case& c : cases) EXPECT_EQ(ChatWindow::getAddresseeName(c.text), c.name) << c.text;
}

TEST_F(ChatModelTest, TheIgnoreListRegistersItsPlayers) {
    // An entry is a nick, optionally followed by a guid and a display name, parted by bars. It
    // must be in the settings before InitChatPlayersList, which turns the list into records.
    GlobalSettings::SetList("ChatIgnoreList",
                            std::make_shared<GlobalSettings::List>(GlobalSettings::List{"Pest|31", "Loner", "Pest2|32|Pest Two"}));
    SetOwnGuid(42);
    ChatWindow::InitChatPlayersList("Me");
    ChatPlayerRef pest = ChatWindow::GetChatPlayer(31, "");
    ASSERT_FALSE(ChatPlayer::IsNullOrEmpty(pest));
    EXPECT_TRUE(pest->Ignored());
    // The third part is the name the player is found by, not the "Pest2" from his nick.
    EXPECT_EQ(ChatWindow::GetChatPlayerByName("Pest Two")->Guid(), 32);
    EXPECT_TRUE(ChatPlayer::IsNullOrEmpty(ChatWindow::GetChatPlayer("Loner", false, false)))
        << "an entry without id stays unregistered";
    EXPECT_EQ(ChatWindow::selfChatPlayer->ChatNick(), "Me|42");
    // The own record starts online, while a player from the ignore list is offline until a status
    // event says otherwise.
    EXPECT_TRUE(ChatWindow::selfChatPlayer->Online());
    EXPECT_FALSE(pest->Online());
}

}  // namespace
