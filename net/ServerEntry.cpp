/*
 * Reads a server's name into an entry and writes an entry back as the address the peer connects
 * to. The reader cuts the text from the left, first the scheme, then the host, then the port, and
 * returns at the first part that does not fit, with the reason. Whether plain TCP may reach the
 * host is settled last, once the host is known.
 */
#include "net/ServerEntry.h"

#include <arpa/inet.h>

#include "engine/peer/Transport.h"
#include "net/ClientManager.h"

namespace {

bool IsHostNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
}

ServerEntryReading Refuse(std::string why) { return {std::nullopt, std::move(why)}; }

}  // namespace

// A colon marks the host as IPv6 and puts its brackets back: host ::1 with port 0 and default 4530
// gives [::1]:4530.
std::string ServerEntry::PeerAddress(int defaultPort) const {
    const std::string p = std::to_string(port != 0 ? port : defaultPort);
    return host.find(':') != std::string::npos ? "[" + host + "]:" + p : host + ":" + p;
}

ServerEntryReading ReadServerEntry(std::string_view text, bool allowPlainTcpToRemote) {
    // The match is exact: the name in another case is read as a TLS host.
    if (text == ClientManager::EmulatorServer) return {ServerEntry{ServerEntry::Transport::Emulator, false, "", 0}, ""};
    ServerEntry entry;
    std::string_view rest = text;
    if (const auto scheme = rest.find("://"); scheme != std::string_view::npos) {
        const std::string_view name = rest.substr(0, scheme);
        if (name == "tls") entry.transport = ServerEntry::Transport::Tls;
        else if (name == "tcp") entry.transport = ServerEntry::Transport::Tcp;
        else return Refuse("unknown scheme '" + std::string(name) + "' (tls or tcp)");
        entry.schemeGiven = true;
        rest = rest.substr(scheme + 3);
    }
    std::string_view port;
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string_view::npos) return Refuse("an IPv6 address lacks its closing ']'");
        // For [::1]:4530 the bracket closes at 4, so the host is ::1 and :4530 is left for the
        // port.
        entry.host = std::string(rest.substr(1, close - 1));
        in6_addr a6;
        if (inet_pton(AF_INET6, entry.host.c_str(), &a6) != 1)
            return Refuse("'" + entry.host + "' in brackets is not an IPv6 address");
        rest = rest.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return Refuse("only ':PORT' may follow an IPv6 address");
            port = rest.substr(1);
            if (port.empty()) return Refuse("a ':' without a port");
        }
    } else {
        // With two colons, as in ::1:4530, the end of the address cannot be told from the port.
        const auto colon = rest.find(':');
        if (colon != std::string_view::npos && rest.find(':', colon + 1) != std::string_view::npos)
            return Refuse("an IPv6 address goes in brackets: [ADDRESS]:PORT");
        entry.host = std::string(rest.substr(0, colon));
        if (entry.host.empty()) return Refuse("no host");
        for (char c : entry.host)
            if (!IsHostNameChar(c)) return Refuse("'" + entry.host + "' is not a host name or address");
        if (colon != std::string_view::npos) {
            port = rest.substr(colon + 1);
            if (port.empty()) return Refuse("a ':' without a port");
        }
    }
    if (!port.empty()) {
        int value = 0;
        // The limit is tested before each digit, so value stays below 655360 and cannot overflow;
        // 65536 passes the loop and is refused after it, as is 0.
        for (char c : port) {
            if (c < '0' || c > '9' || value > 65535) return Refuse("the port '" + std::string(port) + "' is not 1 to 65535");
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535) return Refuse("the port '" + std::string(port) + "' is not 1 to 65535");
        entry.port = value;
    }
    if (entry.transport == ServerEntry::Transport::Tcp) {
        if (!allowPlainTcpToRemote && !engine::peer::IsLoopbackHost(entry.host))
            return Refuse("plain TCP to '" + entry.host +
                          "' is refused: without TLS only a loopback address may be used (setting allow_plain_tcp)");
    }
    return {std::move(entry), ""};
}
