#pragma once
// The networking peer: one connection to a game-server application.
//
// Threads. The owner calls every method from its own thread (or serialises its calls
// with a lock). Connect() starts a connecting thread that does the TCP connect, the TLS
// handshake and the application handshake; everything else, including all listener
// callbacks, happens inside Service() on the calling thread. Statuses produced while
// connecting are queued and reported by the next Service() call.
//
// Delivery. Operations travel over TCP, so every operation arrives once and in order;
// the `reliable` flag is accepted for the caller's sake and needs no acknowledgements.
// An operation is accepted only while connected; at any other time SendOperation()
// returns false and nothing is queued.
//
// Statuses. A connection attempt ends in Connect, or in a failure status followed by
// Disconnect (never Connect). An established connection ends with Disconnect, preceded by
// the reason when it was not the owner's own Disconnect(): Exception, ExceptionOnReceive,
// SendError, TimeoutDisconnect, DisconnectByServer, DisconnectByServerUserLimit or
// DisconnectByServerLogic.
//
// Security. By default the connection is TLS with the server certificate verified against
// the system's trusted certificates (or a CA file) and checked against the host name or IP
// address. Plain TCP is allowed only to a loopback address unless allowPlainTextToRemote is
// set; otherwise Connect() ends in SecurityExceptionOnConnect with the reason logged.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/peer/Codec.h"
#include "engine/peer/CustomTypes.h"
#include "engine/peer/Messages.h"
#include "engine/peer/Transport.h"

namespace engine::peer {

enum class DebugLevel : uint8_t { Off, Error, Warning, Info, All };

enum class PeerState : uint8_t { Disconnected, Connecting, InitializingApplication, Connected, Disconnecting };

enum class StatusCode : int {
    Connect,                       // the application handshake succeeded
    Disconnect,                    // the connection is closed (always the last status of a connection)
    Exception,                     // an established connection ended by an error (reset, closed by the server)
    ExceptionOnConnect,            // the attempt failed (refused, unreachable, time-out, unknown application)
    SecurityExceptionOnConnect,    // TLS or certificate failure, or plain TCP refused by policy
    ExceptionOnReceive,            // a receive error, including every protocol decode error
    TimeoutDisconnect,             // nothing arrived from the server within the disconnect time-out
    DisconnectByServer,            // the server ended the connection: time-out on its side
    DisconnectByServerUserLimit,   // the server ended or refused the connection: user limit
    DisconnectByServerLogic,       // the server's application ended the connection
    SendError,                     // writing to the connection failed
    QueueOutgoingReliableWarning,  // the outgoing queue passed its warning size
    QueueIncomingReliableWarning,  // one Service() call delivered more messages than the warning count
};
const char* StatusCodeName(StatusCode status);
const char* PeerStateName(PeerState state);

class IPeerListener {
public:
    virtual ~IPeerListener() = default;
    virtual void DebugReturn(DebugLevel level, const std::string& message) = 0;
    virtual void OnOperationResponse(const OperationResponse& response) = 0;
    virtual void OnStatusChanged(StatusCode status) = 0;
    virtual void OnEvent(const EventData& event) = 0;
};

struct PeerSettings {
    bool useTls = true;
    std::string caFile;                 // PEM file of trusted CAs; empty: the system's store
    bool allowPlainTextToRemote = false;
    size_t maxFrameSize = kDefaultMaxFrameSize;
    int pingIntervalMs = 5000;
    int disconnectTimeoutMs = 60000;
    int connectTimeoutMs = 10000;       // the TCP, TLS and application handshakes together
    size_t outgoingWarningBytes = 1 << 20;
    size_t incomingWarningCount = 1000;
};

class Peer {
public:
    explicit Peer(IPeerListener& listener, PeerSettings settings = {});
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Settings take effect at the next Connect(); the ping interval and the disconnect
    // time-out also at once.
    const PeerSettings& Settings() const { return settings_; }
    void SetSettings(const PeerSettings& settings);
    void SetPingInterval(int ms) { settings_.pingIntervalMs = ms; }
    void SetDisconnectTimeout(int ms) { settings_.disconnectTimeoutMs = ms; }

    // Custom types: register before connecting. Returns false when the code is taken or
    // the peer is not disconnected.
    template <typename T>
    bool RegisterType(uint8_t code, std::function<void(const T&, Bytes&)> serialize,
                      std::function<std::optional<T>(std::span<const uint8_t>)> deserialize) {
        if (State() != PeerState::Disconnected) return false;
        return registry_.Register<T>(code, std::move(serialize), std::move(deserialize));
    }
    const CustomTypeRegistry& CustomTypes() const { return registry_; }

    // Starts connecting to "host:port" for the named application. False for a malformed
    // address or when not disconnected; the outcome arrives later as a status.
    bool Connect(const std::string& address, const std::string& applicationName);
    // Sends what is queued, reads what arrived, keeps the connection alive and runs the
    // listener's callbacks on this thread.
    void Service();
    // Queues an operation. `parameters` may be null (no parameter map).
    bool SendOperation(uint8_t operationCode, const ParameterMap* parameters, bool reliable);
    // Leaves: the server is told, and the next Service() reports Disconnect. While
    // connecting it abandons the attempt and the next Service() reports Disconnect.
    void Disconnect();
    // Stops a pending connection attempt at once (the connecting thread is joined, in
    // short slices). The attempt's statuses are dropped and no status is reported; the peer
    // is then Disconnected. Does nothing to an established connection.
    void StopThread();
    PeerState State() const { return state_.load(); }

    // Asks the server for its clock; the answer refines ServerTimeInMilliSeconds().
    bool FetchServerTimestamp();
    // The server's clock in milliseconds: the last answer (welcome, pong or time answer),
    // corrected by half the round trip, plus the local time elapsed since.
    int64_t ServerTimeInMilliSeconds() const;
    // The last measured round trip in milliseconds (0 before the first answer).
    int RoundTripTime() const { return roundTripMs_; }
    size_t QueuedOutgoingBytes() const { return outgoing_.size() - outgoingSent_; }

private:
    struct Attempt;

    void connectThread(std::shared_ptr<Attempt> attempt);
    void finishAttempt();
    void serviceConnection();
    bool flushOutgoing();
    bool readIncoming();
    bool handleMessage(Message& message);
    void queueFrame(const Message& message);
    void reportPendingWarnings();
    void closeWith(std::optional<StatusCode> reason, const std::string& why);
    void reportStatus(StatusCode status);
    void debug(DebugLevel level, const std::string& text);
    void setServerTime(int64_t serverTime, uint32_t stamp);
    static uint32_t nowStamp();

    IPeerListener& listener_;
    PeerSettings settings_;
    CustomTypeRegistry registry_;
    std::atomic<PeerState> state_{PeerState::Disconnected};

    // Shared with the connecting thread (through the attempt, which both hold).
    std::shared_ptr<Attempt> attempt_;
    std::thread connectingThread_;

    // Owner thread only.
    std::unique_ptr<Stream> stream_;
    std::unique_ptr<FrameDecoder> decoder_;
    Bytes outgoing_;
    size_t outgoingSent_ = 0;
    bool outgoingWarned_ = false;
    bool outgoingWarningPending_ = false;
    bool disconnectRequested_ = false;
    uint64_t generation_ = 0;  // changes whenever a connection opens or closes
    Clock::time_point lastReceive_{};
    Clock::time_point lastPing_{};
    int64_t serverTimeBase_ = 0;
    Clock::time_point serverTimeAt_{};
    int roundTripMs_ = 0;
    std::vector<uint8_t> readBuffer_;
};

}  // namespace engine::peer
