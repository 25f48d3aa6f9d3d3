#pragma once
// The messages the client and the game server exchange. The byte layout of each is
// described in docs/wire-format.md.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "engine/peer/ParameterMap.h"

namespace engine::peer {

// Why the server ends a connection (or refuses one at the handshake).
enum class DisconnectReason : uint8_t {
    ClientRequest = 0,   // the client asked to leave (client to server only)
    ServerTimeout = 1,   // the server got nothing from the client in time
    ServerUserLimit = 2, // the server accepts no more connections
    ServerLogic = 3,     // the server's application ended this client
    UnknownApplication = 4,  // refused at the handshake: no such application on the server
};
const char* DisconnectReasonName(DisconnectReason reason);

// Client to server: an operation with its code and parameters (or no parameter map at all).
struct OperationRequest {
    uint8_t operationCode = 0;
    std::optional<ParameterMap> parameters;
    friend bool operator==(const OperationRequest&, const OperationRequest&) = default;
};

// Server to client: the answer to one operation.
struct OperationResponse {
    uint8_t operationCode = 0;
    int16_t returnCode = 0;
    std::string debugMessage;
    ParameterMap parameters;
    const Value* operator[](uint8_t key) const { return parameters.Find(key); }
    friend bool operator==(const OperationResponse&, const OperationResponse&) = default;
};

// Server to client: a message the server sends on its own.
struct EventData {
    uint8_t code = 0;
    ParameterMap parameters;
    const Value* operator[](uint8_t key) const { return parameters.Find(key); }
    friend bool operator==(const EventData&, const EventData&) = default;
};

// The connection's own messages.
struct Handshake {
    uint8_t protocolVersion = 1;
    std::string applicationName;
    friend bool operator==(const Handshake&, const Handshake&) = default;
};
struct Welcome {
    int64_t serverTime = 0;  // the server's clock in milliseconds
    friend bool operator==(const Welcome&, const Welcome&) = default;
};
struct Refuse {
    DisconnectReason reason = DisconnectReason::ServerLogic;
    std::string message;
    friend bool operator==(const Refuse&, const Refuse&) = default;
};
// Ping and TimeRequest carry the sender's stamp; Pong and TimeAnswer echo it with the
// server's clock at the moment of answering.
struct Ping {
    uint32_t stamp = 0;
    friend bool operator==(const Ping&, const Ping&) = default;
};
struct Pong {
    uint32_t stamp = 0;
    int64_t serverTime = 0;
    friend bool operator==(const Pong&, const Pong&) = default;
};
struct TimeRequest {
    uint32_t stamp = 0;
    friend bool operator==(const TimeRequest&, const TimeRequest&) = default;
};
struct TimeAnswer {
    uint32_t stamp = 0;
    int64_t serverTime = 0;
    friend bool operator==(const TimeAnswer&, const TimeAnswer&) = default;
};
struct DisconnectNotice {
    DisconnectReason reason = DisconnectReason::ClientRequest;
    std::string message;
    friend bool operator==(const DisconnectNotice&, const DisconnectNotice&) = default;
};

// One frame's content. The index order is not the wire tag order; see FrameKind.
using Message = std::variant<Handshake, Welcome, Refuse, OperationRequest, OperationResponse, EventData,
                             Ping, Pong, TimeRequest, TimeAnswer, DisconnectNotice>;

// The kind byte that starts every frame body.
enum class FrameKind : uint8_t {
    Handshake = 0x01,
    Welcome = 0x02,
    Refuse = 0x03,
    OperationRequest = 0x04,
    OperationResponse = 0x05,
    Event = 0x06,
    Ping = 0x07,
    Pong = 0x08,
    TimeRequest = 0x09,
    TimeAnswer = 0x0A,
    Disconnect = 0x0B,
};

}  // namespace engine::peer
