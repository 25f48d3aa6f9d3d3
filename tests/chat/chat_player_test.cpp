/*
 * Checks a single player record without the registry: how it is read from a nick or an ignore list
 * entry, how it names itself, and when it counts as online. It also covers the way to the nick,
 * where PreprocessName filters a display name and NickFor adds the guid and cuts to the length
 * set. The two directions fit together: Parse accepts the underscores for which NickFor leaves
 * room. The localizer and the friends source are static hooks, so a test that sets one clears it
 * at its end.
 */
#include "chat/ChatPlayer.h"

#include <gtest/gtest.h>

#include "chat/IrcController.h"
#include "core/Helper.h"
#include "engine/irc/IrcMessage.h"
#include "engine/testing/LogCapture.h"
#include "tests/chat/ChatTestSupport.h"

namespace {

using chat::testing::ChatTest;

class ChatPlayerTest : public ChatTest {};

// The last bar parts name and guid, so "a|b|4711" gives the name "a|b". A bad guid becomes -1
// while the name before the bar is kept, and a bar at the very start parts nothing. Special
// senders are matched by exact case: "SUPPORT" is support, "support" a player. An empty nick
// counts as the server. The largest 64-bit number is still a guid; one more is out of range.
TEST_F(ChatPlayerTest, ParsesNicks) {
    struct Case {
        std::string nick;
        std::string name;
        int64_t guid;
        ChatSenderType kind;
    };
    const Case cases[] = {
        {"Pilot_2|4711", "Pilot_2", 4711, ChatSenderType::Player},
        {"Pilot_2|4711_", "Pilot_2", 4711, ChatSenderType::Player},
        {"Pilot_2|4711__", "Pilot_2", 4711, ChatSenderType::Player},
        {"a|b|4711", "a|b", 4711, ChatSenderType::Player},
        {"Pilot|", "Pilot", -1, ChatSenderType::Player},
        {"Pilot|abc", "Pilot", -1, ChatSenderType::Player},
        {"|4711", "|4711", -1, ChatSenderType::Player},
        {"Pilot", "Pilot", -1, ChatSenderType::Player},
        {"SUPPORT", "SUPPORT", -1, ChatSenderType::Support},
        {"Announcement", "Announcement", -1, ChatSenderType::Announcement},
        {"SERVER", "SERVER", -1, ChatSenderType::Server},
        {"Admin", "Admin", -1, ChatSenderType::Administrator},
        {"Administrator", "Administrator", -1, ChatSenderType::Administrator},
        {"support", "support", -1, ChatSenderType::Player},
        {"", "", -1, ChatSenderType::Server},
        // A guid is digits only, within range.
        {"P|+4711", "P", -1, ChatSenderType::Player},
        {"P|-4711", "P", -1, ChatSenderType::Player},
        {"P| 4711", "P", -1, ChatSenderType::Player},
        {"P|9223372036854775807", "P", INT64_MAX, ChatSenderType::Player},
        {"P|9223372036854775808", "P", -1, ChatSenderType::Player},
        {"P|12_3", "P", -1, ChatSenderType::Player},
    };
    for (const Case& c : cases) {
        ChatPlayer p;
        // Name and flag are set beforehand so that the checks below can tell values left alone
        // from values reset.
        p.PlayerName("kept");
        p.Online(true);
        p.Parse(c.nick);
        EXPECT_EQ(p.ChatNick(), c.nick);
        EXPECT_EQ(p.Name(), c.name) << c.nick;
        EXPECT_EQ(p.Guid(), c.guid) << c.nick;
        EXPECT_EQ(p.PlayerType(), c.kind) << c.nick;
        EXPECT_TRUE(p.Online()) << "Parse leaves the flags";
        EXPECT_EQ(p.StoredPlayerName(), "kept") << "Parse leaves the display name";
    }
}

// Only the first two bars split an entry, so "Pilot|4711|a|b" has the display name "a|b"; without
// a third part the name of the nick is shown. The nick is rebuilt from name and guid, which drops
// a trailing underscore, or the whole second part if it is no number. An empty entry is not
// ignored, although the call asks for it.
TEST_F(ChatPlayerTest, ReadsIgnoreListEntries) {
    struct Case {
        std::string entry;
        std::string nick;
        int64_t guid;
        std::string displayName;
        bool ignored;
    };
    const Case cases[] = {
        {"Pilot", "Pilot", -1, "Pilot", true},
        {"Pilot|4711", "Pilot|4711", 4711, "Pilot", true},
        {"Pilot|4711_", "Pilot|4711", 4711, "Pilot", true},
        {"Pilot|4711|\u041F\u0438\u043B\u043E\u0442", "Pilot|4711", 4711, "\u041F\u0438\u043B\u043E\u0442", true},
        {"Pilot|x|\u041F\u0438\u043B\u043E\u0442", "Pilot", -1, "\u041F\u0438\u043B\u043E\u0442", true},
        {"Pilot|4711|a|b", "Pilot|4711", 4711, "a|b", true},
        {"", "", -1, "", false},
    };
    for (const Case& c : cases) {
        ChatPlayer p;
        p.Online(true);
        p.ParseIgnore(c.entry, true);
        EXPECT_EQ(p.ChatNick(), c.nick) << c.entry;
        EXPECT_EQ(p.Guid(), c.guid) << c.entry;
        EXPECT_EQ(p.PlayerName(), c.displayName) << c.entry;
        EXPECT_EQ(p.Ignored(), c.ignored) << c.entry;
        // Reads the flag itself, because Online() can also be true through the friends source.
        EXPECT_FALSE(p.CheckFlag(ChatPlayerFlags::Online)) << "the flags start over";
    }
}

// Cyrillic is transliterated, other characters that do not fit are dropped, and a name that would
// start with a digit gets an underscore in front. The dash depends on the start: "-Pilot-2" keeps
// both as underscores, "Pilot-2" loses its own. Line breaks have to go because IRC ends a command
// at them, and the rest of the name would be sent as a new one.
TEST_F(ChatPlayerTest, MakesNickSafeNamesThatServersAccept) {
    struct Case {
        std::string name;
        std::string safe;
    };
    const Case cases[] = {
        {"-Pilot-2", "_Pilot_2"},
        {"Pilot-2", "Pilot2"},
        {"2Pac", "_2Pac"},
        {"J.R.", "J_R_"},
        {"\u041F\u0438\u043B\u043E\u0442", "Pilot"},
        {"\u21161", "_1"},                    // the digit leads after filtering: "_" in front
        {"\u0407\u0436\u0430\u043A", "zhak"},  // Ї is no ASCII letter
        {"only symbols !?", "onlysymbols"},
        {"!?*", ""},
        {"a\r\nJOIN #x", "aJOINx"},
        {"\u00E9t\u00E9", "t"},
    };
    for (const Case& c : cases) {
        const std::string safe = IrcController::PreprocessName(c.name);
        EXPECT_EQ(safe, c.safe) << c.name;
        // The nick must remain valid with both fallback underscores added, and also when nothing
        // is left of the name, as with "!?*".
        EXPECT_TRUE(engine::irc::IsValidNick(IrcController::NickFor(safe, 4711) + "__", 30)) << c.name;
    }
}

// Two characters stay free for the underscores of the fallbacks, and the name is cut, not the
// guid. With length 30 the nick has 28 characters: 20 letters, the bar and seven digits.
TEST_F(ChatPlayerTest, CutsLongNamesSoThatTheFallbacksFit) {
    const std::string name(40, 'a');
    for (int length : {30, 31, 20}) {
        GlobalSettings::SetInt(IrcController::NickLengthSetting, length);
        EXPECT_EQ(IrcController::NickFor(name, 1234567).size() + 2, static_cast<size_t>(length));
    }
    // The length is still 20 from the last round, and ten characters fit without a cut.
    EXPECT_EQ(IrcController::NickFor("Pilot", 4711), "Pilot|4711");
}

TEST_F(ChatPlayerTest, NamesItselfByTheSettingAndTheSenderKind) {
    Helper::SetLocalizer([](std::string_view key) -> std::optional<std::string> {
        if (key == "ChatPlayer_Support") return "Support team";
        return std::nullopt;
    });
    // The type of the second argument selects the constructor: a 64-bit number is a guid and the
    // text a display name, while a bool is the online flag and the text a nick, as for "SUPPORT"
    // below.
    ChatPlayer player("\u041F\u0438\u043B\u043E\u0442", int64_t{4711});
    EXPECT_EQ(player.ChatNick(), "Pilot|4711");
    EXPECT_FALSE(player.Online());
    EXPECT_EQ(player.PlayerName(), "\u041F\u0438\u043B\u043E\u0442");
    EXPECT_EQ(player.NameIdString(), "'\u041F\u0438\u043B\u043E\u0442' (id: 4711)");
    ChatPlayer support("SUPPORT", true);
    EXPECT_EQ(support.PlayerName(), "Support team");
    EXPECT_EQ(support.NameIdString(), "Support team");

    // The setting is read on each call, so it also changes records that already exist. Special
    // senders keep their localized name.
    GlobalSettings::SetBool("ChatUseNickTranslit", true);
    EXPECT_EQ(player.PlayerName(), "Pilot");
    EXPECT_EQ(support.PlayerName(), "Support team");
    // The stored display name is still the Cyrillic one, so the setting affects only what
    // PlayerName returns.
    EXPECT_EQ(player.ToString(), "ChatName='Pilot|4711' Name='Pilot' PlayerName='\u041F\u0438\u043B\u043E\u0442' Guid=4711 "
                                 "Online=False Ignored=False");
    Helper::SetLocalizer({});
}

TEST_F(ChatPlayerTest, IsOnlineByItsFlagOrByAFilledFriendsRecord) {
    // The source has three answers: online, offline, or nullopt for a guid without a filled
    // friends record, which then counts as offline.
    ChatPlayer::SetFriendOnlineSource([](int64_t guid) -> std::optional<bool> {
        if (guid == 1) return true;
        if (guid == 2) return false;
        return std::nullopt;
    });
    EXPECT_TRUE(ChatPlayer("A", int64_t{1}).Online());
    EXPECT_FALSE(ChatPlayer("B", int64_t{2}).Online());
    EXPECT_FALSE(ChatPlayer("C", int64_t{3}).Online());
    // The source knows nothing of guid 3, so the record's own flag alone makes this player online.
    EXPECT_TRUE(ChatPlayer("D|3", true).Online());
    EXPECT_FALSE(ChatPlayer("E", false).Online()) << "no guid, no friends record";
    ChatPlayer::SetFriendOnlineSource({});
}

// The empty player is one shared object that stands for "nobody". A change to it would show
// wherever it is used, so its setters leave it alone and log a warning instead.
TEST_F(ChatPlayerTest, TheEmptyPlayerStaysEmptyAndSaysSo) {
    engine::testing::LogCapture log;
    const ChatPlayerRef& empty = ChatPlayer::EmptyPlayer();
    EXPECT_TRUE(ChatPlayer::IsNullOrEmpty(empty));
    EXPECT_TRUE(ChatPlayer::IsNullOrEmpty(ChatPlayerRef()));
    // A new record with blank fields is not the empty player, so the check does not go by the
    // content.
    EXPECT_FALSE(ChatPlayer::IsNullOrEmpty(std::make_shared<ChatPlayer>()));
    empty->Parse("Pilot|4711");
    empty->ParseIgnore("Pilot|4711", true);
    empty->ChatNick("x");
    empty->Name("x");
    empty->PlayerName("x");
    empty->Guid(5);
    empty->Online(true);
    empty->Ignored(true);
    EXPECT_EQ(empty->ChatNick(), "");
    EXPECT_EQ(empty->Name(), "");
    EXPECT_EQ(empty->PlayerName(), "");
    EXPECT_EQ(empty->Guid(), -1);
    EXPECT_FALSE(empty->Online());
    EXPECT_FALSE(empty->Ignored());
    // One warning for each of the eight writing calls above. The reads in between add none.
    EXPECT_EQ(log.Count(engine::log::Level::Warning), 8u);
    EXPECT_TRUE(log.Contains("EmptyChatPlayer.Parse call detected! pChatNick='Pilot|4711'"));
    EXPECT_TRUE(log.Contains("EmptyChatPlayer.set Ignored call detected!"));
}

}  // namespace
