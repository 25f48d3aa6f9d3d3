// What the executable installs at start-up, installed for every test process before its test
// runs: the network client hands its records to the decoder, which calls the receiver, and the
// screens that answer events of the lower floors connect to them. The server emulator is not
// installed here: tests that play against it install it themselves.
#include "lobby/Lobby.h"
#include "net/ClientManager.h"
#include "net/PacketDecoder.h"
#include "net/VoxanClient.h"
#include "profile/PlayerProfileWindow.h"
#include "profile/RewardWindow.h"

namespace {

const bool installed = [] {
    VoxanClient::SetMessageDispatcher(&PacketDecoder::Dispatch);
    ClientManager::InstallConsoleSenders();
    Lobby::ConnectEvents();
    RewardWindow::ConnectEvents();
    PlayerProfileWindow::ConnectFriends();
    return true;
}();

}  // namespace
