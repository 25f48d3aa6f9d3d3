#pragma once
// The one connection of the process to the game server.
//
// Threads: the main thread runs Update (the drain), the senders, the reconnection
// sequences, Connect, Disconnect and Reconnect. The service thread services the peer
// every 50 ms under the peer lock; the peer's callbacks run there and put records into
// the hand-over's pending queue, which the thread moves to the main thread's queue whenever
// it gets the hand-over lock within 100 ms. The main thread holds the hand-over lock for the whole
// of a frame's dispatch and may take the peer lock inside it (a handler that sends); the
// bounded try on the service thread breaks that cycle.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "core/Point.h"
#include "core/FifoQueue.h"
#include "core/HandOver.h"
#include "engine/peer/Peer.h"
#include "engine/scene/Component.h"
#include "net/ObjectProperty.h"
#include "net/PeerPacket.h"
#include "net/Requests.h"
#include "net/VoxanProtocol.h"

class VoxanClient final : public engine::Component, public engine::peer::IPeerListener, public VoxanProtocol {
public:
    ENGINE_TYPE_NAME(VoxanClient)

    enum class Protocol { Tcp };

    // The running client; set when it starts, cleared when the application quits.
    static engine::Ptr<VoxanClient> Instance;
    // Where to connect: a server entry (net/ServerEntry.h: "tls://host:port", "tcp://127.0.0.1:port",
    // a bare host, "[v6]:port"). The production address is deployment data: it has no built-in
    // value and comes from the login scene's server choice (or the command line).
    static std::string ServerIP;
    // The port of an entry that names none.
    static int ServerPort;
    static Protocol ServerProtocol;
    // Transport security of the connection and the peer's limits, read at every connection
    // attempt. An entry's scheme decides between TLS and plain TCP; an entry without one uses
    // useTls (true, so TLS, unless code turns it off). An empty caFile is taken from the setting
    // "ca_file" (empty there too: the system's trusted certificates); plain TCP to a host that
    // is not a loopback address needs allowPlainTextToRemote or the setting "allow_plain_tcp".
    static engine::peer::PeerSettings TransportSettings;
    static constexpr const char* CaFileSetting = "ca_file";
    static constexpr const char* PlainTcpSetting = "allow_plain_tcp";
    // Whether an offline reason tells of a certificate or TLS failure (or a refused plain
    // connection) rather than a server that cannot be reached.
    static bool IsSecurityFailure(std::string_view offlineReason);
    // TransportSettings with the stored settings applied.
    static engine::peer::PeerSettings EffectiveTransportSettings();

    static constexpr const char* ApplicationName = "RuduvEroviv";
    static constexpr int PingInterval = 5000;
    static constexpr int DisconnectTimeout = 60000;
    static constexpr int maxPacketsQueueWaitTime = 900000;
    static constexpr int packetsQueueLockWaitTime = 100;
    static constexpr int packetsThreadSleepTime = 50;
    static constexpr float tickCheckingInterval = 5;

    // Creates the client once per process, on an object named "VoxanClient".
    static void Init(const std::string& server);


    bool Connected() const { return _connected.load(); }
    std::string OfflineReason() const;
    bool IsMessageQueueRunning() const { return m_isMessageQueueRunning; }
    // Records handed over to the main thread and not yet processed.
    size_t QueuedMessageCount();
    bool ReconnectingInProgress() const { return reconnectingInProgress; }
    engine::peer::PeerState GetPeerState() const;

    void Connect();
    void Disconnect();
    void Reconnect(const std::string& server);
    void peerSend(OperationCode code, const engine::peer::ParameterMap* parameters, bool reliable);

    // ---- requests ----
    // Sends a request of net/Requests.h: its arguments under the row's keys, in the row's
    // order, or no parameter map for a request without parameters. Like every operation it
    // is dropped while disconnected. The battle scene's load completion first resumes the
    // processing of received messages, held since CombatLoad.
    template <typename Request, typename... A>
    void Send(const A&... args) {
        if constexpr (std::is_same_v<Request, requests::CombatLoadComplete>) m_isMessageQueueRunning = true;
        if constexpr (sizeof...(A) == 0) {
            peerSend(Request::code, nullptr, true);
        } else {
            const engine::peer::ParameterMap parameters = requests::Encode<Request>(args...);
            peerSend(Request::code, &parameters, true);
        }
    }

    // Stops processing received messages after the current one (CombatLoad does this).
    void PauseMessageQueue() { m_isMessageQueueRunning = false; }

    // The one entry point through which the drain hands over every record: events, operation
    // responses and the connection's changes. The client knows neither the decoder nor the
    // receiver; the executable installs them (PacketDecoder::Dispatch). Without one, records
    // are dropped with a warning. Tests may wrap it.
    using MessageDispatcher = std::function<DispatchResult(const PeerPacket&)>;
    static void SetMessageDispatcher(MessageDispatcher dispatcher);

    // Test seams: the length of the service thread's sleep, and the millisecond tick
    // source of the clock-wrap check.
    static void SetServiceSleepForTests(int milliseconds);
    static void SetTickSourceForTests(std::function<uint32_t()> ticks);

    ~VoxanClient() override;

    // Peer callbacks: service thread, peer lock held.
    void DebugReturn(engine::peer::DebugLevel level, const std::string& message) override;
    void OnOperationResponse(const engine::peer::OperationResponse& response) override;
    void OnStatusChanged(engine::peer::StatusCode status) override;
    void OnEvent(const engine::peer::EventData& event) override;

protected:
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    void packetsThread();
    void updatePeer();
    void packetsQueueProcessing(FifoQueue<PeerPacket>& queue);
    void endPauseOnLostLink(FifoQueue<PeerPacket>& queue);
    void stopServiceThread();
    void beginReconnect(const std::string& server);
    engine::Routine WaitForReconnecting(std::string server);
    engine::Routine WaitForDisconnect();
    engine::Routine WaitWhileConnecting();
    static uint32_t currentTicks();

    std::unique_ptr<engine::peer::Peer> _peer;
    // Guards every call into the peer, the hand-over's pending records and OfflineReason.
    // Re-entrant: Connect and Disconnect take it again when called from code that holds it.
    mutable std::recursive_mutex peerLock;
    std::thread serviceThread;
    std::atomic<bool> serviceRunning{false};

    // Records from the peer's callbacks to the frame's drain. The service thread tries the
    // hand-over lock for at most packetsQueueLockWaitTime.
    HandOver<PeerPacket> packets{128, 32};
    std::atomic<bool> _connected{false};
    bool m_isMessageQueueRunning = true;
    std::string offlineReason;
    std::atomic<int> curPacketsQueueWaitTime{-1};
    uint32_t _prevTicks = 0;
    float timeSinceLastTickChecking = 0;
    std::atomic<bool> reconnectingInProgress{false};
};
