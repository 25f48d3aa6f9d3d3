/*
 * Services the peer on a thread of its own and hands what it reports to the main thread. Start
 * builds the peer, connects and launches the thread; the peer's callbacks turn events, responses
 * and link changes into records, and Update passes them to the installed dispatcher. Update also
 * shows that frames still run: after a long spell without one the thread closes the connection.
 * Reconnect works across frames, with routines that wait until the old link is down before Connect
 * reads ServerIP again.
 */
#include "net/VoxanClient.h"

#include <cfloat>
#include <chrono>

#include "core/GlobalSettings.h"
#include "core/Log.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/peer/Transport.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/system/Application.h"
#include "net/ServerEntry.h"

using engine::peer::PeerState;
using engine::peer::StatusCode;

ENGINE_COMPONENT(VoxanClient)

engine::Ptr<VoxanClient> VoxanClient::Instance;
std::string VoxanClient::ServerIP;
int VoxanClient::ServerPort = 4530;
VoxanClient::Protocol VoxanClient::ServerProtocol = VoxanClient::Protocol::Tcp;
engine::peer::PeerSettings VoxanClient::TransportSettings = [] {
    engine::peer::PeerSettings s;
    s.pingIntervalMs = VoxanClient::PingInterval;
    s.disconnectTimeoutMs = VoxanClient::DisconnectTimeout;
    return s;
}();

namespace {

VoxanClient::MessageDispatcher& Dispatcher() {
    static VoxanClient::MessageDispatcher dispatcher;
    return dispatcher;
}
std::atomic<int> gServiceSleepMs{VoxanClient::packetsThreadSleepTime};
std::function<uint32_t()>& TickSource() {
    static std::function<uint32_t()> source;
    return source;
}

// The offline reason of each status that ends or refuses a connection.
const char* ReasonFor(StatusCode status) {
    switch (status) {
        case StatusCode::SecurityExceptionOnConnect:
            return "Security Exception on connect.\nMost likely, the policy request failed.\nIs Voxan and the Policy App running?";
        case StatusCode::ExceptionOnConnect: return "Connection failed.\nIs the server online? Firewall open?";
        case StatusCode::Exception:
            return "Communication terminated by Exception.\nProbably the server shutdown locally.\nOr the network connection terminated.";
        // A write that fails is a lost link as much as a read that fails.
        case StatusCode::SendError:
        case StatusCode::ExceptionOnReceive: return "Connection lost or server did not get responses in time.";
        case StatusCode::TimeoutDisconnect:
            return "Disconnect due to timeout.\nProbably the server shutdown locally.\nOr the network connection terminated.";
        case StatusCode::DisconnectByServer: return "Timeout Disconnect by server.\nThe server did not get responses in time.";
        case StatusCode::DisconnectByServerUserLimit:
            return "Server reached it's user limit.\nThe server is currently not accepting connections.\nThe license does not allow it.";
        case StatusCode::DisconnectByServerLogic:
            return "Disconnect by server.\nThe servers logic (application) disconnected this client for some reason.";
        default: return nullptr;
    }
}

}  // namespace

// ---- static ----

void VoxanClient::Init(const std::string& server) {
    engine::World* world = engine::World::Current();
    if (!world) {
        Log::error("VoxanClient.Init: no world");
        return;
    }
    // The check comes before ServerIP is set, so a second Init leaves the running client's server
    // as it was.
    if (world->Find("VoxanClient")) {
        Log::warning("VoxanClient Instance found, no need to create one more");
        return;
    }
    if (!server.empty()) ServerIP = server;
    world->CreateGameObject("VoxanClient")->AddComponent<VoxanClient>();
}

void VoxanClient::SetMessageDispatcher(MessageDispatcher dispatcher) { Dispatcher() = std::move(dispatcher); }

void VoxanClient::SetServiceSleepForTests(int milliseconds) { gServiceSleepMs = milliseconds < 0 ? 0 : milliseconds; }
void VoxanClient::SetTickSourceForTests(std::function<uint32_t()> ticks) { TickSource() = std::move(ticks); }

// Keeps the low 32 bits of the millisecond count, so it returns to 0 after 4294967296 ms, about
// 49.7 days; updatePeer watches for that.
uint32_t VoxanClient::currentTicks() {
    if (TickSource()) return TickSource()();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint32_t>(ms.count());
}

// ---- lifetime ----

VoxanClient::~VoxanClient() { stopServiceThread(); }

