// The replay queue's records and the controller's waits: runs taken out by kind, records
// compared by identity, appends ignored during a replay, skipping to the results, the
// round-effects time and the dead-lock warning of a wait nothing ended.
#include <gtest/gtest.h>

#include <memory>

#include "battle/Battlefield.h"
#include "battle/PacketsQueue.h"
#include "engine/testing/LogCapture.h"
#include "tests/battle/BattleFixture.h"

namespace {

using T = QueuePacketType;

// Hands back the queued records in the order of the kinds given, so a test can name a record
// itself: after Fill(q, {OnMove, OnAttack}), r[1] is the queued OnAttack.
std::vector<QueuePacket> Fill(PacketsQueue& q, std::initializer_list<T> types) {
    std::vector<QueuePacket> out;
    for (T t : types) out.push_back(q.AddPacket(QueueRecord::Make(t)));
    return out;
}

// Reads the kinds by emptying the queue and filling it again with the same records, so their
// identity and order survive. ignorePackets must be off, or the records would not be queued again.
std::vector<T> Types(PacketsQueue& q) {
    std::vector<T> out;
    std::vector<QueuePacket> all;
    while (QueuePacket p = q.PopFrontPacket()) all.push_back(p);
    // Adding back starts after the queue has run empty; done inside the loop above, it would feed
    // that loop forever.
    for (auto& p : all) {
        out.push_back(p->type);
        q.AddPacket(p);
    }
    return out;
}

TEST(PacketsQueue, RecordsAreFoundByIdentityAndInsertedBeforeOthers) {
    PacketsQueue q;
    auto r = Fill(q, {T::OnMove, T::OnAttack, T::OnRoundStart});
    QueuePacket twin = QueueRecord::Make(T::OnAttack);  // same content, another record
    EXPECT_EQ(q.GetFirstIndex(r[1]), 1);
    EXPECT_EQ(q.GetFirstIndex(twin), -1);
    EXPECT_EQ(q.GetFirstIndex(nullptr), -1);
    q.InsertPacket(r[1], QueueRecord::Make(T::OnNotification));
    EXPECT_EQ(Types(q), (std::vector<T>{T::OnMove, T::OnNotification, T::OnAttack, T::OnRoundStart}));
    q.InsertPacket(twin, QueueRecord::Make(T::OnRoundEnd));  // not queued: appended
    // Three filled, one inserted before the attack and one appended make five.
    EXPECT_EQ(q.Size(), 5);
    EXPECT_EQ(q.TopPacketType(), T::OnMove);
    q.ignorePackets = true;
    QueuePacket kept = q.AddPacket(QueueRecord::Make(T::OnCreate));
    EXPECT_NE(kept, nullptr);  // returned, not queued
    EXPECT_EQ(q.Size(), 5);
    q.ignorePackets = false;
    q.Clear();
    EXPECT_EQ(q.TopPacketType(), T::None);
    // Many records: the ring grows.
    for (int i = 0; i < 40; ++i) q.AddPacket(QueueRecord::Make(T::OnMove));
    EXPECT_EQ(q.Size(), 40);
}

TEST(PacketsQueue, RunsAreTakenOutOnlyWhenEveryRecordFits) {
    engine::testing::LogCapture log;
    // One request for a run starting at the notification, the second of four records. A case with
    // taken false must name its warning, since the text is read then.
    struct Case {
        std::vector<T> list;
        bool checkOrder;
        bool taken;
        const char* warning;
    };
    // In the warnings 13 is the kind number of OnNotification and 9 that of OnMove. In the third
    // case the run's first record is 13 while the list asks for 9. In the fifth, order is free and
    // 13 is in the list, but the second record, 9, is not.
    const std::vector<Case> cases{
        {{T::OnNotification}, true, true, nullptr},
        {{T::OnNotification, T::OnMove}, true, true, nullptr},
        {{T::OnMove}, true, false, "subArr[0][0]=13 != packetsList[0]=9"},
        {{T::OnMove, T::OnNotification}, false, true, nullptr},
        {{T::OnNotification, T::OnAttack}, false, false, "subArr[1][0]=9 not in packetsList"},
        {{}, true, true, nullptr},  // everything from the record on
    };
    for (const Case& c : cases) {
        // A run that is taken shortens the queue, so the cases cannot share one.
        PacketsQueue q;
        auto r = Fill(q, {T::OnAttack, T::OnNotification, T::OnMove, T::OnRoundStart});
        auto run = q.PopFrontPackets(r[1], &c.list, c.checkOrder);
        EXPECT_EQ(run.has_value(), c.taken) << testing::PrintToString(static_cast<int>(c.list.size()));
        if (c.taken) {
            EXPECT_EQ(run->front(), r[1]);
            // The empty list takes the notification, the move and the round start: 4 - 3 leaves
            // the attack, which stood before the run.
            EXPECT_EQ(q.Size(), 4 - static_cast<int>(run->size()));
            EXPECT_EQ(q.GetFrontPacket(), r[0]);
        } else {
            // A refused run leaves the queue whole, including the records that did fit.
            EXPECT_EQ(q.Size(), 4);
            EXPECT_TRUE(log.Contains(engine::log::Level::Warning, c.warning)) << c.warning;
        }
    }
    PacketsQueue q;
    auto r = Fill(q, {T::OnNotification});
    q.PopFrontPacket();
    const std::vector<T> one{T::OnNotification};
    EXPECT_FALSE(q.PopFrontPackets(r[0], &one, true));  // a record that already left
    EXPECT_FALSE(q.PopFrontPackets(r[0], nullptr, true));
    // Without a list the result is a plain container, so a record that is not queued gives an
    // empty one instead of no value.
    EXPECT_TRUE(q.PopFrontPackets(r[0]).empty());
}

TEST(PacketsQueue, DebugTextListsTheElementsAndNestedRecords) {
    QueuePacket move = QueueRecord::Make(T::OnMove);
    move->guid = 7;
    move->pt = Point(2, 3);
    // The kind number comes first, then the guid and the point; the closing null stands for the
    // absent nested records.
    EXPECT_EQ(PacketsQueue::packetInfo(move), "9 7 " + Point(2, 3).ToString() + " null ");
    QueuePacket note = QueueRecord::Make(T::OnNotification);
    note->code = 2;
    note->value = engine::peer::Value::Int32(5);
    // Nested records are printed in braces in place of that null, and a notification shows its
    // code and value.
    move->subPackets = std::make_shared<std::vector<QueuePacket>>(std::vector<QueuePacket>{note});
    EXPECT_EQ(PacketsQueue::packetInfo(move),
              "9 7 " + Point(2, 3).ToString() + " {13 2 " + note->value.ToString() + " } ");
    EXPECT_EQ(PacketsQueue::packetInfo(nullptr), "null ");
}

class QueueWaits : public ::testing::Test {
protected:
    QueueWaits() : battle(OpenMap(6, 6)) {}
    Battlefield& B() { return *battle.battlefield; }
    BattleFixture battle;
};

TEST_F(QueueWaits, SkippingStopsAtTheResultsOrEmptiesTheQueue) {
    Fill(B().packetsQueue, {T::OnMove, T::OnAttack});
    B().WaitPacketsProcessing(2.f);
    // No results are queued, so the search uses up both records; queueing goes off and the 2 s
    // wait is dropped, leaving the delay at -1.
    EXPECT_FALSE(B().SkipPacketsInQueue(T::OnCombatResults));
    EXPECT_EQ(B().packetsQueue.Size(), 0);
    EXPECT_FALSE(B().UsePacketsQueue());
    EXPECT_FLOAT_EQ(B().packetsQueueProcessingDelay, -1.f);
    Fill(B().packetsQueue, {T::OnMove, T::OnCombatResults, T::OnAttack});
    EXPECT_TRUE(B().SkipPacketsInQueue(T::OnCombatResults));
    EXPECT_EQ(B().packetsQueue.TopPacketType(), T::OnCombatResults);
    // With the results still queued the delay is 0, not -1: nothing is left to wait for, but the
    // queue is still in use.
    EXPECT_FLOAT_EQ(B().packetsQueueProcessingDelay, 0.f);
}

TEST_F(QueueWaits, RoundEffectsKeepTheLaterEndAndAClaimedWaitBelongsToItsUnit) {
    B().SetRoundEffectsTime(3.f);
    const double end = B().roundEffectsEndTime;
    // An end 1 s from now comes before the one 3 s away, so the stored time must not move; 5 s
    // passes it.
    B().SetRoundEffectsTime(1.f);
    EXPECT_EQ(B().roundEffectsEndTime, end);
    B().SetRoundEffectsTime(5.f);
    EXPECT_GT(B().roundEffectsEndTime, end);

    // The negative guid claims the wait for unit 11, and the guid is stored without its sign. Unit
    // 12 then cannot shorten the 0.8 s, while unit 11 ends the wait and clears the claim.
    B().WaitPacketsQueueProcessing(0.8f, -11);
    EXPECT_EQ(B().waitingObjectGuid, 11);
    B().WaitPacketsQueueProcessing(0.f, 12);  // not its wait
    EXPECT_FLOAT_EQ(B().packetsQueueProcessingDelay, 0.8f);
    B().WaitPacketsQueueProcessing(0.f, 11);
    EXPECT_FLOAT_EQ(B().packetsQueueProcessingDelay, 0.f);
    EXPECT_EQ(B().waitingObjectGuid, 0);
    // A wait longer than the longest is cut to it when queueing goes on, with a warning.
    engine::testing::LogCapture log;
    B().WaitPacketsQueueProcessing(20.f, 0);
    B().SetUsePacketsQueue(true);
    EXPECT_FLOAT_EQ(B().packetsQueueProcessingDelay, B().maxPacketWaitTime);
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "packetsQueueProcessingDelay > maxPacketWaitTime"));
}

