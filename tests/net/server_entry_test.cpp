// The forms in which a game server is named, and what the connection makes of them.
#include "net/ServerEntry.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "core/GlobalSettings.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/system/Log.h"
#include "login/Login.h"
#include "net/VoxanClient.h"

namespace {

using T = ServerEntry::Transport;

// Reads each text and checks either the parsed parts or a piece of the error message. An accepted
// entry must also leave the error text empty, so a caller can rely on either signal.
TEST(ServerEntry, EachFormReadsAsItsTransportHostAndPortAndEveryOtherTextIsRefused) {
    struct Case {
        const char* text;
        bool allowPlainToRemote;
        bool accepted;
        T transport;
        const char* host;
        // Port 0 means that the text named no port; a written port of 0 is refused, so the two
        // cannot be confused.
        int port;
        const char* peerAddress;  // with the default port 4530
        const char* errorPart;
    };
    const Case cases[] = {
        {"game.example.net", false, true, T::Tls, "game.example.net", 0, "game.example.net:4530", ""},
        {"game.example.net:4600", false, true, T::Tls, "game.example.net", 4600, "game.example.net:4600", ""},
        {"tls://game.example.net:4600", false, true, T::Tls, "game.example.net", 4600, "game.example.net:4600", ""},
        {"tls://10.1.2.3", false, true, T::Tls, "10.1.2.3", 0, "10.1.2.3:4530", ""},
        {"tcp://127.0.0.1:4531", false, true, T::Tcp, "127.0.0.1", 4531, "127.0.0.1:4531", ""},
        {"tcp://localhost", false, true, T::Tcp, "localhost", 0, "localhost:4530", ""},
        {"tcp://[::1]:4531", false, true, T::Tcp, "::1", 4531, "[::1]:4531", ""},
        {"[2001:db8::7]:4600", false, true, T::Tls, "2001:db8::7", 4600, "[2001:db8::7]:4600", ""},
        {"tls://[2001:db8::7]", false, true, T::Tls, "2001:db8::7", 0, "[2001:db8::7]:4530", ""},
        {"tcp://10.1.2.3:4531", true, true, T::Tcp, "10.1.2.3", 4531, "10.1.2.3:4531", ""},
        {"EMULATOR", false, true, T::Emulator, "", 0, "", ""},
        // refusals
        {"tcp://10.1.2.3:4531", false, false, T::Tcp, "", 0, "", "only a loopback address"},
        {"tcp://game.example.net", false, false, T::Tcp, "", 0, "", "only a loopback address"},
        {"udp://game.example.net", false, false, T::Tls, "", 0, "", "unknown scheme 'udp'"},
        {"", false, false, T::Tls, "", 0, "", "no host"},
        {"tls://", false, false, T::Tls, "", 0, "", "no host"},
        {":4530", false, false, T::Tls, "", 0, "", "no host"},
        {"host:", false, false, T::Tls, "", 0, "", "without a port"},
        {"host:0", false, false, T::Tls, "", 0, "", "not 1 to 65535"},
        {"host:65536", false, false, T::Tls, "", 0, "", "not 1 to 65535"},
        {"host:99999999999", false, false, T::Tls, "", 0, "", "not 1 to 65535"},
        {"host:45x", false, false, T::Tls, "", 0, "", "not 1 to 65535"},
        {"two words", false, false, T::Tls, "", 0, "", "not a host name"},
        {"user@host", false, false, T::Tls, "", 0, "", "not a host name"},
        {"host/path", false, false, T::Tls, "", 0, "", "not a host name"},
        {"::1", false, false, T::Tls, "", 0, "", "in brackets"},
        {"2001:db8::7:4600", false, false, T::Tls, "", 0, "", "in brackets"},
        {"[::1", false, false, T::Tls, "", 0, "", "closing ']'"},
        {"[game.example.net]:4530", false, false, T::Tls, "", 0, "", "not an IPv6 address"},
        {"[::1]4530", false, false, T::Tls, "", 0, "", "only ':PORT'"},
        {"emulator", false, true, T::Tls, "emulator", 0, "emulator:4530", ""},  // a host: the name is exact
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ServerEntryReading r = ReadServerEntry(c.text, c.allowPlainToRemote);
        // This must be an assertion, because the lines below read through the optional entry. The
        // error text is printed on failure to show why an entry was refused.
        ASSERT_EQ(r.entry.has_value(), c.accepted) << r.error;
        // A refused text has no entry, so the transport, host and port in its row are never
        // compared.
        if (!c.accepted) {
            EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
            continue;
        }
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.entry->transport, c.transport);
        EXPECT_EQ(r.entry->host, c.host);
        EXPECT_EQ(r.entry->port, c.port);
        if (c.transport != T::Emulator) {
            EXPECT_EQ(r.entry->PeerAddress(4530), c.peerAddress);
        }
    }
}

