// What the handlers do on their own, before any scene receives their messages.
#include "core/SceneManager.h"
#include "net/PacketsReceiver.h"

#include <gtest/gtest.h>

#include "engine/testing/LogCapture.h"
#include "net/VoxanClient.h"

namespace {

using engine::peer::Row;
using engine::peer::Value;

int32_t Id(ObjectProperty p) { return static_cast<int32_t>(p); }

// Records handler calls through the receiver's static call observer. The lambda captures this
// fixture, so TearDown has to remove it; otherwise a later call would write into a destroyed
// object.
class Receiver : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        PacketsReceiver::SetCallObserver([this](const PacketsReceiver::HandlerCall& c) { calls.push_back(c); });
    }
    void TearDown() override { PacketsReceiver::SetCallObserver(nullptr); }
    std::vector<PacketsReceiver::HandlerCall> calls;
};

TEST_F(Receiver, ASceneObjectUpdatePassesEveryPropertyButItsGuidOnAlone) {
    engine::testing::LogCapture log;
    // Of the five rows only Health and Gold are passed on. Guid is left out because the first
    // argument already names the object, Max marks no property, and the row whose first field is a
    // string is logged as an error without stopping the rows after it.
    std::vector<Row> rows{
        {Value::Int32(Id(ObjectProperty::Health)), Value::Int32(40)},
        {Value::Int32(Id(ObjectProperty::Guid)), Value::Int64(7)},
        {Value::String("not a property"), Value::Int32(1)},  // a broken row is reported and skipped
        {Value::Int32(Id(ObjectProperty::Max)), Value::Int32(1)},
        {Value::Int32(Id(ObjectProperty::Gold)), Value::Int32(460)},
    };
    PacketsReceiver::OnPropertyUpdate(7, 0, rows);
    // The list call is itself observed, so three calls means that one plus one for each of the two
    // passed properties.
    ASSERT_EQ(calls.size(), 3u);
    const std::pair<ObjectProperty, int32_t> passed[] = {{ObjectProperty::Health, 40}, {ObjectProperty::Gold, 460}};
    // The index is shifted by one because calls[0] is the list call: calls[1] must carry guid 7
    // with Health and 40, calls[2] guid 7 with Gold and 460.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(calls[i + 1].handler, "OnPropertyUpdate");
        EXPECT_EQ(calls[i + 1].args, (std::vector<Value>{Value::Int64(7), Value::Int32(Id(passed[i].first)),
                                                         Value::Int32(passed[i].second)}));
    }
    EXPECT_TRUE(log.Contains(engine::log::Level::Error,
                             "PacketsReceiver.OnPropertyUpdate property row - field 0 is String, expected int"));

    for (int32_t type : {1, 2}) {  // a hangar tank (not a scene object), an unknown kind
        // The observer only appends, so the earlier calls are cleared to make the count of one
        // mean the outer call alone, with no row passed on.
        calls.clear();
        PacketsReceiver::OnPropertyUpdate(7, type, rows);
        EXPECT_EQ(calls.size(), 1u) << type;
    }
}

TEST_F(Receiver, NotificationsWithoutARowOrWithAnUnknownCodeOnlyWarn) {
    struct Case {
        int32_t code;
        Value param;
        const char* warning;
    };
    // Code 3 gets a plain integer instead of a row and is reported like a null one, so a value of
    // the wrong type counts as no row. Codes 9 and 0 have a usable row and warn for the code
    // itself.
    const Case cases[] = {
        {1, Value::Null(), "PacketsReceiver.OnNotification code=1 paramsArr==null or paramsArr.Length == 0"},
        {2, Value::MakeRow({}), "PacketsReceiver.OnNotification code=2 paramsArr==null or paramsArr.Length == 0"},
        {3, Value::Int32(5), "PacketsReceiver.OnNotification code=3 paramsArr==null"},
        {9, Value::MakeRow({Value::Int32(0)}), "PacketsReceiver.OnNotification code=9 - WTF?"},
        {0, Value::MakeRow({Value::Int32(0)}), "PacketsReceiver.OnNotification code=0 - WTF?"},
    };
    for (const Case& c : cases) {
        // A capture for each case keeps a warning logged by one case from satisfying the next.
        engine::testing::LogCapture log;
        PacketsReceiver::OnNotification(c.code, c.param);
        EXPECT_TRUE(log.Contains(engine::log::Level::Warning, c.warning)) << c.warning;
        EXPECT_FALSE(log.Contains("not handled")) << c.code;
    }
}

TEST_F(Receiver, AHandlerWithoutItsReceiverSaysSoAtInfoLevel) {
    // The mode is static and outlives the test, so the old value is put back before the log is
    // checked.
    const GameMode before = SceneManager::gameMode;
    SceneManager::gameMode = GameMode::Battlefield;
    engine::testing::LogCapture log;
    PacketsReceiver::OnShootResult(1, Point(2, 3), 4, 5, 1, 7);
    SceneManager::gameMode = before;
    EXPECT_TRUE(log.Contains(engine::log::Level::Info, "PacketsReceiver: OnShootResult dropped, its receiver is gone"));
    // Losing the receiver counts as an ordinary event, so neither a warning nor an error may go
    // with the note.
    EXPECT_EQ(log.Count(engine::log::Level::Warning) + log.Count(engine::log::Level::Error), 0u);
}

}  // namespace
