#pragma once
// A game server as a player or a setting names it. One reading serves the command line
// (--server), the "server_list" setting and the console's server commands:
//
//   tls://host[:port]        TLS
//   tcp://host[:port]        plain TCP: only to a loopback address unless allowed
//   host[:port]              TLS (the scheme left out)
//   [2001:db8::1]:port       IPv6 addresses in brackets, with or without a scheme
//   EMULATOR                 the local server emulator, a name and not an address
//
// Without a port the client's default port is used. Host names are letters, digits, '-', '_'
// and '.'; nothing else (no blanks, no user part, no path).
#include <optional>
#include <string>
#include <string_view>

struct ServerEntry {
    enum class Transport { Tls, Tcp, Emulator };
    Transport transport = Transport::Tls;
    bool schemeGiven = false;  // written as tls:// or tcp://
    std::string host;          // IPv6 without its brackets; "" for the emulator
    int port = 0;              // 0: the default port

    // "host:port" or "[v6]:port" for the peer.
    std::string PeerAddress(int defaultPort) const;
};

struct ServerEntryReading {
    std::optional<ServerEntry> entry;
    std::string error;  // why the text is not an entry ("" when it is)
};

// allowPlainTcpToRemote: whether tcp:// may name a host that is not a loopback address.
ServerEntryReading ReadServerEntry(std::string_view text, bool allowPlainTcpToRemote);

// The forms above, for help texts.
inline constexpr const char* ServerEntryForms =
    "tls://HOST[:PORT], tcp://127.0.0.1[:PORT], HOST[:PORT] (TLS), [IPv6]:PORT or EMULATOR";
