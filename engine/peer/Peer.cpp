/*
 * Runs one client connection from address to disconnect. Connect() starts a thread that opens the
 * stream and does the application handshake into a shared Attempt; Service(), called repeatedly by
 * the owner, picks up the finished attempt and from then on pings, sends, reads and checks the
 * timeout. SendOperation() and the internal senders append encoded frames to outgoing_, which
 * reaches the socket when Service() flushes it. Listener callbacks run inside Service(), and one
 * that calls Service() again can end the connection under its caller; generation_ then differs,
 * and the callers compare it before going on.
 */
#include "engine/peer/Peer.h"

#include "engine/system/Log.h"

namespace engine::peer {

namespace {

// The longest single wait on the socket during the application handshake. The stop flag and the
// deadline are looked at between waits, so a larger value makes cancelling slower.
constexpr int kSliceMs = 20;
constexpr size_t kReadChunk = 64 * 1024;
constexpr size_t kMaxReadPerService = 4 * 1024 * 1024;  // keep one Service() call bounded
constexpr uint8_t kProtocolVersion = 1;

// Stamps count milliseconds from here. Cut to 32 bits they wrap after about 49.7 days, which
// differences between two stamps survive.
const Clock::time_point kEpoch = Clock::now();

int64_t MillisSince(Clock::time_point then, Clock::time_point now) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - then).count();
}

// The default takes in ServerLogic and also ClientRequest and UnknownApplication. The handshake
// therefore filters the reason before calling this, while a notice on a live connection is passed
// straight in.
StatusCode StatusForServerReason(DisconnectReason reason) {
    switch (reason) {
        case DisconnectReason::ServerTimeout: return StatusCode::DisconnectByServer;
        case DisconnectReason::ServerUserLimit: return StatusCode::DisconnectByServerUserLimit;
        default: return StatusCode::DisconnectByServerLogic;
    }
}

}  // namespace

const char* StatusCodeName(StatusCode status) {
    switch (status) {
        case StatusCode::Connect: return "Connect";
        case StatusCode::Disconnect: return "Disconnect";
        case StatusCode::Exception: return "Exception";
        case StatusCode::ExceptionOnConnect: return "ExceptionOnConnect";
        case StatusCode::SecurityExceptionOnConnect: return "SecurityExceptionOnConnect";
        case StatusCode::ExceptionOnReceive: return "ExceptionOnReceive";
        case StatusCode::TimeoutDisconnect: return "TimeoutDisconnect";
        case StatusCode::DisconnectByServer: return "DisconnectByServer";
        case StatusCode::DisconnectByServerUserLimit: return "DisconnectByServerUserLimit";
        case StatusCode::DisconnectByServerLogic: return "DisconnectByServerLogic";
        case StatusCode::SendError: return "SendError";
        case StatusCode::QueueOutgoingReliableWarning: return "QueueOutgoingReliableWarning";
        case StatusCode::QueueIncomingReliableWarning: return "QueueIncomingReliableWarning";
    }
    return "?";
}

const char* PeerStateName(PeerState state) {
    switch (state) {
        case PeerState::Disconnected: return "Disconnected";
        case PeerState::Connecting: return "Connecting";
        case PeerState::InitializingApplication: return "InitializingApplication";
        case PeerState::Connected: return "Connected";
        case PeerState::Disconnecting: return "Disconnecting";
    }
    return "?";
}

// One connection attempt. The connecting thread fills in the outcome and then sets `done`
// (release); the owner reads the outcome only after seeing `done` (acquire).
struct Peer::Attempt {
    HostPort target;
    std::string applicationName;
    // Settings are copied, so SetSettings() during the attempt does not change them under the
    // connecting thread.
    PeerSettings settings;
    CodecOptions codec;
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};

    bool ok = false;
    StatusCode failure = StatusCode::ExceptionOnConnect;
    std::string reason;
    std::unique_ptr<Stream> stream;
    std::unique_ptr<FrameDecoder> decoder;
    int64_t serverTime = 0;
    uint32_t handshakeStamp = 0;
    Clock::time_point welcomeAt{};
};