TEST(ServerEntry, TheStoredSettingsGiveTheCaFileAndThePlainTcpPolicyUnlessTheRunSetsThem) {
    engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::OpenInMemory());
    // TransportSettings is static and used by other tests too, so it is copied here and written
    // back at the end. The test contains only EXPECT checks, which do not end it early, so a
    // failed check still reaches the restoring lines.
    const engine::peer::PeerSettings saved = VoxanClient::TransportSettings;
    VoxanClient::TransportSettings.caFile.clear();
    VoxanClient::TransportSettings.allowPlainTextToRemote = false;

    EXPECT_EQ(VoxanClient::EffectiveTransportSettings().caFile, "");
    EXPECT_FALSE(VoxanClient::EffectiveTransportSettings().allowPlainTextToRemote);
    // The settings are stored after the first reading, and the next call already sees them: the
    // effective settings are worked out on each call and not kept from an earlier one.
    GlobalSettings::SetString(VoxanClient::CaFileSetting, "/etc/hextanks/servers.pem");
    GlobalSettings::SetBool(VoxanClient::PlainTcpSetting, true);
    EXPECT_EQ(VoxanClient::EffectiveTransportSettings().caFile, "/etc/hextanks/servers.pem");
    EXPECT_TRUE(VoxanClient::EffectiveTransportSettings().allowPlainTextToRemote);
    // The stored path is still in place here, so this shows the precedence: a file given in
    // TransportSettings wins over the one in the preferences.
    VoxanClient::TransportSettings.caFile = "/tmp/given-on-the-command-line.pem";
    EXPECT_EQ(VoxanClient::EffectiveTransportSettings().caFile, "/tmp/given-on-the-command-line.pem");

    VoxanClient::TransportSettings = saved;
    engine::prefs::PreferenceStore::SetCurrent(nullptr);
}

// The server list setting and the console's command take the same forms; others are left out.
TEST(ServerEntry, TheServerListAndTheConsoleTakeOnlyEntriesInTheseForms) {
    engine::log::SetEchoToStderr(false);
    engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::OpenInMemory());
    GlobalSettings::SetList("server_list", std::make_shared<GlobalSettings::List>(GlobalSettings::List{
                                               "MAIN=tls://game.example.net:4600", "UDP=udp://game.example.net",
                                               "REMOTE PLAIN=tcp://10.0.0.1", "SIX=[::1]:4531", "LOCAL=EMULATOR"}));
    const std::map<std::string, std::string>& list = Login::ServerList();
    for (const auto& [name, entry] : std::map<std::string, std::string>{
             {"MAIN", "tls://game.example.net:4600"}, {"SIX", "[::1]:4531"}, {"LOCAL", "EMULATOR"}}) {
        // The count is asserted first because at() throws for a missing name. The entry is kept as
        // written, with scheme and port, and not reduced to a host.
        ASSERT_EQ(list.count(name), 1u) << name;
        EXPECT_EQ(list.at(name), entry);
    }
    EXPECT_EQ(list.count("UDP"), 0u);
    EXPECT_EQ(list.count("REMOTE PLAIN"), 0u);

    // The entry comes first and the name second. A refused entry must neither join the list nor
    // become the current server, which is why both are checked.
    Login::AddServer("two words", "BROKEN");
    EXPECT_EQ(Login::ServerList().count("BROKEN"), 0u);
    EXPECT_NE(Login::ServerName(), "BROKEN");
    Login::AddServer("tcp://127.0.0.1:4531", "");
    EXPECT_EQ(Login::ServerName(), "tcp://127.0.0.1:4531");
    // An accepted entry becomes the current server at once. ServerIP returns the whole entry
    // including its scheme, not a bare address, so its users have to parse it.
    EXPECT_EQ(Login::ServerIP(), "tcp://127.0.0.1:4531");
    engine::prefs::PreferenceStore::SetCurrent(nullptr);
}

}  // namespace