void VoxanClient::Start() {
    Instance = engine::Ptr<VoxanClient>(this);
    engine::DontDestroyOnLoad(GetGameObject());
    engine::Application::SetRunInBackground(true);

    // The peer must exist before Connect and the service thread, which both use it without a null
    // check, and Point is registered before any data can arrive.
    _peer = std::make_unique<engine::peer::Peer>(*this, TransportSettings);
    _peer->RegisterType<Point>(PointTypeCode, &VoxanClient::SerializePoint, &VoxanClient::DeserializePoint);
    Connect();
    // Set before the thread starts, or its loop could end at the first test.
    serviceRunning = true;
    serviceThread = std::thread([this] { packetsThread(); });
}

void VoxanClient::OnApplicationQuit() {
    if (VoxanClient* client = Instance.Get()) {
        client->Disconnect();
        // The disconnect notice goes out on the peer's next service; the service thread may
        // never make another pass, so make it here, before the thread is told to stop.
        {
            std::lock_guard lock(client->peerLock);
            if (client->_peer) client->_peer->Service();
        }
        Instance.Reset();
        // Only asks the thread to end; the join is left to OnDestroy or the destructor.
        client->serviceRunning = false;
    }
}

void VoxanClient::OnDestroy() {
    if (Instance.Get() == this) Instance.Reset();
    stopServiceThread();
}

// Called from OnDestroy and again from the destructor, where joinable lets the second call pass
// without a join. The caller must not hold peerLock: the thread needs it to finish a pass, and the
// join would wait for good.
void VoxanClient::stopServiceThread() {
    serviceRunning = false;
    if (serviceThread.joinable()) serviceThread.join();
}

// ---- connection ----

std::string VoxanClient::OfflineReason() const {
    std::lock_guard lock(peerLock);
    return offlineReason;
}

size_t VoxanClient::QueuedMessageCount() { return packets.MainCount(); }

PeerState VoxanClient::GetPeerState() const { return _peer ? _peer->State() : PeerState::Disconnected; }

// Compares the whole text, so it holds only for a reason passed on exactly as OfflineReason gave
// it.
bool VoxanClient::IsSecurityFailure(std::string_view offlineReason) {
    return offlineReason == ReasonFor(StatusCode::SecurityExceptionOnConnect);
}

// Works on a copy, so TransportSettings itself keeps its values. A CA file set in code wins over
// the stored one, while plain TCP is allowed if either side allows it.
engine::peer::PeerSettings VoxanClient::EffectiveTransportSettings() {
    engine::peer::PeerSettings s = TransportSettings;
    if (s.caFile.empty()) s.caFile = GlobalSettings::GetString(CaFileSetting, "");
    s.allowPlainTextToRemote = s.allowPlainTextToRemote || GlobalSettings::GetBool(PlainTcpSetting, false);
    return s;
}

void VoxanClient::Connect() {
    std::lock_guard lock(peerLock);
    offlineReason.clear();
    // A changed CA file or policy applies from this attempt on.
    engine::peer::PeerSettings settings = EffectiveTransportSettings();
    // The plain-TCP policy is the peer's to apply: it reports a refusal as a security failure.
    const ServerEntryReading reading = ReadServerEntry(ServerIP, true);
    std::string address;
    if (reading.entry && reading.entry->transport != ServerEntry::Transport::Emulator) {
        if (reading.entry->schemeGiven) settings.useTls = reading.entry->transport == ServerEntry::Transport::Tls;
        address = reading.entry->PeerAddress(ServerPort);
    }
    _peer->SetSettings(settings);
    if (address.empty() || !engine::peer::ParseAddress(address)) {
        // A malformed entry never reaches the peer's thread: report it as the failed
        // connection it is, so the login scene sees the loss and its reason.
        Log::error("VoxanClient.Connect - cannot connect to '{0}': {1}", ServerIP,
                   reading.error.empty() ? std::string("not a network address") : reading.error);
        offlineReason = ReasonFor(StatusCode::ExceptionOnConnect);
        packets.Put(PeerPacket::Of(PeerPacketKind::Disconnected));
        return;
    }
    if (!_peer->Connect(address, ApplicationName)) {
        Log::warning("VoxanClient.Connect - the peer is busy ({0}); nothing started",
                     engine::peer::PeerStateName(_peer->State()));
    }
}

// Ends an open link through the peer, whose Disconnect status then clears _connected and queues
// the record. Without a link it acts only during a reconnection, clearing the flag and calling
// StopThread.
void VoxanClient::Disconnect() {
    std::lock_guard lock(peerLock);
    if (!_peer) return;
    if (_connected) {
        _peer->Disconnect();
    } else if (reconnectingInProgress) {
        reconnectingInProgress = false;
        _peer->StopThread();
    }
}

