// Decoding of every event and response the client reads into its handler call, and the
// abandonment of messages that do not fit.
#include "net/PacketDecoder.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/testing/LogCapture.h"
#include "net/PacketsReceiver.h"
#include "net/VoxanClient.h"

namespace {

using engine::peer::EventData;
using engine::peer::OperationResponse;
using engine::peer::ParameterMap;
using engine::peer::Row;
using engine::peer::Value;

Value I32(int32_t v) { return Value::Int32(v); }
Value I64(int64_t v) { return Value::Int64(v); }
Value Str(const char* v) { return Value::String(v); }
// The wire carries x and y under keys 27 and 28, while handlers take one Point. This builds that
// joined argument for the expected lists.
Value Cell(int32_t x, int32_t y) { return Value::Custom<Point>(VoxanClient::PointTypeCode, Point(x, y)); }
// A key that is present with a null value, which the decoder treats differently from a key that is
// absent.
Value Nul() { return Value::Null(); }
Value Ints(std::vector<int32_t> v) { return Value::Int32Array(std::move(v)); }
Value Longs(std::vector<int64_t> v) { return Value::Int64Array(std::move(v)); }
Value RowOf(Row r) { return Value::MakeRow(std::move(r)); }
// An array of rows is another kind than a single row: the decoder refuses one where the other
// belongs.
Value RowsOf(std::vector<Row> r) { return Value::MakeRowArray(std::move(r)); }

// Serves both as input and as expected argument. The two rows differ, so a handler that takes only
// the first one can be told from a handler that takes them all.
const std::vector<Row> kRows{{I32(1), Str("a")}, {I32(2), Str("b")}};
const Row kRow{I32(7), I64(8)};

// Feeds raw messages to the decoder and records the handler calls that the receiver reports, so
// the tests see the handler's name and arguments without a scene behind them.
class Decoding : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        // The observer is static and holds this fixture's address. TearDown has to remove it, or a
        // later call would write into a destroyed fixture.
        PacketsReceiver::SetCallObserver([this](const PacketsReceiver::HandlerCall& c) { calls.push_back(c); });
    }
    void TearDown() override { PacketsReceiver::SetCallObserver(nullptr); }

    bool Event(uint8_t code, ParameterMap params) {
        // Drops the calls of the previous message, so what is recorded afterwards belongs to this
        // one. The result is the decoder's own: false means that the message was abandoned.
        calls.clear();
        return PacketDecoder::DecodeEvent(EventData{code, std::move(params)});
    }
    bool Response(uint8_t code, int16_t returnCode, ParameterMap params) {
        calls.clear();
        // The return code travels beside the parameters, not among them; the decoder puts it in
        // front of the handler's arguments.
        return PacketDecoder::DecodeResponse(OperationResponse{code, returnCode, "", std::move(params)});
    }

    std::vector<PacketsReceiver::HandlerCall> calls;
};

// One message and the call it must lead to. The args are compared in order and by kind as well as
// number, so an Int32 does not match an Int64.
struct Case {
    uint8_t code;
    ParameterMap params;
    const char* handler;
    std::vector<Value> args;
};

