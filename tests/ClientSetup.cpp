// What the executable installs at start-up, installed for every test process before its test
// runs: the network client hands its records to the decoder, which calls the receiver, and the
// screens that answer events of the lower floors connect to them. The server emulator is not
// installed here: tests that play against it install it themselves. A new account's tutorial
// does not start in the tests: those that play it set the emulator's start back to 0.
#include "emulator/ServerEmulator.h"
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
    ServerEmulator::newAccountTutorialProgress = -1;
    return true;
}();

}  // namespace