Peer::Peer(IPeerListener& listener, PeerSettings settings) : listener_(listener), settings_(std::move(settings)) {
    // On POSIX systems a write to a closed socket raises SIGPIPE, which by default ends the whole
    // process.
    IgnoreSigPipe();
}

Peer::~Peer() {
    // The thread uses this object's state_, so it must be joined before the members go. No status
    // is reported from here.
    StopThread();
    stream_.reset();
}

// An attempt in progress keeps its own copy. A live connection reads the ping interval, the
// timeout and the warning limits from settings_ on each use, so those change at once, but its
// decoder keeps the frame limit it was built with.
void Peer::SetSettings(const PeerSettings& settings) { settings_ = settings; }

uint32_t Peer::nowStamp() { return static_cast<uint32_t>(MillisSince(kEpoch, Clock::now())); }

bool Peer::Connect(const std::string& address, const std::string& applicationName) {
    // After a cancelled attempt the state stays Disconnecting until Service() has collected the
    // thread, so a new Connect() is refused until then.
    if (state_.load() != PeerState::Disconnected || attempt_) {
        log::Warning("Peer.Connect: already " + std::string(PeerStateName(state_.load())) + "; ignored");
        return false;
    }
    std::optional<HostPort> target = ParseAddress(address);
    if (!target) {
        log::Warning("Peer.Connect: malformed address \"" + address + "\" (expected host:port)");
        return false;
    }
    if (applicationName.size() > 0xFFFF) {
        log::Warning("Peer.Connect: application name too long");
        return false;
    }
    auto attempt = std::make_shared<Attempt>();
    attempt->target = *target;
    attempt->applicationName = applicationName;
    attempt->settings = settings_;
    // The registry is not touched while connecting (registration needs Disconnected).
    attempt->codec = CodecOptions{&registry_, settings_.maxFrameSize, kDefaultMaxDepth};
    // Both are set before the thread starts: the thread expects to find Connecting when it moves
    // the state on, and Service() finds the result through attempt_.
    attempt_ = attempt;
    state_.store(PeerState::Connecting);
    connectingThread_ = std::thread(&Peer::connectThread, this, std::move(attempt));
    return true;
}