void VoxanClient::Reconnect(const std::string& server) {
    std::lock_guard lock(peerLock);
    // One reconnection runs at a time: a later request waits frame by frame and then starts again
    // from the top with its own server.
    if (reconnectingInProgress) {
        StartRoutine(WaitForReconnecting(server));
        return;
    }
    reconnectingInProgress = true;
    ServerIP = server;
    beginReconnect(server);
}

// The argument is unused, since Connect reads ServerIP, which the caller has set. Connects at once
// only from Disconnected; the other states leave that to a routine, which also lowers
// reconnectingInProgress.
void VoxanClient::beginReconnect(const std::string&) {
    switch (_peer->State()) {
        case PeerState::Disconnected:
            Connect();
            reconnectingInProgress = false;
            break;
        case PeerState::Connected:
            _peer->Disconnect();
            StartRoutine(WaitForDisconnect());
            break;
        case PeerState::Disconnecting: StartRoutine(WaitForDisconnect()); break;
        case PeerState::Connecting:
            _peer->StopThread();
            StartRoutine(WaitWhileConnecting());
            break;
        case PeerState::InitializingApplication:
            // The application handshake is under way: wait for its outcome rather than
            // leaving the reconnection pending for good.
            StartRoutine(WaitWhileConnecting());
            break;
    }
}

// Takes the server by value: the routine outlives the call that started it, and a reference could
// dangle after the first wait.
engine::Routine VoxanClient::WaitForReconnecting(std::string server) {
    while (reconnectingInProgress) co_await engine::NextFrame{};
    Reconnect(server);
}

engine::Routine VoxanClient::WaitForDisconnect() {
    while (GetPeerState() != PeerState::Disconnected) co_await engine::NextFrame{};
    Connect();
    reconnectingInProgress = false;
}

engine::Routine VoxanClient::WaitWhileConnecting() {
    while (GetPeerState() == PeerState::Connecting || GetPeerState() == PeerState::InitializingApplication)
        co_await engine::NextFrame{};
    // Locked only after the last wait; held across one, it would keep the service thread from
    // moving the peer on. The state is read again under the lock because the attempt may have
    // ended in a connection, which has to be closed first.
    std::lock_guard lock(peerLock);
    switch (_peer->State()) {
        case PeerState::Connected:
            _peer->Disconnect();
            StartRoutine(WaitForDisconnect());
            break;
        case PeerState::Disconnecting: StartRoutine(WaitForDisconnect()); break;
        default:
            Connect();
            reconnectingInProgress = false;
            break;
    }
}

void VoxanClient::peerSend(OperationCode code, const engine::peer::ParameterMap* parameters, bool reliable) {
    if (!_connected) return;  // dropped: nothing is kept for a later connection
    std::lock_guard lock(peerLock);
    _peer->SendOperation(static_cast<uint8_t>(code), parameters, reliable);
}

// ---- service thread ----

void VoxanClient::packetsThread() {
    while (serviceRunning.load()) {
        {
            std::lock_guard lock(peerLock);
            // An exception that left the thread's function would end the process; caught here, it
            // costs the rest of one pass.
            try {
                // Serviced first, so that records its callbacks add can move to the main queue in
                // the same pass.
                updatePeer();
                if (packets.TryMove(std::chrono::milliseconds(packetsQueueLockWaitTime)) ==
                        HandOver<PeerPacket>::MoveResult::TimedOut &&
                    curPacketsQueueWaitTime.load() >= 0) {
                    curPacketsQueueWaitTime += 100;
                    timeSinceLastTickChecking += 100000;
                }
                // Counts passes since the last frame: from 0, 80 a pass goes over 900000 on pass
                // 11251, or on pass 5001 if every pass also times out and adds 180 in all. At -1
                // counting is off until Update sets 0.
                if (curPacketsQueueWaitTime.load() >= 0 && (curPacketsQueueWaitTime += 80) > maxPacketsQueueWaitTime) {
                    curPacketsQueueWaitTime = -1;
                    // Cleared before Disconnect, so the record of the loss itself is not thrown
                    // away.
                    packets.ClearPending();
                    Disconnect();
                    offlineReason = "AFK detected";
                }
                timeSinceLastTickChecking += 80000;
            } catch (const std::exception& e) {
                Log::error("VoxanClient.packetsThread - {0}", e.what());
            }
        }
        // Slept outside the lock, which leaves the main thread time to take peerLock for its
        // sends.
        int sleepMs = gServiceSleepMs.load();
        if (sleepMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
        } else {
            std::this_thread::yield();
        }
    }
}

