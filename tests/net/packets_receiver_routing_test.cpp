// Where the handlers send their messages, and what they do when that receiver is gone.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <map>
#include <memory>

#include "core/ConfirmWindow.h"
#include "core/SceneManager.h"
#include "core/WindowsQueue.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/testing/LogCapture.h"
#include "login/Login.h"
#include "net/PacketsReceiver.h"

namespace {

bool Logged(const engine::testing::LogCapture& log, const std::string& text) {
    for (const auto& e : log.Entries())
        if (e.text.find(text) != std::string::npos) return true;
    return false;
}

// In the login mode without a login scene, a message meant for it is dropped with a note and
// changes nothing; outside that mode it is not meant for the login scene at all.
TEST(ReceiverRouting, AMessageForAMissingLoginSceneIsDroppedWithANote) {
    engine::log::SetEchoToStderr(false);
    struct Case {
        const char* handler;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"OnConnectionEstablished", [] { PacketsReceiver::OnConnectionEstablished(); }},
        {"OnGameVersion", [] { PacketsReceiver::OnGameVersion("1.2.3"); }},
        {"OnConnectionLost", [] { PacketsReceiver::OnConnectionLost(); }},
    };
    ASSERT_FALSE(Login::Instance);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        for (GameMode mode : {GameMode::Login, GameMode::Battlefield}) {
            SceneManager::gameMode = mode;
            engine::testing::LogCapture log;
            c.call();
            const std::string note = std::string("PacketsReceiver: ") + c.handler + " dropped, its receiver is gone";
            EXPECT_EQ(Logged(log, note), mode == GameMode::Login);
            EXPECT_FALSE(Login::serverGameVersion);
            EXPECT_FALSE(Login::serverConnected);
        }
    }
}

// The authentication and account answers reach the login state in every mode, but only while
// a request waits for them.
TEST(ReceiverRouting, AnAuthenticationAnswerCountsOnlyWhileARequestWaits) {
    engine::log::SetEchoToStderr(false);
    engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::OpenInMemory());
    std::map<std::string, std::string> secrets;
    Login::SetSecrets({[&](std::string_view k) { return secrets[std::string(k)]; },
                       [&](std::string_view k, std::string_view v) { secrets[std::string(k)] = std::string(v); }});
    SceneManager::gameMode = GameMode::Lobby;
    Login::currentlyTryLoginType = AccountSource::Guest;

    PacketsReceiver::OnAuthResult(0);  // nothing in flight
    Login::authParams = std::make_shared<AuthParams>("", "", LoginScreen::PlatformLogin);
    PacketsReceiver::OnAuthResult(0);  // a request already answered
    PacketsReceiver::OnCreateAccountResult(0);
    EXPECT_EQ(Login::LastLoginType(), AccountSource::Max);

    Login::authParams = std::make_shared<AuthParams>("guest-id", "", LoginScreen::PlatformLogin);
    PacketsReceiver::OnAuthResult(0);
    EXPECT_EQ(Login::LastLoginType(), AccountSource::Guest);
    EXPECT_EQ(secrets["guest"], "guest-id");
    EXPECT_FALSE(Login::authParams);
}

// A lost link empties the window queue before the login scene hears of it.
TEST(ReceiverRouting, ALostLinkEmptiesTheWindowQueue) {
    engine::log::SetEchoToStderr(false);
    SceneManager::gameMode = GameMode::Login;
    WindowsQueue::AddWindow(std::make_shared<ConfirmWindowInfo>());
    ASSERT_FALSE(WindowsQueue::Requests().empty());
    PacketsReceiver::OnConnectionLost();
    EXPECT_TRUE(WindowsQueue::Requests().empty());
}

}  // namespace