void Peer::connectThread(std::shared_ptr<Attempt> a) {
    // Each way out of the thread goes through here, since Service() waits for done. A failed
    // stream is dropped first, and done is stored last because the owner may read the other fields
    // as soon as it sees it.
    auto finish = [&](bool ok, StatusCode failure, std::string reason) {
        a->ok = ok;
        a->failure = failure;
        a->reason = std::move(reason);
        if (!ok) a->stream.reset();
        a->done.store(true, std::memory_order_release);
    };
    // One deadline covers the TCP connect, TLS, sending the hello and waiting for the answer; the
    // stages do not get a fresh timeout each.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(a->settings.connectTimeoutMs);
    const std::string where = a->target.host + ":" + std::to_string(a->target.port);

    if (!a->settings.useTls) {
        // Checked before a socket is opened, so a refused host is never contacted by this attempt.
        if (auto refusal = PlainTextRefusal(a->target.host, a->settings.allowPlainTextToRemote)) {
            return finish(false, StatusCode::SecurityExceptionOnConnect, *refusal);
        }
    }
    std::string error;
    ConnectFailure failure = ConnectFailure::None;
    int fd = ConnectTcp(a->target, a->stop, deadline, &error, &failure);
    if (fd < 0) return finish(false, StatusCode::ExceptionOnConnect, error);
    if (a->settings.useTls) {
        a->stream = TlsClientHandshake(fd, a->target.host, a->settings.caFile, a->stop, deadline, &error, &failure);
        if (!a->stream) {
            // A stop during the TLS handshake is not a security failure, so it is told apart from
            // the other causes.
            return finish(false,
                          failure == ConnectFailure::Stopped ? StatusCode::ExceptionOnConnect
                                                             : StatusCode::SecurityExceptionOnConnect,
                          error);
        }
    } else {
        a->stream = std::make_unique<Stream>(fd, nullptr);
    }

    // Moves on only from Connecting. If Disconnect() has already stored Disconnecting, the
    // exchange fails and leaves that in place, and finishAttempt() still sees the cancellation; a
    // plain store would erase it.
    PeerState expected = PeerState::Connecting;
    state_.compare_exchange_strong(expected, PeerState::InitializingApplication);

    // The application handshake: our name out, a welcome or a refusal back.
    Bytes hello;
    // Taken before the hello is sent, so the first round trip time includes the sending.
    a->handshakeStamp = nowStamp();
    if (!EncodeFrame(Handshake{kProtocolVersion, a->applicationName}, hello, a->codec, &error)) {
        return finish(false, StatusCode::ExceptionOnConnect, error);
    }
    size_t sent = 0;
    // The socket may take part of the hello: with 30 bytes and a first write of 12, the next write
    // offers the 18 bytes from offset 12.
    while (sent < hello.size()) {
        if (a->stop.load()) return finish(false, StatusCode::ExceptionOnConnect, "connect stopped");
        if (Clock::now() >= deadline) return finish(false, StatusCode::ExceptionOnConnect, "handshake timed out");
        size_t n = 0;
        Stream::Io io = a->stream->Write(hello.data() + sent, hello.size() - sent, &n, &error);
        if (io == Stream::Io::Ok) {
            sent += n;
        } else if (io == Stream::Io::WouldBlock) {
            a->stream->WaitWritable(kSliceMs);
        } else {
            return finish(false, StatusCode::ExceptionOnConnect, "handshake send to " + where + ": " + error);
        }
    }
    a->decoder = std::make_unique<FrameDecoder>(a->codec);
    uint8_t buffer[4096];
    while (true) {
        Message message;
        // Buffered bytes are tried before the socket is read again, because one read can complete
        // a frame. Bytes behind the welcome stay in this decoder, which is why it is handed to the
        // connection together with the stream.
        FrameDecoder::Result r = a->decoder->Next(message);
        if (r == FrameDecoder::Result::Error) {
            return finish(false, StatusCode::ExceptionOnConnect,
                          "protocol error in the handshake answer: " + a->decoder->Error());
        }
        if (r == FrameDecoder::Result::Message) {
            if (auto* welcome = std::get_if<Welcome>(&message)) {
                a->serverTime = welcome->serverTime;
                a->welcomeAt = Clock::now();
                return finish(true, StatusCode::Connect, {});
            }
            if (auto* refuse = std::get_if<Refuse>(&message)) {
                // ClientRequest and UnknownApplication become ExceptionOnConnect here;
                // StatusForServerReason() would report them as DisconnectByServerLogic.
                StatusCode status = refuse->reason == DisconnectReason::ServerUserLimit ||
                                            refuse->reason == DisconnectReason::ServerLogic ||
                                            refuse->reason == DisconnectReason::ServerTimeout
                                        ? StatusForServerReason(refuse->reason)
                                        : StatusCode::ExceptionOnConnect;
                return finish(false, status,
                              std::string("refused by the server (") + DisconnectReasonName(refuse->reason) +
                                  "): " + refuse->message);
            }
            return finish(false, StatusCode::ExceptionOnConnect,
                          "protocol error: " + DescribeMessage(message) + " before the welcome");
        }
        if (a->stop.load()) return finish(false, StatusCode::ExceptionOnConnect, "connect stopped");
        if (Clock::now() >= deadline) {
            return finish(false, StatusCode::ExceptionOnConnect,
                          "no answer to the application handshake from " + where);
        }
        // Waiting in short slices brings the loop back to the stop and deadline checks even when
        // the server stays silent.
        if (!a->stream->WaitReadable(kSliceMs)) continue;
        size_t got = 0;
        Stream::Io io = a->stream->Read(buffer, sizeof buffer, &got, &error);
        if (io == Stream::Io::Ok) {
            a->decoder->Feed(buffer, got);
        } else if (io == Stream::Io::Closed) {
            return finish(false, StatusCode::ExceptionOnConnect, "connection closed by " + where + " in the handshake");
        } else if (io == Stream::Io::Error) {
            return finish(false, StatusCode::ExceptionOnConnect, "handshake receive: " + error);
        }
    }
}