// One well-formed message of every event the client reads; the expected arguments are in the
// handler's order, whatever the order of the keys on the wire.
TEST_F(Decoding, EveryEventReachesItsHandlerWithItsValues) {
    // Some events are rearranged on the way. In 178 keys 27 and 28 become Cell(1, 2), and keys 1
    // and 5 become rows of property and value. The first OnCreate argument comes from the event,
    // not from a key: 1 for 178, 5 for 180 and 199, 6 for 198. In 199 key 46 carries 6 and reaches
    // neither the arguments nor the rows. In 197 key 1 is used twice, as the first argument and as
    // the Guid row, while key 46 is passed as an argument only.
    const Case cases[] = {
        {149, {{30, I64(9)}, {17, I32(3)}, {18, I32(4)}}, "OnKarmaUpdate", {I64(9), I32(3), I32(4)}},
        {150, {{31, I32(30)}, {10, I32(20)}, {9, I32(10)}}, "OnLobbyConstants", {I32(10), I32(20), I32(30)}},
        {151, {{5, I32(2)}, {30, I64(77)}, {249, Str("x")}}, "OnPartyNotification", {I32(2), I64(77), Str("x")}},
        {152, {{254, RowsOf(kRows)}}, "OnPlayersInfo", {RowsOf(kRows)}},
        {153, {{1, I64(5)}, {30, I64(6)}, {249, Longs({6, 7})}, {254, Nul()}}, "OnPartyList",
         {I64(5), I64(6), Longs({6, 7}), Nul()}},
        {154, {{5, I32(1)}, {30, I64(2)}, {249, Nul()}}, "OnFriendsNotification", {I32(1), I64(2), Nul()}},
        {155, {{1, I64(3)}, {5, Value::Byte(32)}, {249, I32(500)}}, "OnFriendPartyUpdate",
         {I64(3), I32(static_cast<int32_t>(ObjectProperty::Gold)), I32(500)}},
        {156, {{254, Nul()}}, "OnFriendsInfo", {Nul()}},
        {157, {{249, Longs({1, 2, 3})}}, "OnFriendsList", {Longs({1, 2, 3})}},
        {158, {{254, RowsOf(kRows)}}, "OnPostReward", {RowsOf(kRows)}},
        {159, {{254, RowsOf({})}}, "OnPostMessagesList", {RowsOf({})}},
        {160, {{250, I32(4)}}, "OnPostMessagesCount", {I32(4)}},
        {161, {{254, Nul()}}, "OnBindedAccounts", {Nul()}},
        {162, {{249, RowOf(kRow)}}, "OnAchievementUpdate", {RowOf(kRow)}},
        {163, {{254, RowsOf(kRows)}}, "OnAchievementsData", {RowsOf(kRows)}},
        {164, {{254, Nul()}, {250, I32(3)}, {5, I32(1)}}, "OnProfileLeadersPage", {I32(1), I32(3), Nul()}},
        {165, {{3, I32(10)}, {4, I32(11)}, {5, I32(12)}, {250, I32(60)}}, "OnProfileLeadersData",
         {I32(10), I32(11), I32(12), I32(60)}},
        {166, {{254, RowsOf(kRows)}}, "OnProfileInfo", {RowsOf(kRows)}},
        {167, {{5, I32(10000)}, {254, Nul()}}, "OnCombatMissionReward", {I32(10000), Nul()}},
        {168, {{254, RowsOf(kRows)}, {32, I32(5)}, {250, I32(9)}}, "OnCombatMissionsInfo",
         {RowsOf(kRows), I32(5), I32(9)}},
        {169, {{251, Ints({100, 200})}, {250, I32(3600)}}, "OnPremiumInfo", {Ints({100, 200}), I32(3600)}},
        {171, {{1, I64(0)}, {252, Str("pong")}}, "OnChatMessage", {I64(0), Str("pong")}},
        {172, {{254, RowsOf(kRows)}}, "OnConsumesInStock", {RowsOf(kRows)}},
        {173, {{254, Nul()}}, "OnConsumeTemplateInfo", {Nul()}},
        {174, {{251, Ints({1, 2})}}, "OnConsumesShop", {Ints({1, 2})}},
        {175, {{254, RowsOf(kRows)}}, "OnTanksPrices", {RowsOf(kRows)}},
        {176, {{254, RowsOf(kRows)}}, "OnHangarTanksList", {RowsOf(kRows)}},
        {177, {{254, Nul()}}, "OnTankTemplateInfo", {Nul()}},
        {178, {{27, I32(1)}, {28, I32(2)}, {1, I64(40)}, {5, I32(7)}}, "OnCreate",
         {I32(1), Cell(1, 2),
          RowsOf({{I32(static_cast<int32_t>(ObjectProperty::Guid)), I64(40)},
                  {I32(static_cast<int32_t>(ObjectProperty::TemplateId)), I32(7)}})}},
        {179, {{5, I32(1)}, {249, RowOf(kRow)}}, "OnNotification", {I32(1), RowOf(kRow)}},
        {180, {{2, Str("me")}, {31, I32(100)}}, "OnCreate",
         {I32(5), Nul(),
          RowsOf({{I32(static_cast<int32_t>(ObjectProperty::Name)), Str("me")},
                  {I32(static_cast<int32_t>(ObjectProperty::Silver)), I32(100)}})}},
        {181, {}, "OnEnterLobby", {}},
        {182,
         {{254, RowsOf(kRows)}, {250, I32(100)}, {32, I32(5)}, {29, I32(6)}, {37, I32(7)}, {17, I32(8)},
          {251, Ints({9})}},
         "OnDiamondsPrices", {RowOf(kRows[0]), I32(100), I32(5), I32(6), I32(7), I32(8), Ints({9})}},
        {183, {{250, I32(-1)}}, "OnTutorialInfo", {I32(-1)}},
        {184, {{252, Str("1.2.3")}}, "OnGameVersion", {Str("1.2.3")}},
        {185, {{254, RowsOf(kRows)}}, "OnItemsList", {RowsOf(kRows)}},
        {186, {{254, Nul()}, {251, Ints({1})}, {1, I64(99)}, {5, I32(7)}}, "OnBattlefieldConstants",
         {Nul(), Ints({1}), I64(99), I32(7)}},
        {187, {{1, I64(4)}, {250, I32(2)}}, "OnShowReady", {I64(4), I32(2)}},
        {188, {{27, I32(3)}, {28, I32(7)}, {250, I32(2)}, {5, I32(4)}}, "OnShowLightZone",
         {Cell(3, 7), I32(2), I32(4)}},
        {189, {{249, RowOf(kRow)}, {254, RowsOf(kRows)}, {255, Nul()}}, "OnCombatResults",
         {RowOf(kRow), RowsOf(kRows), Nul()}},
        {190, {{1, I64(11)}, {27, I32(-1)}, {28, I32(256)}, {250, I32(30)}, {30, I64(12)}, {5, I32(2)}, {37, I32(25)}},
         "OnShootResult", {I64(11), Cell(-1, 256), I32(30), I64(12), I32(2), I32(25)}},
        {191, {{1, I64(11)}, {27, I32(5)}, {28, I32(6)}}, "OnMoveResult", {I64(11), Cell(5, 6)}},
        {192, {{1, I64(11)}, {27, I32(5)}, {28, I32(6)}, {250, I32(1)}, {5, I32(3)}}, "OnShowShootMarker",
         {I64(11), Cell(5, 6), I32(1), I32(3)}},
        {193, {{1, I64(11)}, {27, I32(5)}, {28, I32(6)}}, "OnShowMoveMarker", {I64(11), Cell(5, 6)}},
        {194, {}, "OnRoundEnd", {}},
        {195, {{250, I32(30)}, {5, I32(2)}}, "OnRoundStart", {I32(30), I32(2)}},
        {196, {{1, I64(123)}}, "OnDestroy", {I64(123)}},
        {197, {{1, I64(7)}, {46, I32(1)}, {13, I32(50)}}, "OnPropertyUpdate",
         {I64(7), I32(1),
          RowsOf({{I32(static_cast<int32_t>(ObjectProperty::Guid)), I64(7)},
                  {I32(static_cast<int32_t>(ObjectProperty::Health)), I32(50)}})}},
        {198, {{27, I32(0)}, {28, I32(1)}}, "OnCreate", {I32(6), Cell(0, 1), RowsOf({})}},
        {199, {{27, I32(4)}, {28, I32(9)}, {13, I32(80)}, {46, I32(6)}}, "OnCreate",
         {I32(5), Cell(4, 9), RowsOf({{I32(static_cast<int32_t>(ObjectProperty::Health)), I32(80)}})}},
        {200, {{5, I32(12)}}, "OnCombatLoad", {I32(12)}},
    };
    // Collects the codes that have a case, to be held against the decoder's own table after the
    // loop.
    std::set<int> covered;
    for (const Case& c : cases) {
        // The cases share one loop, so the code in the trace is what tells a failing message from
        // the others.
        SCOPED_TRACE("event " + std::to_string(c.code));
        covered.insert(c.code);
        // True is not enough on its own, since a code the client does not read also gives true.
        // The check for a call on the next line closes that gap.
        ASSERT_TRUE(Event(c.code, c.params));
        // Must stop the test, because front() on an empty vector is undefined. Only the first call
        // is compared here, so an event may lead to further ones.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front().handler, c.handler);
        EXPECT_EQ(calls.front().args, c.args);
    }
    // Fails when an event layout has no case above, so a new layout needs a new entry in the
    // table. The unary plus prints the uint8_t as a number instead of a character.
    for (const auto& layout : PacketDecoder::EventLayouts()) EXPECT_TRUE(covered.count(layout.code)) << +layout.code;
}