TEST_F(QueueWaits, AWaitNothingEndedWarnsOnceAndTheReplayGoesOn) {
    engine::testing::LogCapture log;
    B().curProcessing = T::OnMove;  // an action whose end never comes
    // With an action still marked as being processed, the round start is queued and roundNum stays
    // 0.
    B().OnRoundStart(1);             // waits behind it
    EXPECT_EQ(B().packetsQueue.Size(), 1);
    EXPECT_EQ(B().roundNum, 0);
    battle.tw.RunFor(6.2f);
    EXPECT_EQ(B().packetsQueue.Size(), 0);
    EXPECT_EQ(B().roundNum, 1);
    size_t warnings = 0;
    // Each entry adds 0 or 1, so the sum counts the warnings; one in all shows that the frames of
    // those 6.2 s did not repeat it.
    for (const auto& e : log.Entries()) warnings += e.text.find("dead lock detected") != std::string::npos;
    EXPECT_EQ(warnings, 1u);
    // A round end starts the hard pause (0.1 s without an own tank): the next round waits.
    B().OnRoundEnd();
    EXPECT_GT(B().packetsProcessingStartTime, 0.0);
    B().OnRoundStart(2);
    EXPECT_EQ(B().packetsQueue.TopPacketType(), T::OnRoundStart);
    // 0.2 s outlasts the 0.1 s pause, so the waiting round start is played.
    battle.tw.RunFor(0.2f);
    EXPECT_EQ(B().roundNum, 2);
}

}  // namespace