// Cancels an attempt and blocks until its thread has ended, without telling the listener. With no
// attempt pending it returns at once and leaves a live connection alone.
void Peer::StopThread() {
    if (!attempt_) return;
    attempt_->stop.store(true);
    if (connectingThread_.joinable()) connectingThread_.join();
    attempt_.reset();
    state_.store(PeerState::Disconnected);
}

void Peer::Disconnect() {
    PeerState s = state_.load();
    if (s == PeerState::Connected) {
        // Only a mark: the next Service() sends the notice, closes the stream and reports the
        // status. A second call finds Disconnecting and does nothing.
        disconnectRequested_ = true;
        state_.store(PeerState::Disconnecting);
    } else if ((s == PeerState::Connecting || s == PeerState::InitializingApplication) && attempt_) {
        attempt_->stop.store(true);
        state_.store(PeerState::Disconnecting);
    }
}

void Peer::Service() {
    // A successful attempt sets stream_, so the new connection gets its first servicing in this
    // same call.
    if (attempt_ && attempt_->done.load(std::memory_order_acquire)) finishAttempt();
    if (stream_) serviceConnection();
}

void Peer::finishAttempt() {
    // The thread has already set done and is returning, so this join is short. It must come before
    // connectingThread_ can be assigned again.
    if (connectingThread_.joinable()) connectingThread_.join();
    // Emptying attempt_ before the callbacks lets a listener call Connect() from the final status,
    // once the state is Disconnected.
    std::shared_ptr<Attempt> a = std::move(attempt_);
    ++generation_;
    // The cancellation wins even if the handshake succeeded meanwhile: the stream is dropped and
    // the listener gets Disconnect without a Connect.
    if (state_.load() == PeerState::Disconnecting) {  // Disconnect() while connecting
        a->stream.reset();
        state_.store(PeerState::Disconnected);
        reportStatus(StatusCode::Disconnect);
        return;
    }
    if (!a->ok) {
        std::string text = std::string("Peer.Connect: ") + StatusCodeName(a->failure) + ": " + a->reason;
        log::Error(text);
        debug(DebugLevel::Error, text);
        state_.store(PeerState::Disconnected);
        reportStatus(a->failure);
        reportStatus(StatusCode::Disconnect);
        return;
    }
    stream_ = std::move(a->stream);
    decoder_ = std::move(a->decoder);
    outgoing_.clear();
    outgoingSent_ = 0;
    outgoingWarned_ = outgoingWarningPending_ = false;
    disconnectRequested_ = false;
    lastReceive_ = lastPing_ = Clock::now();
    // Measured to the welcome's arrival, not to this call, which may come much later. Half the
    // round trip is added for the way back: stamp 1000, welcome at 1080 and server time 5000 give
    // a round trip of 80 and a base of 5040 at that moment.
    uint32_t rtt = static_cast<uint32_t>(MillisSince(kEpoch, a->welcomeAt)) - a->handshakeStamp;
    roundTripMs_ = static_cast<int>(rtt);
    serverTimeBase_ = a->serverTime + rtt / 2;
    serverTimeAt_ = a->welcomeAt;
    // Stored before the status is reported, so the listener can already call SendOperation() from
    // its Connect callback.
    state_.store(PeerState::Connected);
    debug(DebugLevel::Info, "Peer: connected to " + a->target.host + ":" + std::to_string(a->target.port));
    reportStatus(StatusCode::Connect);
}