TEST_F(Decoding, EveryResponseReachesItsHandlerWithItsReturnCodeAndValues) {
    // The arguments begin with the return code, except for 102 and 112, which call
    // OnSceneLoadComplete with none. Response 111 passes the return code alone, although its
    // message has key 5. Keys 27 and 28 are joined into a cell here as well: in 104 the values 2
    // and 3 arrive as Cell(2, 3), followed by key 3.
    const Case cases[] = {
        {102, {}, "OnSceneLoadComplete", {}},
        {103, {{250, I32(1)}, {3, I32(4)}}, "OnEndTurnResult", {I32(-3), I32(1), I32(4)}},
        {104, {{27, I32(2)}, {28, I32(3)}, {3, I32(4)}}, "OnSetMoveMarkerResult", {I32(-3), Cell(2, 3), I32(4)}},
        {105, {{27, I32(2)}, {28, I32(3)}, {250, I32(1)}, {5, I32(2)}, {3, I32(4)}}, "OnSetShootMarkerResult",
         {I32(-3), Cell(2, 3), I32(1), I32(2), I32(4)}},
        {106, {}, "OnLeaveBattlefieldResult", {I32(-3)}},
        {107, {{5, I32(8)}, {250, I32(2)}}, "OnBuyOperationResult", {I32(-3), I32(8), I32(2)}},
        {110, {}, "OnCreateAccountResult", {I32(-3)}},
        {111, {{5, I32(0)}}, "OnAuthResult", {I32(-3)}},
        {112, {}, "OnSceneLoadComplete", {}},
        {113, {{5, I32(2)}, {3, I32(-1)}, {4, I32(17)}}, "OnFightRequestResult", {I32(-3), I32(2), I32(-1), I32(17)}},
        {119, {{5, I32(3)}, {7, I32(1)}, {251, Nul()}}, "OnTankCombatKitResult", {I32(-3), I32(3), I32(1), Nul()}},
        {120, {{4, I32(1)}, {5, I32(2)}, {3, I32(1)}, {250, I32(9)}}, "OnShopBuyOperationResult",
         {I32(-3), I32(1), I32(2), I32(1), I32(9)}},
        {121, {{4, I32(1)}, {5, I32(2)}, {250, I32(9)}}, "OnShopSellOperationResult",
         {I32(-3), I32(1), I32(2), I32(9)}},
        {123, {{5, I32(6)}, {3, I32(2)}}, "OnUseConsumeResult", {I32(-3), I32(6), I32(2)}},
        {125, {{5, I32(1)}, {4, I32(2)}, {250, I32(3)}}, "OnSkillsOperationResult", {I32(-3), I32(1), I32(2), I32(3)}},
        {126, {{5, I32(1)}, {250, I32(3)}}, "OnCombatMissionOperationResult", {I32(-3), I32(1), I32(3)}},
        {127, {{1, I64(55)}}, "OnProfileInfoResult", {I32(-3), I64(55)}},
        {130, {{5, I32(1)}, {250, I32(3)}}, "OnAchievementOperationResult", {I32(-3), I32(1), I32(3)}},
        {131, {{5, I32(3)}, {2, Str("uid")}, {252, Str("tok")}, {249, Nul()}}, "OnBindAccountResult",
         {I32(-3), I32(3), Str("uid"), Str("tok"), Nul()}},
        {132, {{5, I32(1)}, {30, I64(44)}}, "OnPostOperationResult", {I32(-3), I32(1), I64(44)}},
        {133, {{5, I32(1)}, {249, Longs({1})}}, "OnFriendsOperationResult", {I32(-3), I32(1), Longs({1})}},
        {134, {{5, I32(1)}, {30, I64(2)}, {249, Str("p")}}, "OnPartyOperationResult",
         {I32(-3), I32(1), I64(2), Str("p")}},
        {135, {{5, I32(1)}, {250, I32(2)}, {252, Str("new name")}}, "OnProfileOperationResult",
         {I32(-3), I32(1), I32(2), Str("new name")}},
        {139, {{30, I64(8)}, {250, I32(1)}}, "OnKarmaVoteResult", {I32(-3), I64(8), I32(1)}},
    };
    std::set<int> covered;
    for (const Case& c : cases) {
        SCOPED_TRACE("response " + std::to_string(c.code));
        covered.insert(c.code);
        // A code other than zero does not stop decoding; the handler gets it together with the
        // values. None of the cases uses -3 as a parameter, so it cannot be mixed up with one.
        ASSERT_TRUE(Response(c.code, -3, c.params));
        // Stricter than for events: a response must lead to exactly one call.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls.front().handler, c.handler);
        EXPECT_EQ(calls.front().args, c.args);
    }
    // The same completeness check as for events, so each response layout needs a case.
    for (const auto& layout : PacketDecoder::ResponseLayouts())
        EXPECT_TRUE(covered.count(layout.code)) << +layout.code;
}

