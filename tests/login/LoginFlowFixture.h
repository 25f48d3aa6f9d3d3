#pragma once
// The login scene against the loopback game server (plain TCP on loopback): the server answers the
// version request with its version event, and records the authentication and account-creation
// requests, answering them with authAnswer / createAnswer. Secrets live in the map `secrets`.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "core/ConfirmWindow.h"
#include "core/GlobalSettings.h"
#include "core/Helper.h"
#include "core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/Time.h"
#include "engine/system/Application.h"
#include "engine/testing/LogCapture.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextInput.h"
#include "login/Login.h"
#include "net/ClientManager.h"
#include "net/VoxanClient.h"
#include "platform/AnalyticsController.h"
#include "tests/login/StandInPlatforms.h"
#include "tests/core/FrameworkScene.h"
#include "tests/fixtures/LoopbackGameServer.h"

namespace logintest {

using engine::peer::EventData;
using engine::peer::OperationRequest;
using engine::peer::OperationResponse;
using engine::peer::Value;
using engine::peer::testing::LoopbackGameServer;
using engine::KeyCode;
using namespace std::chrono_literals;

constexpr uint8_t kOpGameVersion = 109, kOpCreateAccount = 110, kOpAuth = 111;
constexpr uint8_t kEvEnterLobby = 181, kEvGameVersion = 184;

class LoginFlow : public frametest::FrameworkScene {
protected:
    void SetUp() override {
        FrameworkScene::SetUp();
        engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::OpenInMemory());
        Login::SetSecrets({[this](std::string_view k) { return secrets[std::string(k)]; },
                           [this](std::string_view k, std::string_view v) {
                               if (v.empty()) secrets.erase(std::string(k));
                               else secrets[std::string(k)] = std::string(v);
                           },
                           [this] { return secretsAvailable; }});
        LoopbackGameServer::Options options;
        options.tls = false;
        options.applicationName = VoxanClient::ApplicationName;
        server = std::make_unique<LoopbackGameServer>(options);
        // The version request is answered with the version event; everything else by the table.
        // The handler runs on the server's thread: it reaches the server through a plain pointer,
        // never through the member that TearDown resets.
        LoopbackGameServer* srv = server.get();
        server->SetOperationHandler([this, srv](const OperationRequest& r) -> std::optional<OperationResponse> {
            if (r.operationCode == kOpGameVersion) {
                versionRequests++;
                if (!answerVersion) return std::nullopt;
                srv->SendEvent({kEvGameVersion, {{252, Value::String(serverVersion)}}});
                return std::nullopt;
            }
            if (r.operationCode == kOpCreateAccount) {
                std::lock_guard lock(authMutex);
                creates.push_back(r);
                return OperationResponse{kOpCreateAccount, createAnswer, "", {}};
            }
            if (r.operationCode == kOpAuth) {
                std::lock_guard lock(authMutex);
                auths.push_back(r);
                return OperationResponse{kOpAuth, authAnswer, "", {}};
            }
            std::lock_guard lock(authMutex);
            others.push_back(r);
            return std::nullopt;
        });
        AnalyticsController::SetAppEventService(&appEvents);
        // Chosen the way the console adds a server, so release builds (without the built-in
        // loopback entry) run the same; the entry names the plain transport and the port.
        Login::AddServer(ServerEntryText(), Login::TestServerName);
        engine::Application::SetLauncher([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        });
    }
    void TearDown() override {
        tw.reset();
        server.reset();
        engine::Application::SetLauncher(nullptr);
        AnalyticsController::SetAppEventService(nullptr);
        LoginPlatformFacade::Install(nullptr);
        FrameworkScene::TearDown();
    }

    // Frames with a little real time between them, until pred holds or the deadline passes.
    bool RunUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 30s) {
        return tw->RunUntilRealTime(pred, timeout);
    }
    bool DialogShownWith(const std::string& textKey) {
        return RunUntil([&] {
            return Dialog() && Dialog()->ProcessState() == WindowProcessState::Shown && DialogText() == Helper::Localize(textKey);
        });
    }
    std::string DialogText() const {
        auto* go = tw->FindAny(std::string(frametest::kDialog) + "/AnimationContainer/MultiTextRoot/text");
        return go ? go->GetComponent<engine::ui::Label>()->Text() : "<none>";
    }
    void ConfirmDialog() {
        tw->PressKey(KeyCode::Return);
        ASSERT_TRUE(RunUntilNoWindow());
    }
    std::vector<OperationRequest> Auths() {
        std::lock_guard lock(authMutex);
        return auths;
    }
    std::vector<OperationRequest> Creates() {
        std::lock_guard lock(authMutex);
        return creates;
    }
    bool RunUntilAuth(size_t n) {
        return RunUntil([&] { return Auths().size() >= n; });
    }
    bool InLobby() {
        return RunUntil([&] { return tw->GetWorld().SceneName() == "lobby" && SceneManager::Instance; });
    }

    std::string ServerEntryText(const char* host = "127.0.0.1") const {
        return std::string("tcp://") + host + ":" + std::to_string(server->Port());
    }

    std::unique_ptr<LoopbackGameServer> server;
    std::map<std::string, std::string> secrets;
    bool secretsAvailable = true;  // false: no credential store answers
    std::atomic<bool> answerVersion{true};
    std::string serverVersion = "0.0.1";
    std::atomic<int> versionRequests{0};
    std::atomic<int16_t> authAnswer{0};
    std::mutex authMutex;
    std::vector<OperationRequest> auths;
    std::vector<OperationRequest> creates;
    std::vector<OperationRequest> others;
    std::atomic<int16_t> createAnswer{0};
    std::vector<OperationRequest> Others() {
        std::lock_guard lock(authMutex);
        return others;
    }
    RecordedAppEvents appEvents;
    std::vector<std::vector<std::string>> launched;
};

inline std::string Param(const OperationRequest& r, uint8_t key) {
    const Value* v = r.parameters ? r.parameters->Find(key) : nullptr;
    return v && v->AsString() ? *v->AsString() : "<none>";
}
inline int32_t IntParam(const OperationRequest& r, uint8_t key) {
    const Value* v = r.parameters ? r.parameters->Find(key) : nullptr;
    return v && v->AsInt32() ? *v->AsInt32() : -999;
}

}  // namespace logintest