void Peer::serviceConnection() {
    const uint64_t generation = generation_;
    if (disconnectRequested_) {
        // The notice goes behind whatever is still queued, so unsent operations get this last
        // chance too.
        queueFrame(DisconnectNotice{DisconnectReason::ClientRequest, {}});
        flushOutgoing();  // best effort: the server learns why, if the socket takes it now
        // A send error in the flush has already closed the connection and reported it; closing
        // again would report Disconnect twice.
        if (generation_ == generation) closeWith(std::nullopt, "disconnected by the client");
        return;
    }
    Clock::time_point now = Clock::now();
    // Pings go out at this interval whatever other traffic there is. Their pongs refresh the
    // server clock and keep the timeout below from expiring on a quiet connection.
    if (MillisSince(lastPing_, now) >= settings_.pingIntervalMs) {
        queueFrame(Ping{nowStamp()});
        lastPing_ = now;
    }
    reportPendingWarnings();
    if (generation_ != generation || !flushOutgoing()) return;
    // False means that the connection is gone or that a callback asked to disconnect. In the
    // second case the next Service() sends the notice.
    if (!readIncoming()) return;
    if (!flushOutgoing()) return;  // answers queued by the callbacks go out in the same call
    reportPendingWarnings();
    if (generation_ != generation) return;
    // Checked after reading, so that data which waited in the socket during a long gap between
    // Service() calls counts as received before the silence is measured.
    if (MillisSince(lastReceive_, Clock::now()) > settings_.disconnectTimeoutMs) {
        closeWith(StatusCode::TimeoutDisconnect,
                  "nothing received for " + std::to_string(settings_.disconnectTimeoutMs) + " ms");
    }
}

void Peer::reportPendingWarnings() {
    if (outgoingWarningPending_) {
        // Cleared before the callback, so that a Service() call made by the listener does not
        // report the same warning again.
        outgoingWarningPending_ = false;
        log::Warning("Peer: outgoing queue holds " + std::to_string(QueuedOutgoingBytes()) + " bytes");
        reportStatus(StatusCode::QueueOutgoingReliableWarning);
    }
}

// Writes until the queue is empty or the socket takes no more. Returns false when the connection
// is gone, after which the caller must not touch stream_ or decoder_.
bool Peer::flushOutgoing() {
    const uint64_t generation = generation_;
    while (stream_ && outgoingSent_ < outgoing_.size()) {
        size_t written = 0;
        std::string error;
        Stream::Io io = stream_->Write(outgoing_.data() + outgoingSent_, outgoing_.size() - outgoingSent_, &written,
                                       &error);
        if (io == Stream::Io::Ok && written > 0) {
            outgoingSent_ += written;
            continue;
        }
        // A write that succeeds with zero bytes is treated like a full socket; trying again at
        // once could spin.
        if (io == Stream::Io::Ok || io == Stream::Io::WouldBlock) break;
        closeWith(StatusCode::SendError, error.empty() ? "connection closed while sending" : error);
        return false;
    }
    if (outgoingSent_ == outgoing_.size()) {
        outgoing_.clear();
        outgoingSent_ = 0;
        // An emptied queue arms the warning again, so a backlog is reported once until it has
        // drained completely.
        outgoingWarned_ = false;
    } else if (outgoingSent_ > 64 * 1024 && outgoingSent_ * 2 > outgoing_.size()) {
        // The sent front is cut off only when it is over 64 KiB and more than half the buffer, so
        // the tail moved is smaller than what was sent. With 100 KiB sent of 150 the last 50 move
        // to the front; with 100 of 250 nothing moves yet.
        outgoing_.erase(outgoing_.begin(), outgoing_.begin() + static_cast<std::ptrdiff_t>(outgoingSent_));
        outgoingSent_ = 0;
    }
    return generation_ == generation && stream_ != nullptr;
}

