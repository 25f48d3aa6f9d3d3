/*
 * Runs one IRC connection without blocking between connect and quit: Connect opens the stream,
 * Login queues the nick and user lines, and repeated calls of Poll do the rest. Poll reads a
 * bounded amount, cuts it into lines, hands each to handleLine and then sends at most one queued
 * line per interval. Outgoing lines wait in high_ or normal_ and pass through out_, which holds
 * bytes on their way to the socket; urgent replies go straight into out_. handleLine also keeps
 * nick_ and the channel member lists in step with the server. Failures end in lost, which
 * disconnects before it tells the handler.
 */
#include "engine/irc/IrcClient.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "engine/peer/Transport.h"

namespace engine::irc {

namespace {

// Bytes the server puts in front of a line it relays: ":" nick "!" user "@" host " ". The user
// name is at most 10 characters with its "~", a host name at most 63.
size_t relayPrefixBytes(size_t nickLength) { return 1 + nickLength + 1 + 10 + 1 + 63 + 1; }

// Only the first character is looked at.
bool isChannelName(const std::string& s) { return !s.empty() && std::string_view("#&!+").find(s[0]) != std::string_view::npos; }

}  // namespace

std::optional<ServerAddress> ParseServerAddress(std::string_view text) {
    ServerAddress out;
    bool schemeGiven = false;
    if (text.starts_with("tls://")) {
        out.tls = true;
        text.remove_prefix(6);
        schemeGiven = true;
    } else if (text.starts_with("tcp://")) {
        text.remove_prefix(6);
        schemeGiven = true;
    }
    if (text.empty()) return std::nullopt;
    const bool bracketed = text.front() == '[';
    const size_t colon = text.rfind(':');
    // A colon inside brackets belongs to the address. In "[::1]:6697" the last colon follows the
    // ']' and starts a port; in "[::1]" it comes before it, so there is none.
    const bool hasPort = colon != std::string_view::npos && (!bracketed || colon > text.find(']'));
    if (!hasPort) {
        if (schemeGiven && text.find(':') != std::string_view::npos && !bracketed) return std::nullopt;
        std::string host(text);
        if (bracketed) {
            // Rejects an unclosed "[::1" as well as text after the bracket. "[]" passes here but
            // leaves an empty host, which is refused below.
            if (host.back() != ']') return std::nullopt;
            host = host.substr(1, host.size() - 2);
        }
        if (host.empty() || host.find_first_of(" \t/") != std::string::npos) return std::nullopt;
        // A bare IPv6 address has colons but no port; only bracketed forms are accepted.
        if (host.find(':') != std::string::npos && !bracketed) return std::nullopt;
        out.host = host;
        return out;
    }
    auto parsed = engine::peer::ParseAddress(std::string(text));
    if (!parsed) return std::nullopt;
    out.host = parsed->host;
    out.port = parsed->port;
    return out;
}

Client::Client(ClientOptions options) : options_(std::move(options)) {}

Client::~Client() { closeStream(); }

// Starts from a clean slate: input, queues, membership and the nick refusal of an earlier
// connection are dropped first. The handler hears Connected last, when stream_ is set, so it can
// call Login from inside that event.
bool Client::Connect(const ServerAddress& address, std::string* error) {
    closeStream();
    in_.clear();
    out_.clear();
    high_.clear();
    normal_.clear();
    queuedBytes_ = 0;
    skippingLongLine_ = false;
    registered_ = false;
    nickRefused_ = false;
    mapping_ = CaseMapping::Rfc1459;
    channels_.clear();
    // Without this, writing to a socket the server has closed could end the process with SIGPIPE
    // instead of returning an error.
    engine::peer::IgnoreSigPipe();
    // One deadline covers both the TCP connect and the TLS handshake.
    const auto deadline = engine::peer::Clock::now() + std::chrono::milliseconds(options_.connectTimeoutMs);
    engine::peer::ConnectFailure failure = engine::peer::ConnectFailure::None;
    int fd = engine::peer::ConnectTcp({address.host, address.port}, interrupted_, deadline, error, &failure);
    if (fd < 0) return false;
    {
        // Published under the lock so that Interrupt, called from another thread, can shut the
        // socket down during the handshake.
        std::lock_guard guard(fdLock_);
        fd_ = fd;
    }
    // Closes a gap: an Interrupt that ran before fd_ was set found nothing to shut down but left
    // its flag. One that comes later finds the descriptor.
    if (interrupted_.load()) {
        // Withdraws fd_ before the descriptor is closed. No Stream owns it yet, so it has to be
        // closed by hand.
        closeStream();
        ::close(fd);
        *error = "connect stopped";
        return false;
    }
    std::unique_ptr<engine::peer::Stream> stream;
    if (address.tls) {
        stream = engine::peer::TlsClientHandshake(fd, address.host, options_.caFile, interrupted_, deadline, error, &failure);
        if (!stream) {
            std::lock_guard guard(fdLock_);
            fd_ = -1;  // the handshake closed it
            return false;
        }
    } else {
        stream = std::make_unique<engine::peer::Stream>(fd, nullptr);
    }
    stream_ = std::move(stream);
    // The oldest possible time, so that the first queued line need not wait for the pacing
    // interval.
    lastWrite_ = Clock::time_point{};
    Event e;
    e.kind = EventKind::Connected;
    if (handler_) handler_(e);
    return true;
}

// Needs a connected stream and at least one nick. The list is tried in order: the first goes out
// here, the others when the server answers that a nick is in use.
bool Client::Login(std::vector<std::string> nicks, const std::string& realname, int userMode, const std::string& user) {
    if (!stream_ || nicks.empty()) return false;
    nicks_ = std::move(nicks);
    nickIndex_ = 0;
    nick_ = nicks_[0];
    // Ahead of everything, messages included: nothing else counts before the log-in.
    if (!queue(FormatLine("NICK", {nick_}), true)) return false;
    return queue(FormatLine("USER", {user, std::to_string(userMode), "*"}, realname), true);
}

bool Client::Join(const std::string& channel) { return queue(FormatLine("JOIN", {channel}), false); }
bool Client::Part(const std::string& channel) { return queue(FormatLine("PART", {channel}), false); }
bool Client::List() { return queue(FormatLine("LIST", {}), false); }
bool Client::Who(const std::string& mask) { return queue(FormatLine("WHO", {mask}), false); }

bool Client::Mode(const std::string& target, const std::string& modes) {
    std::vector<std::string> middle{target};
    // With no modes the line names just the target, which asks the server for its current modes.
    if (!modes.empty()) middle.push_back(modes);
    return queue(FormatLine("MODE", middle), false);
}

bool Client::Raw(const std::string& command, const std::vector<std::string>& middle,
                 const std::optional<std::string>& trailing) {
    return queue(FormatLine(command, middle, trailing), false);
}

bool Client::Privmsg(const std::string& target, const std::string& text) {
    if (!stream_) return false;
    const std::string clean = CleanText(text);
    // The line as other clients receive it must fit the limit, so the prefix the server adds is
    // counted too. For "#chan" and a nick length of 9 that is 8 + 5 + 2 (" :") + 2 (CR LF) + 86 =
    // 103 bytes. The larger of the current nick and the server's nick limit is used.
    const size_t overhead = std::string("PRIVMSG ").size() + target.size() + 2 + 2 +
                            relayPrefixBytes(std::max(nick_.size(), nickLength_));
    // Guarantees at least 16 bytes of text per piece, and keeps the unsigned subtraction below
    // from wrapping around.
    if (overhead + 16 > kMaxLineBytes) return false;
    const std::vector<std::string> pieces = SplitUtf8(clean, kMaxLineBytes - overhead);
    if (pieces.empty()) return false;
    for (const std::string& piece : pieces) {
        if (!queue(FormatLine("PRIVMSG", {target}, piece), true)) return false;
    }
    return true;
}

// Fails when there is no connection, when FormatLine gave no line, or after the nick was refused.
// Going over the backlog limit also fails, and by then the connection is gone together with
// everything queued.
bool Client::queue(std::optional<std::string> line, bool high) {
    if (!stream_ || !line || nickRefused_) return false;
    queuedBytes_ += line->size();
    (high ? high_ : normal_).push_back(std::move(*line));
    return !overBacklog();
}

// Skips the queues and their pacing. Appending to out_ keeps lines whole: if part of an earlier
// line is still unsent, this one goes after it.
bool Client::writeNow(const std::string& line) {
    out_ += line;
    if (overBacklog()) return false;
    return flush();
}

// More than a check: over the limit it drops the connection and raises ConnectionError, so callers
// must stop using the stream when it returns true.
bool Client::overBacklog() {
    if (Backlog() <= options_.maxSendBacklog) return false;
    lost("the server does not read what is written (over " + std::to_string(options_.maxSendBacklog) +
         " bytes wait to be sent)");
    return true;
}

// Sends what is still queued without pacing, high lines first, and then the QUIT line. It blocks
// until all is written, the timeout passes, the connection fails or Interrupt is called, and
// disconnects in each case.
void Client::Quit(const std::string& reason, int timeoutMs) {
    if (!stream_) return;
    if (auto line = FormatLine("QUIT", {}, CleanText(reason))) {
        for (const std::string& l : high_) out_ += l;
        for (const std::string& l : normal_) out_ += l;
        high_.clear();
        normal_.clear();
        queuedBytes_ = 0;
        out_ += *line;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (stream_ && !out_.empty() && Clock::now() < deadline && !interrupted_.load()) {
        if (!flush()) break;
        // Waits in short steps so that the loop can look at the deadline and the interrupt flag
        // again.
        if (!out_.empty()) stream_->WaitWritable(20);
    }
    Disconnect();
}

// Raises no event, unlike lost, and may be called when already disconnected.
void Client::Disconnect() {
    closeStream();
    registered_ = false;
    channels_.clear();
    high_.clear();
    normal_.clear();
    queuedBytes_ = 0;
    out_.clear();
}

void Client::closeStream() {
    // The stream and fd_ go together under the lock, so Interrupt cannot shut down a number that
    // the system has since given to another socket.
    std::lock_guard guard(fdLock_);
    stream_.reset();
    fd_ = -1;
}

void Client::Interrupt() {
    // The flag is set before the lock is taken; Connect and Quit look at it even when there is no
    // descriptor to shut down.
    interrupted_ = true;
    std::lock_guard guard(fdLock_);
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

void Client::WaitReadable(int ms) const {
    // Returns at once when not connected.
    if (stream_) stream_->WaitReadable(ms);
}

void Client::lost(const std::string& why) {
    // Disconnects first, so the handler finds the client already reset and may start a new
    // connection.
    Disconnect();
    Event e;
    e.kind = EventKind::ConnectionError;
    e.text = why;
    if (handler_) handler_(e);
}

// True means the connection still stands, not that all was sent: what the socket does not take
// stays in out_ for a later call.
bool Client::flush() {
    while (stream_ && !out_.empty()) {
        size_t written = 0;
        std::string error;
        auto io = stream_->Write(reinterpret_cast<const uint8_t*>(out_.data()), out_.size(), &written, &error);
        out_.erase(0, written);
        if (io == engine::peer::Stream::Io::WouldBlock) return true;
        if (io != engine::peer::Stream::Io::Ok) {
            lost(error.empty() ? "connection closed" : error);
            return false;
        }
        // Leaves the loop when no progress is made, instead of spinning.
        if (written == 0) return true;
    }
    return stream_ != nullptr;
}

void Client::Poll(Clock::time_point now) {
    if (!stream_) return;
    uint8_t buffer[4096];
    // Bounded, so that a server that never stops sending cannot keep the caller here, and what
    // one poll holds stays small whatever the server sends.
    size_t taken = 0;
    while (taken < options_.maxReadPerPoll) {
        size_t got = 0;
        std::string error;
        const size_t want = std::min(sizeof buffer, options_.maxReadPerPoll - taken);
        auto io = stream_->Read(buffer, want, &got, &error);
        if (io == engine::peer::Stream::Io::WouldBlock) break;
        if (io != engine::peer::Stream::Io::Ok) {
            lost(io == engine::peer::Stream::Io::Closed ? "connection closed by the server" : error);
            return;
        }
        in_.append(reinterpret_cast<const char*>(buffer), got);
        taken += got;
        // A short read is taken to mean that nothing more is waiting; anything left is read in the
        // next poll.
        if (got < want) break;
    }
    size_t start = 0;
    for (;;) {
        const size_t lf = in_.find('\n', start);
        if (lf == std::string::npos) break;
        std::string_view line(in_.data() + start, lf - start);
        start = lf + 1;
        // The rest of a line already found too long, or a line over the protocol's limit with
        // its LF: not IRC, and never handled in part.
        if (skippingLongLine_ || line.size() + 1 > kMaxLineBytes) {
            skippingLongLine_ = false;
            continue;
        }
        if (auto m = ParseLine(RepairUtf8(line))) {
            handleLine(*m);
            // The handler or a failed reply may have closed the connection, and the remaining
            // lines then no longer matter.
            if (!stream_) return;
        }
    }
    // Handled lines are removed in one go; an unfinished line at the end stays for the next poll.
    in_.erase(0, start);
    // No LF is left in in_ here, so this line is already too long. Its start is dropped, and the
    // flag makes the loop above discard the rest up to the next LF.
    if (in_.size() >= kMaxLineBytes) {
        in_.clear();
        skippingLongLine_ = true;
    }
    // PONG and anything queued before it has gone out in handleLine; now one paced line.
    if (!out_.empty() && !flush()) return;
    // A new line starts only when the last one is fully written. With an interval of 500 ms, polls
    // at 0, 200 and 500 ms send at 0 and 500. Normal lines wait until high_ is empty.
    if (out_.empty() && (!high_.empty() || !normal_.empty()) &&
        now - lastWrite_ >= std::chrono::milliseconds(options_.lineIntervalMs)) {
        std::deque<std::string>& from = high_.empty() ? normal_ : high_;
        out_ = std::move(from.front());
        from.pop_front();
        queuedBytes_ -= out_.size();
        lastWrite_ = now;
        flush();
    }
}

void Client::raise(EventKind kind, const Message& m) {
    if (!handler_) return;
    Event e;
    e.kind = kind;
    e.message = m;
    handler_(e);
}

bool Client::isSelf(const std::string& nick) const { return SameName(nick, nick_); }

void Client::addMember(const std::string& channel, const std::string& nick) {
    // A channel without an entry is ignored, so names and WHO replies for channels the client is
    // not in add nothing.
    auto it = channels_.find(Fold(channel));
    if (it != channels_.end()) it->second.insert(Fold(nick));
}

// The stored names are folded by the old mapping and lookups will use the new one, so all of them
// are folded again. Channels that now fold alike have their members merged.
void Client::setMapping(CaseMapping mapping) {
    if (mapping == mapping_) return;
    mapping_ = mapping;
    std::map<std::string, std::set<std::string>> refolded;
    for (const auto& [channel, members] : channels_) {
        std::set<std::string>& into = refolded[Fold(channel)];
        for (const std::string& nick : members) into.insert(Fold(nick));
    }
    channels_ = std::move(refolded);
}

void Client::handleLine(const Message& m) {
    // Raised before the state changes, so a Raw handler sees nick and membership as they were
    // before this line. The Welcome, Names and Who events below come after the update.
    raise(EventKind::Raw, m);
    const std::string& c = m.command;
    if (c == "PING") {
        // Answered at once, ahead of the paced queue, so a busy channel cannot delay it.
        if (auto pong = FormatLine("PONG", {}, m.Last())) writeNow(*pong);
        return;
    }
    if (c == "ERROR") {
        raise(EventKind::Error, m);
        return;
    }
    if (c == "001") {
        registered_ = true;
        // The server's own idea of the nick is taken over, as it may differ from the one asked
        // for.
        if (!m.Param(0).empty()) nick_ = m.Param(0);
        raise(EventKind::Welcome, m);
        return;
    }
    if (c == "005") {
        // Index 0 is the client's nick, and a trailing parameter is human-readable text, so both
        // are skipped. With {nick, "NICKLEN=30", trailing text} only index 1 is read.
        for (size_t i = 1; i + 1 < m.params.size() || (i < m.params.size() && !m.hasTrailing); ++i) {
            const std::string& token = m.params[i];
            if (token.starts_with("NICKLEN=")) {
                const std::string value = token.substr(8);
                // At most four digits, so stoi cannot overflow; other values leave the current
                // length as it is.
                if (!value.empty() && value.size() < 5 && std::all_of(value.begin(), value.end(), ::isdigit)) {
                    nickLength_ = static_cast<size_t>(std::stoi(value));
                }
            } else if (token.starts_with("CASEMAPPING=")) {
                // An unknown mapping keeps the protocol's default.
                if (auto mapping = ParseCaseMapping(std::string_view(token).substr(12))) setMapping(*mapping);
            }
        }
        return;
    }
    // 433 means the nick is in use, so the next one is tried; 432 means it is not valid, which
    // gives up at once. With two nicks, the second 433 gives up as well. From then on queue
    // refuses every line until the next Connect. After registration both replies are ignored here.
    if ((c == "433" || c == "432") && !registered_) {
        if (c == "433" && nickIndex_ + 1 < nicks_.size()) {
            nick_ = nicks_[++nickIndex_];
            if (auto line = FormatLine("NICK", {nick_})) writeNow(*line);
            return;
        }
        nickRefused_ = true;
        high_.clear();
        normal_.clear();
        raise(EventKind::NickRefused, m);
        return;
    }
    if (c == "353") {
        // "= #channel :@a +b c"
        const std::string& channel = m.params.size() >= 3 ? m.params[m.params.size() - 2] : m.Param(1);
        std::string_view names = m.Last();
        size_t pos = 0;
        while (pos < names.size()) {
            size_t end = names.find(' ', pos);
            if (end == std::string_view::npos) end = names.size();
            std::string_view name = names.substr(pos, end - pos);
            while (!name.empty() && std::string_view("@+%~&").find(name[0]) != std::string_view::npos) name.remove_prefix(1);
            if (!name.empty()) addMember(channel, std::string(name));
            pos = end + 1;
        }
        raise(EventKind::Names, m);
        return;
    }
    if (c == "352") {
        // Parameter 0 is the client's nick, 1 the channel and 5 the nick of the user listed.
        addMember(m.Param(1), m.Param(5));
        raise(EventKind::Who, m);
        return;
    }
    if (c == "JOIN") {
        const std::string& channel = m.Param(0);
        if (!isChannelName(channel)) return;
        if (isSelf(m.nick)) {
            // This is where a channel gets its entry: the client counts as joined once the server
            // echoes its JOIN, not when the request is sent.
            channels_[Fold(channel)].insert(Fold(m.nick));
            // Channel sync: its modes, who is in it, its ban list.
            queue(FormatLine("MODE", {channel}), false);
            queue(FormatLine("WHO", {channel}), false);
            queue(FormatLine("MODE", {channel, "b"}), false);
        } else {
            addMember(channel, m.nick);
            queue(FormatLine("WHO", {m.nick}), false);
        }
        return;
    }
    if (c == "PART" || c == "KICK") {
        const std::string& channel = m.Param(0);
        // In a KICK the sender is the one who kicks; the one who leaves is the second parameter.
        const std::string& who = c == "KICK" ? m.Param(1) : m.nick;
        auto it = channels_.find(Fold(channel));
        if (it == channels_.end()) return;
        if (!isSelf(who)) {
            it->second.erase(Fold(who));
            return;
        }
        channels_.erase(it);
        // Kicked: back in at once (paced like any line); a part of its own is not undone.
        if (c == "KICK") queue(FormatLine("JOIN", {channel}), false);
        return;
    }
    if (c == "QUIT") {
        for (auto& [name, members] : channels_) members.erase(Fold(m.nick));
        return;
    }
    if (c == "NICK") {
        const std::string& to = m.Param(0);
        // Compared before nick_ is replaced, since the line names the old nick.
        const bool self = isSelf(m.nick);
        for (auto& [name, members] : channels_) {
            if (members.erase(Fold(m.nick)) > 0) members.insert(Fold(to));
        }
        if (self) nick_ = to;
        return;
    }
}

bool Client::IsJoined(const std::string& channel) const {
    // Both an entry for the channel and the client's own nick in it are required.
    auto it = channels_.find(Fold(channel));
    return it != channels_.end() && it->second.count(Fold(nick_)) > 0;
}

std::set<std::string> Client::Members(const std::string& channel) const {
    auto it = channels_.find(Fold(channel));
    return it == channels_.end() ? std::set<std::string>{} : it->second;
}

std::string Client::WhoRealname(const Message& row) {
    const std::string& last = row.Last();
    // The last field of a WHO row is a hop count and the real name: "0 Ann Example" gives "Ann
    // Example". Without a space the result is empty.
    const size_t space = last.find(' ');
    return space == std::string::npos ? std::string() : last.substr(space + 1);
}

}  // namespace engine::irc
