// The invitation lines of the lobby chat: Refuse and Accept clicked by the player answer once
// through the invitations' bookkeeping, a party invitation counts down on its Refuse button and
// refuses itself at the end, and a line printed again from the history stays closed; the combat
// line's button opens its record in the results window.
#include <functional>

#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Markup.h"
#include "net/MainPlayer.h"
#include "profile/CombatResultWindow.h"
#include "tests/chat/ChatLobbyScreen.h"

namespace {

using chat::testing::ChatLobbyScreen;
using engine::peer::Row;
using engine::peer::Value;

// The helpers bring in invitations by two routes: party and friendship requests enter through the
// friends panel's notification handlers, as a code, a guid and a row holding the name, while the
// battle call is handed straight to Invitations. Both end as a line in a chat room, whose button 0
// is Refuse and button 1 is Accept.
class ChatInviteLine : public ChatLobbyScreen {
protected:
    static void PartyInvite(int64_t guid, const std::string& name) {
        FriendsPartyPanel::OnPartyNotification(1, guid, Value::MakeRow({Value::String(name)}));
    }
    static void FriendshipRequest(int64_t guid, const std::string& name) {
        FriendsPartyPanel::OnFriendsNotification(3, guid, Value::MakeRow({Value::String(name)}));
    }
    static void BattleCall(int64_t guid, const std::string& name) {
        Invitations::AddInviteMessage(ChatRoomType::Party, ChatMsgType::BattleReadyRequest,
                                      ChatWindow::AddChatPlayer(name, guid), "To battle!", 1.f);
    }
    static float Param(const ChatMessageLine* line) {
        // The pointer form of any_cast gives null instead of throwing when the parameter is not a
        // float. The -100 returned then cannot be mistaken for 0, the value of a closed line.
        const float* f = std::any_cast<float>(&line->Message()->MsgTypeParam);
        return f ? *f : -100.f;
    }
    std::string RefuseText(ChatMessageLine* line) const {
        auto* label = Helper::FindChild(line->Button(0)->GetGameObject(), "Btn1Text")->GetComponent<engine::ui::Label>();
        return label->Text();
    }
};

TEST_F(ChatInviteLine, EachButtonAnswersItsInvitationOnceAndClosesTheLine) {
    struct Case {
        const char* what;
        std::function<void()> arrive;
        ChatRoomType room;
        int button;
        // The battle call's code and guid are zeros because its branch below compares only the
        // operation and the fight mode.
        int32_t operation, code;  // what goes to the server
        int64_t guid;
        bool accepted;
    };
    const Case cases[] = {
        {"party invitation refused", [] { PartyInvite(300, "Host"); }, ChatRoomType::Party, 0, 134, 5, 300, false},
        {"party invitation accepted", [] { PartyInvite(301, "Guide"); }, ChatRoomType::Party, 1, 134, 5, 301, true},
        {"friendship refused", [] { FriendshipRequest(302, "Pal"); }, ChatRoomType::Private, 0, 133, 6, 302, false},
        {"friendship accepted", [] { FriendshipRequest(303, "Mate"); }, ChatRoomType::Private, 1, 133, 6, 303, true},
        {"battle call refused", [] { BattleCall(304, "Lead"); }, ChatRoomType::Party, 0, 113, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenRoom(c.room);
        c.arrive();
        // The line is looked up only after a few frames, which give the chat time to build it from
        // the message.
        tw->RunFrames(3);
        ChatMessageLine* line = Newest(c.room);
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->Message()->SenderType, ChatSenderType::Invite);
        EXPECT_TRUE(Enabled(line, 0));
        EXPECT_TRUE(Enabled(line, 1));
        // Counted after the invitation has arrived, so the difference is what the click alone
        // sent.
        const size_t before = server.sent.size();
        ASSERT_TRUE(ClickButton(line, c.button));
        ASSERT_EQ(server.sent.size(), before + 1) << "one answer";
        // A reference into the vector of sent requests, good only until something else is sent.
        const friendstest::Sent& sent = server.sent.back();
        EXPECT_EQ(sent.operation, c.operation);
        // The two answers are laid out differently: a party answer carries the guid beside a plain
        // bool, a friendship answer packs guid and bool into one row.
        if (c.operation == 134) {
            EXPECT_EQ(sent.code, c.code);
            EXPECT_EQ(sent.guid, c.guid);
            EXPECT_EQ(*sent.param.AsBool(), c.accepted);
        } else if (c.operation == 133) {
            EXPECT_EQ(sent.code, c.code);
            const Row answer = *sent.param.AsRow();
            EXPECT_EQ(*answer[0].AsInt64(), c.guid);
            EXPECT_EQ(*answer[1].AsBool(), c.accepted);
        } else {
            EXPECT_EQ(sent.fightMode, -1) << "the call is refused with a cancelling fight request";
        }
        // One click must disable both buttons; otherwise the same invitation could be refused and
        // then accepted.
        EXPECT_FALSE(Enabled(line, 0));
        EXPECT_FALSE(Enabled(line, 1));
        EXPECT_EQ(Param(line), 0.f) << "the message remembers the line is closed";
        // Unlocks the panel after each answer, so that the next case does not start with it locked
        // by the previous one.
        FriendsPartyPanel::unlock();
    }

    // Printed again from the history, every one of them stays closed, and none registers.
    ChatWindow::ReloadChatHistory();
    tw->RunFrames(6);
    // The lines are fetched afresh from each room after the reload, rather than through the
    // pointers used in the loop above.
    for (ChatRoomType room : {ChatRoomType::Party, ChatRoomType::Private}) {
        OpenRoom(room);
        for (ChatMessageLine* line : Lines(room)) {
            if (line->Message()->SenderType != ChatSenderType::Invite) continue;
            EXPECT_FALSE(Enabled(line, 0));
            EXPECT_FALSE(Enabled(line, 1));
        }
    }
    EXPECT_EQ(Invitations::OpenLines(ChatMsgType::PartyRequest), 0u);
    EXPECT_EQ(Invitations::OpenLines(ChatMsgType::FriendshipRequest), 0u);
    EXPECT_EQ(Invitations::OpenLines(ChatMsgType::BattleReadyRequest), 0u);
}

// Runs three situations in a row over the same panel state: a full friends list, a party led by
// the player and a party led by someone else. Two different outcomes are told apart: an Accept
// that is greyed from the start, and one that can be clicked but does not accept.
TEST_F(ChatInviteLine, AcceptFollowsThePartyAndFriendsRules) {
    OpenRoom(ChatRoomType::Private);
    // At the friends limit Accept shows the limit's dialog and the request stays open.
    std::vector<int64_t> hundred;
    // The filler guids start at 1000, so 310 is not among them: Accept is stopped by the length of
    // the list, not by the sender being a friend already.
    for (int64_t i = 0; i < FriendsPartyPanel::FriendsLimit; ++i) hundred.push_back(1000 + i);
    FriendsPartyPanel::friendsList = hundred;
    FriendshipRequest(310, "Late");
    tw->RunFrames(3);
    ChatMessageLine* request = Newest(ChatRoomType::Private);
    const size_t before = server.sent.size();
    ASSERT_TRUE(ClickButton(request, 1));
    EXPECT_EQ(server.sent.size(), before) << "nothing is sent at the limit";
    ASSERT_TRUE(tw->RunUntil([this] { return Dialog() && Dialog()->ProcessState() == WindowProcessState::Shown; }, 120));
    EXPECT_TRUE(Enabled(request, 0)) << "the request stays open";
    ASSERT_TRUE(player->Click(Helper::FindChild(Dialog()->GetGameObject(), "OkBtn")));
    ASSERT_TRUE(RunUntilHidden(Dialog()));

    // From a friend already on the list, Accept is greyed; Refuse still answers.
    (*FriendsPartyPanel::friendsList)[0] = 311;
    FriendshipRequest(311, "Known");
    tw->RunFrames(3);
    ChatMessageLine* known = Newest(ChatRoomType::Private);
    EXPECT_TRUE(Enabled(known, 0));
    EXPECT_FALSE(Enabled(known, 1));

    // Accepting a party invitation while leading a party of one's own refuses it.
    OpenRoom(ChatRoomType::Party);
    FriendsPartyPanel::partyID = 77;
    FriendsPartyPanel::partyLeaderGuid = MainPlayer::Guid();
    PartyInvite(321, "Other");
    tw->RunFrames(3);
    ChatMessageLine* party = Newest(ChatRoomType::Party);
    ASSERT_TRUE(ClickButton(party, 1)) << "a leader with room in his party may take the invitation";
    // Guards the calls to back() below, which need at least one recorded answer.
    ASSERT_FALSE(server.Of(134, 5).empty());
    EXPECT_EQ(server.Of(134, 5).back().guid, 321);
    // The click was on Accept, but the answer sent to 321 carries false.
    EXPECT_FALSE(*server.Of(134, 5).back().param.AsBool()) << "already in a party: refused";
    FriendsPartyPanel::unlock();
    // Led by another, the player's Accept is greyed.
    FriendsPartyPanel::partyLeaderGuid = 320;
    PartyInvite(322, "Third");
    tw->RunFrames(3);
    EXPECT_TRUE(Enabled(Newest(ChatRoomType::Party), 0));
    EXPECT_FALSE(Enabled(Newest(ChatRoomType::Party), 1));
    // These are static members of the panel, put back so that this party and friends list do not
    // reach later tests.
    FriendsPartyPanel::partyID = 0;
    FriendsPartyPanel::partyLeaderGuid = 0;
    FriendsPartyPanel::friendsList.reset();
}

// The clock is driven by the frame step, so half a minute passes in a few frames. The label shows
// whole seconds, cut off and padded to two digits: about 29.68 s left reads 29, and 5.18 s reads
// 05.
TEST_F(ChatInviteLine, APartyInvitationCountsDownAndRefusesItselfAtTheEnd) {
    OpenRoom(ChatRoomType::Party);
    const double now = engine::Time::RealTime();
    Invitations::AddInviteMessage(ChatRoomType::Party, ChatMsgType::PartyRequest, ChatWindow::AddChatPlayer("Host", 330),
                                  "Join us", static_cast<float>(now + 29.7 + tw->Step()));
    tw->RunFrames(1);
    ChatMessageLine* line = Newest(ChatRoomType::Party);
    ASSERT_NE(line, nullptr);
    tw->RunFrames(1);
    const std::string refuse = Helper::Localize("Invite_Refuse");
    EXPECT_EQ(RefuseText(line), refuse + " (29)");
    // The clock moves on in big steps: 5.2 s left, then 0.5 s.
    tw->SetStep(24.5);
    tw->RunFrames(1);
    EXPECT_EQ(RefuseText(line), refuse + " (05)");
    EXPECT_TRUE(server.Of(134, 5).empty());
    // Takes the remaining time from about 5.18 s to 0.48 s. The refusal is expected here, with the
    // whole seconds at 0, and not only once the end has passed.
    tw->SetStep(4.7);
    tw->RunFrames(1);
    // Back to ordinary frames; otherwise each later frame would still advance the clock by 4.7 s.
    tw->SetStep(1.0 / 60.0);
    ASSERT_EQ(server.Of(134, 5).size(), 1u) << "refused when its time is up";
    EXPECT_EQ(server.Of(134, 5)[0].guid, 330);
    EXPECT_FALSE(*server.Of(134, 5)[0].param.AsBool());
    EXPECT_EQ(RefuseText(line), refuse) << "the countdown is gone";
    EXPECT_FALSE(Enabled(line, 0));
    FriendsPartyPanel::unlock();

    // An invitation that ran out while the lobby was away is closed when printed, unanswered.
    Invitations::AddInviteMessage(ChatRoomType::Party, ChatMsgType::PartyRequest, ChatWindow::AddChatPlayer("Gone", 331),
                                  "Join us", static_cast<float>(engine::Time::RealTime() - 2.0));
    tw->RunFrames(3);
    ChatMessageLine* late = Newest(ChatRoomType::Party);
    // Makes sure a new line was printed; the old one is closed too and would satisfy the checks
    // below.
    ASSERT_NE(late, line);
    EXPECT_FALSE(Enabled(late, 0));
    EXPECT_FALSE(Enabled(late, 1));
    // The one answer is still the refusal sent to 330.
    EXPECT_EQ(server.Of(134, 5).size(), 1u) << "nobody is told";
}

// A line still waiting when the player picks another language: its buttons, the running
// countdown with them, read the new one at once; so does a combat line's button.
TEST_F(ChatInviteLine, AWaitingLinesButtonsFollowALanguageChange) {
    OpenRoom(ChatRoomType::Party);
    Invitations::AddInviteMessage(ChatRoomType::Party, ChatMsgType::PartyRequest, ChatWindow::AddChatPlayer("Host", 340),
                                  "Join us", static_cast<float>(engine::Time::RealTime() + 29.7 + tw->Step()));
    ChatWindow::AddMessage(ChatRoomType::Party, ChatSenderType::ServerNotification, ChatMsgType::CombatResults, nullptr,
                           "Lynx: 120 experience", std::any(-1), true);
    tw->RunFrames(2);
    ChatMessageLine* invite = nullptr;
    // The combat line was added last, so it is the newest; the invitation has to be searched for
    // by its message type.
    ChatMessageLine* combat = Newest(ChatRoomType::Party);
    for (ChatMessageLine* l : Lines(ChatRoomType::Party))
        if (l && l->Message()->MsgType == ChatMsgType::PartyRequest) invite = l;
    ASSERT_NE(invite, nullptr);
    ASSERT_NE(combat, nullptr);
    ASSERT_EQ(combat->Message()->MsgType, ChatMsgType::CombatResults);
    // The label's name is passed in because it differs by button: Btn1Text on the first, Btn2Text
    // on the second.
    auto text = [](ChatMessageLine* line, int button, const char* label) {
        return Helper::FindChild(line->Button(button)->GetGameObject(), label)->GetComponent<engine::ui::Label>()->Text();
    };
    // Compared with literal words, not with Localize, whose result would change along with the
    // language and could hide a label that reads the wrong one.
    EXPECT_EQ(RefuseText(invite), "Refuse (29)");
    struct Case {
        const char* language;
        std::string refuse, accept, results;
    };
    // English comes last, so the language the test began with is set again when the loop ends.
    for (const Case& c : {Case{"German", "Ablehnen (29)", "Annehmen", "Ergebnis"}, Case{"French", "Refuser (29)", "Accepter", "Résultats"},
                          Case{"English", "Refuse (29)", "Accept", "Results"}}) {
        engine::ui::Localization::SetLanguage(c.language);
        // The labels get a single frame to pick up the new language.
        tw->RunFrames(1);
        EXPECT_EQ(RefuseText(invite), c.refuse) << c.language;
        EXPECT_EQ(text(invite, 1, "Btn2Text"), c.accept) << c.language;
        EXPECT_EQ(text(combat, 0, "Btn1Text"), c.results) << c.language;
    }
}

// The combat line: the result and the kind of battle lead its text, without a time stamp, and its
// button hands its record to the combat results window (here the record is a number).
TEST_F(ChatInviteLine, ACombatLineShowsItsResultAndItsButtonOpensItsRecord) {
    std::vector<int> opened;
    // The results window's own install is put back afterwards, for the tests that use it.
    const ChatMessageLine::Neighbours installed = ChatMessageLine::neighbours;
    // Stands in for the reading of a record: the number itself is the result and 1 is the kind, so
    // the record -1 gives the pair (-1, 1), shown as a victory in PvE. The any must hold an int,
    // since the pointer is dereferenced unchecked.
    ChatMessageLine::neighbours.combatSummary = [](const std::any& r) { return std::make_pair(*std::any_cast<int>(&r), 1); };
    ChatMessageLine::neighbours.showCombatResults = [&](const std::any& r) { opened.push_back(std::any_cast<int>(r)); };
    OpenRoom(ChatRoomType::Notifications);
    ChatWindow::AddMessage(ChatRoomType::Notifications, ChatSenderType::ServerNotification, ChatMsgType::CombatResults,
                           nullptr, "Lynx: 120 experience", std::any(-1), true);
    tw->RunFrames(3);
    ChatMessageLine* line = Newest(ChatRoomType::Notifications);
    ASSERT_NE(line, nullptr);
    // The line's text carries markup, so only the visible words are compared.
    const std::string shown = engine::ui::StripMarkup(line->Text());
    EXPECT_EQ(shown, Helper::Localize("CombatResultStatus_Victory") + " (" + Helper::Localize("CombatResult_PvE") +
                         ") Lynx: 120 experience")
        << "a negative result is a victory";
    ASSERT_TRUE(ClickButton(line, 0));
    EXPECT_EQ(opened, (std::vector<int>{-1}));
    // The hook above refers to the local vector, so it must not stay installed once the test has
    // returned.
    ChatMessageLine::neighbours = installed;
}

// The combat lines as the results arrive from the server: each tells its own battle's result and
// kind, and the button of an older line opens the results window on that line's battle.
TEST_F(ChatInviteLine, ACombatLineOpensTheResultsWindowOnItsOwnBattle) {
    const int64_t self = MainPlayer::Guid();
    auto I = [](int32_t v) { return Value::Int32(v); };
    // Builds one player's row. Only the guid, the name made from it and the health at index 4
    // vary; the other values are the same for both sides, so the health is what separates the
    // three outcomes.
    auto row = [&](int64_t guid, int32_t health) {
        return Row{Value::Int64(guid), I(1), Value::String("P" + std::to_string(guid)), I(1001), I(health), I(0), I(10),
                   I(10), Value::Int32Array({}), I(0), I(5), Value::Int64(0)};
    };
    struct Case {
        const char* what;
        BattleGameMode mode;
        int64_t battleId;
        int32_t ownHealth, enemyHealth;
        const char* status;
        const char* kind;
    };
    // Own health against enemy health decides the status: 40 to 0 is a victory, 0 to 40 a defeat
    // and 40 to 40 a draw. The mode gives the kind in brackets.
    const Case cases[] = {
        {"won by destroying them all", BattleGameMode::PvP3x3, 51, 40, 0, "CombatResultStatus_Victory",
         "CombatResult_PvP"},
        {"lost against the bots", BattleGameMode::PvE1x1, 52, 0, 40, "CombatResultStatus_Defeat", "CombatResult_PvE"},
        {"both still standing", BattleGameMode::PvPBR10, 53, 40, 40, "CombatResultStatus_Draw", "CombatResult_BR"},
    };
    OpenRoom(ChatRoomType::Notifications);
    std::vector<ChatMessageLine*> lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts with the player's own guid, has the mode at index 10 and ends with the battle id,
        // which ties a line to its battle.
        const Row common{Value::Int64(self), I(3), I(120), I(65), I(0), I(0), I(0), I(0), I(900), I(7),
                         I(static_cast<int32_t>(c.mode)), I(100), I(800), Value::Int64(c.battleId)};
        // The enemy's guid is derived from the battle, for example 952 for battle 52, so each
        // battle has a different opponent.
        const std::vector<Row> own{row(self, c.ownHealth)}, enemies{row(900 + c.battleId, c.enemyHealth)};
        CombatResultWindow::OnCombatResults(&common, &own, &enemies);
        tw->RunFrames(3);
        lines.push_back(Newest(ChatRoomType::Notifications));
        ASSERT_NE(lines.back(), nullptr);
        const std::string shown = engine::ui::StripMarkup(lines.back()->Text());
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix and leaves the rest of the line free.
        EXPECT_EQ(shown.rfind(Helper::Localize(c.status) + " (" + Helper::Localize(c.kind) + ") ", 0), 0u) << shown;
    }
    // Arriving results print lines but must not open the window by themselves.
    EXPECT_FALSE(CombatResultWindow::Instance && CombatResultWindow::Instance->IsShown());
    // The middle line is chosen on purpose: a button that opened the latest battle would show 53,
    // and one that opened the first would show 51.
    ASSERT_TRUE(ClickButton(lines[1], 0));
    ASSERT_TRUE(tw->RunUntil(
        [] { return CombatResultWindow::Instance && CombatResultWindow::Instance->ProcessState() == WindowProcessState::Shown; },
        120));
    ASSERT_NE(CombatResultWindow::Instance->wndInfo, nullptr);
    EXPECT_EQ(CombatResultWindow::Instance->wndInfo->battleId, 52);
    engine::GameObject* status = Helper::FindChild(CombatResultWindow::Instance->GetGameObject(), "resultStatus");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetComponent<engine::ui::Label>()->Text(), Helper::Localize("CombatResultStatus_Defeat"));
}

}  // namespace