bool Peer::readIncoming() {
    const uint64_t generation = generation_;
    if (readBuffer_.size() < kReadChunk) readBuffer_.resize(kReadChunk);
    size_t total = 0;
    size_t delivered = 0;
    bool warned = false;
    // Tested before each read, so the total can pass the limit by up to one buffer. What is left
    // stays in the socket for the next call.
    while (total < kMaxReadPerService) {
        size_t got = 0;
        std::string error;
        Stream::Io io = stream_->Read(readBuffer_.data(), readBuffer_.size(), &got, &error);
        if (io == Stream::Io::WouldBlock) break;
        if (io == Stream::Io::Closed) {
            closeWith(StatusCode::Exception, "connection closed by the server");
            return false;
        }
        if (io == Stream::Io::Error) {
            closeWith(StatusCode::Exception, error);
            return false;
        }
        total += got;
        // Any bytes count as a sign of life, even part of a frame.
        lastReceive_ = Clock::now();
        decoder_->Feed(readBuffer_.data(), got);
        while (true) {
            Message message;
            FrameDecoder::Result r = decoder_->Next(message);
            if (r == FrameDecoder::Result::NeedMore) break;
            if (r == FrameDecoder::Result::Error) {
                closeWith(StatusCode::ExceptionOnReceive, "protocol error: " + decoder_->Error());
                return false;
            }
            // On false decoder_ may already be destroyed, so the loop must leave at once.
            if (!handleMessage(message)) return false;
            // Counts all frames handled in this call, pings and pongs included. With a limit of
            // 100 the 101st raises the warning, once per call.
            if (++delivered > settings_.incomingWarningCount && !warned) {
                warned = true;
                log::Warning("Peer: more than " + std::to_string(settings_.incomingWarningCount) +
                             " messages arrived in one service call");
                reportStatus(StatusCode::QueueIncomingReliableWarning);
                if (generation_ != generation) return false;
            }
        }
    }
    return generation_ == generation && stream_ != nullptr;
}

bool Peer::handleMessage(Message& message) {
    const uint64_t generation = generation_;
    // The numbers are positions in the Message variant, so reordering its alternatives breaks this
    // switch. They are not wire tags: Pong is 7 here and 0x08 in a frame. Indexes 0 to 3 and 8
    // fall to the default and end the connection.
    switch (message.index()) {
        case 4: listener_.OnOperationResponse(std::get<OperationResponse>(message)); break;
        case 5: listener_.OnEvent(std::get<EventData>(message)); break;
        // Only queued here; the second flush in serviceConnection() sends it in the same call.
        case 6: queueFrame(Pong{std::get<Ping>(message).stamp, static_cast<int64_t>(nowStamp())}); break;
        case 7: {
            const Pong& pong = std::get<Pong>(message);
            setServerTime(pong.serverTime, pong.stamp);
            break;
        }
        case 9: {
            const TimeAnswer& answer = std::get<TimeAnswer>(message);
            setServerTime(answer.serverTime, answer.stamp);
            break;
        }
        case 10: {
            const DisconnectNotice& d = std::get<DisconnectNotice>(message);
            closeWith(StatusForServerReason(d.reason),
                      std::string("disconnected by the server (") + DisconnectReasonName(d.reason) + ")" +
                          (d.message.empty() ? "" : ": " + d.message));
            return false;
        }
        default:
            closeWith(StatusCode::ExceptionOnReceive,
                      "protocol error: unexpected " + DescribeMessage(message) + " from the server");
            return false;
    }
    // Including the request flag stops delivery as soon as a callback calls Disconnect(), even
    // with more frames buffered.
    return generation_ == generation && stream_ != nullptr && !disconnectRequested_;
}