void VoxanClient::updatePeer() {
    _peer->Service();
    if (timeSinceLastTickChecking > tickCheckingInterval) {
        timeSinceLastTickChecking = 0;
        // With a last count of 4294967290 and a new one of 40, t is the smaller and the wrap is
        // seen.
        uint32_t t = currentTicks();
        // The tick count went backwards: it wrapped, and the peer's server clock,
        // which counts from it, must be fetched again.
        if (t < _prevTicks) _peer->FetchServerTimestamp();
        _prevTicks = t;
    }
}

void VoxanClient::DebugReturn(engine::peer::DebugLevel, const std::string&) {}

void VoxanClient::OnEvent(const engine::peer::EventData& event) { packets.Put(PeerPacket::Of(event)); }

void VoxanClient::OnOperationResponse(const engine::peer::OperationResponse& response) {
    packets.Put(PeerPacket::Of(response));
}

// Connect and Disconnect change _connected and queue a record; any other status at most stores its
// reason, for OfflineReason to give when the loss is handled.
void VoxanClient::OnStatusChanged(StatusCode status) {
    switch (status) {
        case StatusCode::Connect:
            _connected = true;
            _prevTicks = currentTicks();
            timeSinceLastTickChecking = 0;
            packets.Put(PeerPacket::Of(PeerPacketKind::Connected));
            return;
        case StatusCode::Disconnect:
            _connected = false;
            // Adding 80000 a pass does not move -FLT_MAX, as float steps there are far larger.
            timeSinceLastTickChecking = -FLT_MAX;  // no clock check until the next connection
            packets.Put(PeerPacket::Of(PeerPacketKind::Disconnected));
            return;
        default:
            if (const char* reason = ReasonFor(status)) offlineReason = reason;
            return;
    }
}

// ---- main thread ----

void VoxanClient::Update() {
    // The hand-over lock is held for the whole dispatch: a pause (combat load) leaves the rest
    // queued in order, in front of what the service thread hands over meanwhile.
    packets.WithMainQueue([this](FifoQueue<PeerPacket>& queue) {
        if (_connected) curPacketsQueueWaitTime = 0;
        // Comes before the processing test, so a pause ended here lets the loss be dispatched in
        // this same frame.
        if (!m_isMessageQueueRunning) endPauseOnLostLink(queue);
        if (!queue.IsEmpty() && m_isMessageQueueRunning) packetsQueueProcessing(queue);
    });
}

// A lost link is handled even while messages wait for a battle: the battle will not be shown,
// and the loss leads back to the login scene. What arrived before the loss was for that battle.
void VoxanClient::endPauseOnLostLink(FifoQueue<PeerPacket>& queue) {
    const int lost = queue.FindIndex(
        [](const PeerPacket& p) { return p.kind == static_cast<int32_t>(PeerPacketKind::Disconnected); });
    if (lost < 0) return;
    if (lost > 0) {
        Log::warning("VoxanClient - the link was lost while a battle was loading; {0} messages for it are dropped", lost);
        // With the loss at index 2, records 0 and 1 go and the loss comes to the front; those
        // behind it stay.
        queue.Remove(0, lost);
    }
    m_isMessageQueueRunning = true;
}

void VoxanClient::packetsQueueProcessing(FifoQueue<PeerPacket>& queue) {
    // The flag is tested again after each record, because a handler may pause the queue itself or
    // ask for it by its result.
    while (!queue.IsEmpty() && m_isMessageQueueRunning) {
        // Taken out before the dispatch, so a record whose handler throws is not tried again every
        // frame.
        PeerPacket packet = queue.Pop();
        if (!Dispatcher()) {
            Log::warning("VoxanClient.packetsQueueProcessing - no dispatcher installed; a record of kind {0} is dropped",
                         packet.kind);
            continue;
        }
        try {
            switch (Dispatcher()(packet)) {
                case DispatchResult::Continue: break;
                case DispatchResult::StopForFrame: return;  // the rest waits for the next frame
                case DispatchResult::Pause: PauseMessageQueue(); break;
            }
        } catch (const std::exception& e) {
            // This record is lost; the ones behind it wait for the next frame.
            Log::error("VoxanClient.packetsQueueProcessing - {0}", e.what());
            return;
        }
    }
}
