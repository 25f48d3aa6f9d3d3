/*
 * Checks how VoxanClient translates between the wire and the game's own types, and that it is set
 * up only once. Parameter keys become ObjectProperty values, and a whole parameter map becomes
 * rows of property number and value, a step that leaves out the keys which convert to Max. Map
 * cells are written to bytes and read back, so both directions must agree on one layout. These
 * conversions are static and need no connection; only the Init test builds a TestWorld.
 */
#include <gtest/gtest.h>

#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"
#include "net/VoxanClient.h"

namespace {

using engine::peer::ParameterMap;
using engine::peer::Value;
using Key = VoxanClient::ParameterKey;

TEST(GameServerProtocol, KeysConvertToProperties) {
    struct Case {
        int key;
        ObjectProperty expected;
    };
    // Key numbers are not property numbers: key 32 gives Gold, whose own value is 39, and key 6
    // gives OwnerGuid, which is 5. A cast in place of the conversion would therefore pick the
    // wrong property. Max is the answer for a key that stands for no property.
    const Case cases[] = {
        {12, ObjectProperty::Max},  {21, ObjectProperty::Max},  {27, ObjectProperty::Max},
        {28, ObjectProperty::Max},  {30, ObjectProperty::Max},  {42, ObjectProperty::Max},
        {46, ObjectProperty::Max},  {51, ObjectProperty::Max},  {0, ObjectProperty::Max},
        {249, ObjectProperty::Max}, {52, ObjectProperty::Max},  {255, ObjectProperty::Max},
        {32, ObjectProperty::Gold}, {6, ObjectProperty::OwnerGuid}, {45, ObjectProperty::LightShotLifetime},
        {1, ObjectProperty::Guid},  {15, ObjectProperty::MinDamage}, {17, ObjectProperty::MinDamageMod},
        {19, ObjectProperty::Speed}, {20, ObjectProperty::SpeedMod}, {23, ObjectProperty::SightRange},
        {26, ObjectProperty::ShootRangeMod}, {47, ObjectProperty::Damage2ObjectXCoef},
        {50, ObjectProperty::Damage2HeavyCoef}, {22, ObjectProperty::TurnShots},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VoxanClient::ConvertEnum(static_cast<Key>(c.key)), c.expected) << "key " << c.key;
    }
    // Rows carry the property as a plain integer, so these values are pinned; inserting an
    // enumerator before them would shift the numbers and fail here.
    EXPECT_EQ(static_cast<int>(ObjectProperty::Gold), 39);
    EXPECT_EQ(static_cast<int>(ObjectProperty::OwnerGuid), 5);
    EXPECT_EQ(static_cast<int>(ObjectProperty::LightShotLifetime), 44);
}

TEST(GameServerProtocol, PropertyRowsKeepArrivalOrderAndDropNonProperties) {
    ParameterMap onlyDropped;
    onlyDropped.Set(27, Value::Int32(3));
    onlyDropped.Set(28, Value::Int32(4));
    onlyDropped.Set(46, Value::Int32(1));
    EXPECT_TRUE(VoxanClient::ConvertCreatePacketData(onlyDropped, nullptr).empty());

    // The keys are set in the order 13, 1, 30, 32. Key 30 is dropped and the rest keep that order,
    // so Health comes before Guid although its key is larger. The extra row is appended after
    // them.
    ParameterMap map;
    map.Set(13, Value::Int32(90));
    map.Set(1, Value::Int64(1234567890123LL));
    map.Set(30, Value::Int64(5));
    map.Set(32, Value::Int32(7));
    std::vector<engine::peer::Row> extra{{Value::Int32(static_cast<int32_t>(ObjectProperty::Series)), Value::Int32(2)}};
    auto rows = VoxanClient::ConvertCreatePacketData(map, &extra);
    ASSERT_EQ(rows.size(), 4u);
    const ObjectProperty order[] = {ObjectProperty::Health, ObjectProperty::Guid, ObjectProperty::Gold,
                                    ObjectProperty::Series};
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 2u);
        ASSERT_TRUE(rows[i][0].AsInt32());
        EXPECT_EQ(*rows[i][0].AsInt32(), static_cast<int32_t>(order[i])) << i;
    }
    // The value is the one that arrived, with its type.
    ASSERT_TRUE(rows[1][1].AsInt64());
    // This guid does not fit in 32 bits, so narrowing it anywhere on the way would change the
    // result.
    EXPECT_EQ(*rows[1][1].AsInt64(), 1234567890123LL);
}

TEST(GameServerProtocol, MapCellsTravelAsEightBigEndianBytes) {
    struct Case {
        Point point;
        std::vector<uint8_t> bytes;
    };
    // The first coordinate takes the first four bytes, the second the last four, each in two's
    // complement with the high byte first: -1 is FF FF FF FF and 256 is 00 00 01 00. Unspecified
    // holds the smallest 32-bit integer in both halves and must survive the round trip like an
    // ordinary cell.
    const Case cases[] = {
        {Point(3, 7), {0, 0, 0, 3, 0, 0, 0, 7}},
        {Point(-1, 256), {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
        {Point::Unspecified, {0x80, 0, 0, 0, 0x80, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        engine::peer::Bytes out;
        VoxanClient::SerializePoint(c.point, out);
        EXPECT_EQ(out, c.bytes) << c.point.ToString();
        auto back = VoxanClient::DeserializePoint(out);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c.point);
    }
    // Seven bytes are one short of two coordinates, so the read gives no point rather than a
    // partly filled one.
    const std::vector<uint8_t> shortForm{0, 0, 0, 3, 0, 0, 0};
    EXPECT_FALSE(VoxanClient::DeserializePoint(shortForm).has_value());
}

TEST(GameServerProtocol, ASecondInitOnlyWarns) {
    engine::log::SetEchoToStderr(false);
    engine::testing::TestWorld tw;
    VoxanClient::Init("first.example");
    // The capture starts after the first Init, so the warning found in it comes from the second.
    engine::testing::LogCapture log;
    VoxanClient::Init("second.example");
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "VoxanClient Instance found, no need to create one more"));
    EXPECT_EQ(VoxanClient::ServerIP, "first.example");
}

}  // namespace