void Peer::setServerTime(int64_t serverTime, uint32_t stamp) {
    // Unsigned subtraction stays right across the wrap: stamp 0xFFFFFFF0 answered at 0x10 gives
    // 0x20, or 32 ms. The stamp must be one this side sent, returned unchanged.
    uint32_t rtt = nowStamp() - stamp;
    roundTripMs_ = static_cast<int>(rtt);
    serverTimeBase_ = serverTime + rtt / 2;
    serverTimeAt_ = Clock::now();
}

int64_t Peer::ServerTimeInMilliSeconds() const {
    // No server time has been received yet. closeWith() keeps the last base, so the clock runs on
    // after a disconnect.
    if (serverTimeAt_ == Clock::time_point{}) return 0;
    return serverTimeBase_ + MillisSince(serverTimeAt_, Clock::now());
}

bool Peer::FetchServerTimestamp() {
    if (state_.load() != PeerState::Connected) return false;
    // The answer comes through a later Service() as a TimeAnswer and updates the clock without a
    // callback.
    queueFrame(TimeRequest{nowStamp()});
    return true;
}

bool Peer::SendOperation(uint8_t operationCode, const ParameterMap* parameters, bool /*reliable*/) {
    if (state_.load() != PeerState::Connected || disconnectRequested_) return false;
    OperationRequest request;
    request.operationCode = operationCode;
    // A null pointer sends no parameter map at all, which differs from sending an empty one.
    if (parameters) request.parameters = *parameters;
    std::string error;
    // Encoding at once means that the caller may change the parameters afterwards and learns of an
    // encoding failure from the return value. True means queued, not sent.
    if (!EncodeFrame(request, outgoing_, CodecOptions{&registry_, settings_.maxFrameSize, kDefaultMaxDepth},
                     &error)) {
        log::Error("Peer.SendOperation: operation " + std::to_string(operationCode) + " not sent: " + error);
        return false;
    }
    if (!outgoingWarned_ && QueuedOutgoingBytes() > settings_.outgoingWarningBytes) {
        outgoingWarned_ = true;
        // The listener is not called from inside SendOperation(); the next Service() delivers the
        // warning.
        outgoingWarningPending_ = true;
    }
    return true;
}

void Peer::queueFrame(const Message& message) {
    std::string error;
    if (!EncodeFrame(message, outgoing_, CodecOptions{&registry_, settings_.maxFrameSize, kDefaultMaxDepth},
                     &error)) {
        // The frame is dropped and the connection goes on.
        log::Error("Peer: cannot encode " + DescribeMessage(message) + ": " + error);
    }
}

void Peer::closeWith(std::optional<StatusCode> reason, const std::string& why) {
    if (reason) {
        std::string text = std::string("Peer: connection ended: ") + StatusCodeName(*reason) + ": " + why;
        log::Error(text);
        debug(DebugLevel::Error, text);
    } else {
        debug(DebugLevel::Info, "Peer: " + why);
    }
    // Everything is torn down and the state is Disconnected before the statuses go out, so a
    // listener sees a finished connection. The order of reports is the specific reason, if there
    // is one, and then Disconnect; a disconnect by the client gives the second alone.
    stream_.reset();
    decoder_.reset();
    outgoing_.clear();
    outgoingSent_ = 0;
    disconnectRequested_ = false;
    outgoingWarningPending_ = false;
    // Tells callers further up the stack that the connection they were working on has ended, even
    // if stream_ has been filled again by then.
    ++generation_;
    state_.store(PeerState::Disconnected);
    if (reason) reportStatus(*reason);
    reportStatus(StatusCode::Disconnect);
}

void Peer::reportStatus(StatusCode status) { listener_.OnStatusChanged(status); }

void Peer::debug(DebugLevel level, const std::string& text) { listener_.DebugReturn(level, text); }

}  // namespace engine::peer
