#pragma once
// The battle's messages as the game server sends them, built from the message catalogue's key
// tables: an event or a response is named as the catalogue names it ("CreateSelf", "EndTurn"),
// and its arguments are given in the order of its handler, each put under the key the layout
// reads it from (a cell under keys 27 and 28, a property list as keys 1 to 50). What it makes
// is exactly what a LoopbackGameServer sends; Play hands it to the client's decoder, the entry
// the network drain uses.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/Point.h"
#include "engine/peer/Messages.h"
#include "net/PacketDecoder.h"
#include "net/VoxanProtocol.h"

namespace battlescript {

using engine::peer::EventData;
using engine::peer::OperationResponse;
using engine::peer::Value;
using Key = VoxanProtocol::ParameterKey;
using Props = std::vector<std::pair<Key, Value>>;
using Arg = std::variant<Value, Point, Props>;

inline const PacketDecoder::Layout* FindLayout(const std::vector<PacketDecoder::Layout>& table, std::string_view name) {
    for (const PacketDecoder::Layout& l : table) {
        if (name == l.name) return &l;
    }
    return nullptr;
}

// Fills the parameters of a layout from the arguments, in the layout's order; constants take no
// argument. A mismatch fails the calling test.
inline engine::peer::ParameterMap Fill(const PacketDecoder::Layout& layout, const std::vector<Arg>& args) {
    engine::peer::ParameterMap map;
    size_t next = 0;
    for (const PacketDecoder::Field& field : layout.fields) {
        using K = PacketDecoder::FieldKind;
        if (field.kind == K::Constant) continue;
        if (next >= args.size()) {
            ADD_FAILURE() << layout.name << ": too few arguments";
            return map;
        }
        const Arg& arg = args[next++];
        if (field.kind == K::Cell) {
            const Point p = std::get<Point>(arg);
            map.Set(27, Value::Int32(p.X));
            map.Set(28, Value::Int32(p.Y));
        } else if (field.kind == K::PropertyRows) {
            for (const auto& [key, value] : std::get<Props>(arg)) map.Set(static_cast<uint8_t>(key), value);
        } else {
            map.Set(field.key, std::get<Value>(arg));
        }
    }
    if (next != args.size()) ADD_FAILURE() << layout.name << ": " << args.size() - next << " arguments too many";
    return map;
}

inline EventData Event(std::string_view name, const std::vector<Arg>& args = {}) {
    const PacketDecoder::Layout* layout = FindLayout(PacketDecoder::EventLayouts(), name);
    if (!layout) {
        ADD_FAILURE() << "no event " << name << " in the catalogue";
        return {};
    }
    return EventData{layout->code, Fill(*layout, args)};
}

inline OperationResponse Response(std::string_view name, int16_t returnCode, const std::vector<Arg>& args = {}) {
    const PacketDecoder::Layout* layout = FindLayout(PacketDecoder::ResponseLayouts(), name);
    if (!layout) {
        ADD_FAILURE() << "no response " << name << " in the catalogue";
        return {};
    }
    return OperationResponse{layout->code, returnCode, "", Fill(*layout, args)};
}

inline void Play(const EventData& e) { EXPECT_TRUE(PacketDecoder::DecodeEvent(e)) << "event " << int(e.code); }
inline void Play(const OperationResponse& r) {
    EXPECT_TRUE(PacketDecoder::DecodeResponse(r)) << "response " << int(r.operationCode);
}

inline Value I(int32_t v) { return Value::Int32(v); }
inline Value L(int64_t v) { return Value::Int64(v); }
inline Value S(std::string v) { return Value::String(std::move(v)); }

// A tank's property list: guid, name, model and template, team, health and maximum.
inline Props Tank(int64_t guid, const std::string& name, int32_t model, int32_t team, int32_t health = 200,
                  int32_t maxHealth = 200) {
    return {{Key::Guid, L(guid)},         {Key::Name, S(name)},          {Key::ModelId, I(model)},
            {Key::TemplateId, I(model)},  {Key::TeamNumber, I(team)},    {Key::Level, I(3)},
            {Key::Health, I(health)},     {Key::MaxHealth, I(maxHealth)}, {Key::OwnerGuid, L(guid + 1000)}};
}

// The own tank of a battle in "battlefield1": one shot of 40 a round that reaches the whole map,
// two cells of driving, a sight of five cells.
inline Props Commander(int64_t guid) {
    Props self = Tank(guid, "Commander", 2, 1, 160, 200);
    for (auto [key, v] : {std::pair{Key::MinDamage, 40}, std::pair{Key::ShootRange, 12}, std::pair{Key::TurnShots, 1},
                          std::pair{Key::Speed, 2}, std::pair{Key::SightRange, 5}}) {
        self.emplace_back(key, I(v));
    }
    return self;
}

}  // namespace battlescript