TEST_F(Decoding, OptionalKeysTakeTheirDefaults) {
    // Key 5 is left out. The table above sends 7 there, so the 5 expected below can only be the
    // default.
    ASSERT_TRUE(Event(186, {{254, Nul()}, {251, Nul()}, {1, I64(99)}}));
    EXPECT_EQ(calls.at(0).args.at(3), I32(5));  // the default battle mode

    // Key 46 is left out this time. The remaining key 13 must still be read as a property, and the
    // gap in between is filled with 0.
    ASSERT_TRUE(Event(197, {{1, I64(7)}, {13, I32(50)}}));
    EXPECT_EQ(calls.at(0).args.at(1), I32(0));  // a scene object

    // Without key 251. The handler still gets seven arguments, the last of them null, so its
    // argument count does not depend on the message.
    ASSERT_TRUE(Event(182, {{254, RowsOf(kRows)}, {250, I32(1)}, {32, I32(2)}, {29, I32(3)}, {37, I32(4)}, {17, I32(5)}}));
    EXPECT_EQ(calls.at(0).args.at(6), Nul());  // no level pack prices
}

TEST_F(Decoding, MessagesThatDoNotFitAreAbandonedWithTheirLogLine) {
    // The flag picks the decoder, as events and responses have separate codes. The last field is
    // the text looked for in the Error log.
    struct Bad {
        const char* what;
        bool event;
        uint8_t code;
        ParameterMap params;
        const char* logged;
    };
    // The decoder is strict where the property bag is lenient: an Int32 is not widened to a long,
    // and Int32(32) is refused as a property key although Byte(32) is accepted. A default stands
    // in for an absent optional key only, not for one of the wrong type. Event 182 needs at least
    // one row because it passes on the first, while 159 accepts an empty array. The log uses the
    // layout's name, which can differ from the handler's: 186 is logged as CombatConstants but
    // calls OnBattlefieldConstants.
    const Bad cases[] = {
        {"missing key", true, 190, {{1, I64(1)}, {27, I32(0)}, {28, I32(0)}, {30, I64(2)}, {5, I32(1)}, {37, I32(3)}},
         "PacketDecoder.DecodeEvent ShootResult - key 250 is missing"},
        {"missing half of the cell", true, 191, {{1, I64(1)}, {27, I32(0)}},
         "PacketDecoder.DecodeEvent MoveResult - key 28 is missing"},
        {"int where a long belongs", true, 196, {{1, I32(5)}}, "PacketDecoder.DecodeEvent Destroy - key 1 is Int32, expected long"},
        {"long where an int belongs", true, 200, {{5, I64(3)}}, "PacketDecoder.DecodeEvent CombatLoad - key 5 is Int64"},
        {"a cell coordinate of another type", true, 188, {{27, I32(1)}, {28, Str("2")}, {250, I32(1)}, {5, I32(1)}},
         "PacketDecoder.DecodeEvent ShowLightZone - key 28 is String"},
        {"null where null is not allowed", true, 171, {{1, I64(0)}, {252, Nul()}},
         "PacketDecoder.DecodeEvent ChatMessage - key 252 is null"},
        {"an optional key present with another type", true, 186,
         {{254, Nul()}, {251, Nul()}, {1, I64(9)}, {5, Str("pvp")}}, "PacketDecoder.DecodeEvent CombatConstants - key 5 is String"},
        {"rows where a row belongs", true, 162, {{249, RowsOf(kRows)}},
         "PacketDecoder.DecodeEvent AchievementUpdate - key 249 is RowArray"},
        {"price list without rows", true, 182,
         {{254, RowsOf({})}, {250, I32(1)}, {32, I32(2)}, {29, I32(3)}, {37, I32(4)}, {17, I32(5)}},
         "PacketDecoder.DecodeEvent DiamondsPrices - key 254 is an empty array of rows"},
        {"property key that is not a byte", true, 155, {{1, I64(3)}, {5, I32(32)}, {249, I32(1)}},
         "PacketDecoder.DecodeEvent FriendsPartyUpdate - key 5 is Int32, expected byte"},
        {"response missing a key", false, 113, {{5, I32(2)}, {4, I32(17)}},
         "PacketDecoder.DecodeResponse FightRequest - key 3 is missing"},
        {"response with a string for a long", false, 132, {{5, I32(1)}, {30, Str("44")}},
         "PacketDecoder.DecodeResponse MailOperation - key 30 is String"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for each case, so a line logged for an earlier message cannot satisfy this one.
        engine::testing::LogCapture log;
        bool fits = c.event ? Event(c.code, c.params) : Response(c.code, 0, c.params);
        EXPECT_FALSE(fits);
        // A message is checked as a whole before its handler runs. In the first case five of the
        // six needed values are found besides the missing key 250, and still nothing is called.
        EXPECT_TRUE(calls.empty());
        EXPECT_TRUE(log.Contains(engine::log::Level::Error, c.logged)) << c.logged;
    }
}

TEST_F(Decoding, MessagesTheClientDoesNotReadAreSkippedQuietly) {
    engine::testing::LogCapture log;
    // Codes 148 and 201 lie just outside the range of events that are read, 149 to 200, and 170 is
    // the gap inside it. Key 1 holds a string, which an event such as 196 would refuse, so the
    // true result shows that the parameters are not examined.
    for (uint8_t code : {0, 148, 170, 201, 255}) EXPECT_TRUE(Event(code, {{1, Str("junk")}}));
    // These are gaps between the response codes in the table above. Being unread is not a failure,
    // so the result is true here too.
    for (uint8_t code : {101, 109, 114, 115, 122, 128, 129, 136, 108, 124})
        EXPECT_TRUE(Response(code, 0, {{1, Str("junk")}}));
    EXPECT_TRUE(calls.empty());
    // The capture spans both loops. The sum has to be zero, so neither level may be used for an
    // unread message.
    EXPECT_EQ(log.Count(engine::log::Level::Error) + log.Count(engine::log::Level::Warning), 0u);
}

}  // namespace
