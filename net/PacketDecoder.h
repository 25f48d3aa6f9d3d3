#pragma once
// Turns each received event and operation response into one call of its PacketsReceiver
// handler. The drain of VoxanClient hands every message here, on the main thread.
//
// Each message the client reads has a layout: the keys it reads, in the order of the
// handler's arguments, each with its type and whether it may be null or be absent. Decoding
// checks every key before anything is called; a message that does not fit is abandoned with
// one error line naming the message and the key, and no handler is called. Messages the
// client does not read (unlisted codes, responses it ignores) are skipped silently.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/peer/Messages.h"
#include "net/PeerPacket.h"

class RowReader;

class PacketDecoder {
public:
    // What one argument of a handler is made of.
    enum class FieldKind : uint8_t {
        Int,           // int32
        Long,          // int64
        String,
        IntArray,      // int32[]
        LongArray,     // int64[]
        Row,           // array of values
        Rows,          // array of rows
        Any,           // any value, null included
        Cell,          // keys 27 (X) and 28 (Y), both int32, passed as one Point
        PropertyKey,   // a byte holding a parameter key, passed converted to its ObjectProperty
        FirstRow,      // an array of rows of which row 0 is passed; an empty array does not fit
        PropertyRows,  // the whole map as property rows (keys 1 to 50 that name a property)
        Constant,      // not read: the layout's fixed value
    };
    enum class Presence : uint8_t {
        Required,   // present, of the kind's type
        MayBeNull,  // present, of the kind's type or null
        Optional,   // may be absent: then the fallback is passed
    };
    struct Field {
        uint8_t key = 0;  // unused for Cell, PropertyRows and Constant
        FieldKind kind = FieldKind::Int;
        Presence presence = Presence::Required;
        engine::peer::Value fallback;  // Optional and Constant
    };
    struct Layout {
        uint8_t code = 0;
        const char* name = "";     // the message's name, "ShootResult"
        const char* handler = "";  // the PacketsReceiver handler, "OnShootResult"
        bool passesReturnCode = false;  // responses: the return code comes first
        std::vector<Field> fields;
        bool (*invoke)(const RowReader& args) = nullptr;  // calls the handler
        // CombatLoad: nothing after it this frame, nor until the battle loads (when its load started)
        bool pausesMessages = false;
    };

    // The network client's dispatcher: decodes an event or response into its handler call and
    // passes the connection's changes to PacketsReceiver. A message that does not fit stops the
    // drain for this frame; one whose layout pauses messages (CombatLoad) pauses it. A record of
    // an unknown kind is reported and skipped.
    static DispatchResult Dispatch(const PeerPacket& packet);

    // Both return false when the message was read and did not fit (it is then abandoned and
    // logged); true when it was handled or is one the client does not read.
    static bool DecodeEvent(const engine::peer::EventData& event);
    static bool DecodeResponse(const engine::peer::OperationResponse& response);

    // The layouts of every message the client reads; nullptr for a code it ignores.
    static const Layout* EventLayout(uint8_t code);
    static const Layout* ResponseLayout(uint8_t code);
    static const std::vector<Layout>& EventLayouts();
    static const std::vector<Layout>& ResponseLayouts();

    // The handler's arguments for a message of this layout, or nothing (logged under
    // context) when the map does not fit.
    static std::optional<engine::peer::Row> ReadArguments(const Layout& layout, const engine::peer::ParameterMap& map,
                                                          int16_t returnCode, const std::string& context);
};
