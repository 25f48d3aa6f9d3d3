// The remembered e-mail log-in across a restart of the game, with the password in a real Secret
// Service and the settings in a preference file on disk.
//
// Not a thread test although the game server runs on a thread: glib's D-Bus worker thread frees
// memory that the main thread allocated, synchronised by glib's own means, which
// ThreadSanitizer cannot see and reports as races.
//
// The first run of the game happens in a child process, forked before this process touches
// D-Bus or starts a thread; this process then runs the second start with nothing cached (no
// settings, no connection to the Secret Service, no login state), as a new start of the game
// does. Both runs talk to one loopback game server and one private Secret Service, which this
// process starts after the fork and keeps until the end.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/Helper.h"
#include "core/DebugConsole.h"
#include "core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/prefs/CredentialStore.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/testing/LogCapture.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextInput.h"
#include "login/Login.h"
#include "net/VoxanClient.h"
#include "tests/core/FrameworkScene.h"
#include "tests/fixtures/LoopbackGameServer.h"
#include "tests/fixtures/SecretServiceSession.h"

namespace {

namespace fs = std::filesystem;
using engine::KeyCode;
using engine::peer::OperationRequest;
using engine::peer::OperationResponse;
using engine::peer::Value;
using engine::peer::testing::LoopbackGameServer;
using engine::prefs::CredentialStatus;
using engine::prefs::CredentialStore;
using engine::prefs::PreferenceStore;
using engine::testing::LogCapture;
using engine::testing::SecretServiceSession;
using namespace std::chrono_literals;

constexpr uint8_t kOpGameVersion = 109, kOpAuth = 111;
constexpr uint8_t kEvGameVersion = 184;
constexpr const char* kApplication = "hextanks-test";
constexpr const char* kAddress = "tanker.one@example.org";
constexpr const char* kPassword = "Tr0ub4dor&3-kept";

bool Holds(const std::string& text, const char* fragment) { return text.find(fragment) != std::string::npos; }

// An earlier run of the game in a child process. The child is forked at construction and waits
// for the go-ahead, which carries the game server's port; it then runs and hands back "" or what
// went wrong. It ends with _exit, so nothing of this process's objects is torn down twice.
//
// A child forked while other threads run could hang in glib (its D-Bus worker thread, once
// started, stays for the life of the process and does not exist in the child), so the fork is
// refused then: the test needs a process of its own, as ctest gives every test.
class EarlierRun {
public:
    explicit EarlierRun(const std::function<std::string(uint16_t port)>& run) {
        if (const int threads = ThreadCount(); threads != 1) {
            refusal_ = "this process runs " + std::to_string(threads) +
                       " threads, so the first run cannot be forked cleanly; run this test in a process of its own";
            return;
        }
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0) return;
        if (::pipe(fromChild) != 0) {
            ::close(toChild[0]);
            ::close(toChild[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            uint16_t port = 0;
            // Nothing (the parent gave up before starting its side): end without running.
            if (::read(toChild[0], &port, sizeof port) != static_cast<ssize_t>(sizeof port)) ::_exit(3);
            std::string problem;
            try {
                problem = run(port);
            } catch (const std::exception& e) {
                problem = std::string("exception: ") + e.what();
            } catch (...) {
                problem = "unknown exception";
            }
            for (size_t done = 0; done < problem.size();) {
                ssize_t n = ::write(fromChild[1], problem.data() + done, problem.size() - done);
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            ::_exit(problem.empty() ? 0 : 1);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        if (pid_ < 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            return;
        }
        goAhead_ = toChild[1];
        result_ = fromChild[0];
    }
    ~EarlierRun() {
        closeFd(goAhead_);
        closeFd(result_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    EarlierRun(const EarlierRun&) = delete;
    EarlierRun& operator=(const EarlierRun&) = delete;

    // Lets the child run against the server's port and waits for its end; "" when it went well.
    std::string Finish(uint16_t port) {
        if (!refusal_.empty()) return refusal_;
        if (pid_ <= 0) return "could not fork the first run";
        if (::write(goAhead_, &port, sizeof port) != static_cast<ssize_t>(sizeof port)) return "the child is gone";
        closeFd(goAhead_);
        std::string text;
        char buffer[512];
        for (ssize_t n; (n = ::read(result_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
        closeFd(result_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        if (WIFSIGNALED(status)) return "the first run was ended by signal " + std::to_string(WTERMSIG(status)) + " " + text;
        if (WEXITSTATUS(status) != 0 && text.empty()) return "the first run exited with " + std::to_string(WEXITSTATUS(status));
        return text;
    }

private:
    // The threads of this process, from the kernel's account of it; 0 when unknown.
    static int ThreadCount() {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
        return 0;
    }
    static void closeFd(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    std::string refusal_;
    pid_t pid_ = -1;
    int goAhead_ = -1;
    int result_ = -1;
};

struct RememberCase {
    const char* name;
    bool remember;  // the switch "RememberChk" as the player leaves it before logging in
};

void PrintTo(const RememberCase& c, std::ostream* os) { *os << c.name; }

class RememberedLogin : public frametest::FrameworkScene, public ::testing::WithParamInterface<RememberCase> {
protected:
    void SetUp() override {
        FrameworkScene::SetUp();
        prefsDir = dir / "prefs";
    }
    void TearDown() override {
        tw.reset();
        PreferenceStore::SetCurrent(nullptr);
        CredentialStore::SetCurrent(nullptr);
        server.reset();
        FrameworkScene::TearDown();
    }

    void StartServer() {
        LoopbackGameServer::Options options;
        options.tls = false;
        options.applicationName = VoxanClient::ApplicationName;
        server = std::make_unique<LoopbackGameServer>(options);
        // The handler runs on the server's thread: it uses the server itself, never the member
        // that TearDown resets.
        LoopbackGameServer* answering = server.get();
        server->SetOperationHandler([this, answering](const OperationRequest& r) -> std::optional<OperationResponse> {
            if (r.operationCode == kOpGameVersion) {
                answering->SendEvent({kEvGameVersion, {{252, Value::String("0.0.1")}}});
                return std::nullopt;
            }
            if (r.operationCode == kOpAuth) {
                std::lock_guard lock(authMutex);
                auths.push_back(r);
                return OperationResponse{kOpAuth, 0, "", {}};
            }
            return std::nullopt;
        });
    }

    // What every start of the game sets up before its first scene: the preference file, the
    // credential store and the game server (added as the console adds one, so that builds
    // without the built-in loopback entry run the same).
    void BeginRun(uint16_t port) {
        PreferenceStore::SetCurrent(PreferenceStore::Open(prefsDir, "player"));
        CredentialStore::SetCurrent(std::make_unique<CredentialStore>(kApplication));
        Login::AddServer("tcp://127.0.0.1:" + std::to_string(port), Login::TestServerName);
    }

    // The first start: nothing is stored, so the scene begins a guest log-in on the waiting
    // screen; the player picks the e-mail log-in there, sets the remember switch, types the
    // address and the password and presses Return. Runs in the child.
    std::string FirstRun(uint16_t port, bool remember) {
        BeginRun(port);
        // The first-start text holds the guest log-in back for a while; here for good, so that
        // the player's choice of the e-mail log-in does not race it.
        Login::FirstLoginTextWait = 1e9;
        LogCapture log;
        Start("login");
        if (!RunUntil([] {
                return Login::Instance && Login::Instance->CurScreen() == LoginScreen::PlatformLogin &&
                       Login::serverGameVersion && !SceneManager::LockControls();
            }))
            return "the first start did not wait on the waiting screen for a connected server";
        Widget<engine::ui::Button>(LoginScreen::PlatformLogin, "EmailLoginBtn")->Clicked.Emit();
        if (Login::Instance->CurScreen() != LoginScreen::EmailLogin) return "the e-mail log-in button did not lead there";

        Widget<engine::ui::Toggle>(LoginScreen::EmailLogin, "RememberChk")->Set(remember);
        tw->PressKey(KeyCode::Tab);
        tw->RunFrames(2);
        tw->Type(kAddress);
        tw->RunFrames(1);
        tw->PressKey(KeyCode::Tab);
        tw->RunFrames(2);
        tw->Type(kPassword);
        tw->RunFrames(1);
        tw->PressKey(KeyCode::Return);
        if (!RunUntil([] { return Login::LastLoginType() == AccountSource::Email && !Login::authParams; })) {
            return "the typed log-in did not succeed; the inputs held '" + InputValue("EmailInput") + "' and '" +
                   InputValue("PasswordInput") + "'";
        }

        auto kept = CredentialStore(kApplication).Lookup("password");
        if (remember && (kept.status != CredentialStatus::Ok || kept.secret != kPassword))
            return std::string("the password is not in the keyring: ") + CredentialStatusName(kept.status);
        if (!remember && kept.status != CredentialStatus::NotFound)
            return std::string("a password is in the keyring though not remembered: ") + CredentialStatusName(kept.status);
        if (log.Contains(kPassword)) return "the password is in the log";
        if (Holds(ConsoleText(), kPassword)) return "the password is on the console";
        tw.reset();
        PreferenceStore::SetCurrent(nullptr);
        return "";
    }

    bool RunUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 30s) {
        return tw->RunUntilRealTime(pred, timeout);
    }
    template <typename T>
    T* Widget(LoginScreen screen, const char* name) {
        engine::GameObject* go = Helper::FindChild(Login::Instance->GetLoginScreen(screen), name);
        T* widget = go ? go->GetComponent<T>() : nullptr;
        if (!widget) throw std::runtime_error(std::string("no widget ") + name);
        return widget;
    }
    std::string InputValue(const char* name) { return Widget<engine::ui::TextInput>(LoginScreen::EmailLogin, name)->Value(); }
    static std::string ConsoleText() {
        DebugConsole* console = DebugConsole::Instance.Get();
        return console ? console->TextArea().AllText() : std::string();
    }
    // Every byte in the preference folder (the store and any journal beside it).
    std::string PreferenceBytes() const {
        std::string all;
        for (const auto& entry : fs::directory_iterator(prefsDir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return all;
    }
    std::vector<OperationRequest> Auths() {
        std::lock_guard lock(authMutex);
        return auths;
    }

    fs::path prefsDir;
    std::unique_ptr<LoopbackGameServer> server;
    std::mutex authMutex;
    std::vector<OperationRequest> auths;
};

std::string Param(const OperationRequest& r, uint8_t key) {
    const Value* v = r.parameters ? r.parameters->Find(key) : nullptr;
    return v && v->AsString() ? *v->AsString() : "<none>";
}
int32_t IntParam(const OperationRequest& r, uint8_t key) {
    const Value* v = r.parameters ? r.parameters->Find(key) : nullptr;
    return v && v->AsInt32() ? *v->AsInt32() : -999;
}

TEST_P(RememberedLogin, TheTypedLogInComesBackAfterARestartOnlyWhenRemembered) {
    const RememberCase& c = GetParam();
    SecretServiceSession session;  // its folder and address only: nothing runs yet
    EarlierRun first([&](uint16_t port) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", session.Address().c_str(), 1);
        return FirstRun(port, c.remember);
    });
    const std::string problem = session.Start();
    ASSERT_EQ(problem, "") << "No Secret Service for this test";
    StartServer();
    ASSERT_EQ(first.Finish(server->Port()), "");

    // The first run's log-in carried what the player typed.
    ASSERT_EQ(Auths().size(), 1u);
    EXPECT_EQ(IntParam(Auths()[0], 5), static_cast<int32_t>(AccountSource::Email));
    EXPECT_EQ(Param(Auths()[0], 6), kAddress);
    EXPECT_EQ(Param(Auths()[0], 252), kPassword);
    // The settings on disk know the address, never the password.
    const std::string stored = PreferenceBytes();
    EXPECT_TRUE(Holds(stored, kAddress)) << "the address was not kept in the preference file";
    EXPECT_FALSE(Holds(stored, kPassword)) << "the password is in the preference file";

    // The restart.
    BeginRun(server->Port());
    LogCapture log;
    Start("login");
    ASSERT_TRUE(Login::Instance);
    if (c.remember) {
        // Straight to the waiting screen, and the remembered log-in is sent on its own.
        EXPECT_EQ(Login::Instance->CurScreen(), LoginScreen::PlatformLogin);
        ASSERT_TRUE(RunUntil([&] { return Auths().size() >= 2; }));
        const OperationRequest auth = Auths()[1];
        EXPECT_EQ(IntParam(auth, 5), static_cast<int32_t>(AccountSource::Email));
        EXPECT_EQ(Param(auth, 6), kAddress);
        EXPECT_EQ(Param(auth, 252), kPassword);
        ASSERT_TRUE(RunUntil([] { return !Login::authParams; }));
    } else {
        EXPECT_EQ(Login::Instance->CurScreen(), LoginScreen::EmailLogin);
        ASSERT_TRUE(RunUntil([] { return Login::serverGameVersion.has_value() && !SceneManager::LockControls(); }));
        tw->RunFrames(180);  // well past the pause before a log-in would be sent
        EXPECT_EQ(Login::Instance->CurScreen(), LoginScreen::EmailLogin);
        EXPECT_FALSE(Login::authParams);
        EXPECT_EQ(Auths().size(), 1u);
    }
    // The e-mail screen offers the remembered values, or nothing.
    EXPECT_EQ(Widget<engine::ui::Toggle>(LoginScreen::EmailLogin, "RememberChk")->Value(), c.remember);
    EXPECT_EQ(InputValue("EmailInput"), c.remember ? kAddress : "");
    EXPECT_EQ(InputValue("PasswordInput"), c.remember ? kPassword : "");

    auto kept = CredentialStore(kApplication).Lookup("password");
    EXPECT_EQ(kept.status, c.remember ? CredentialStatus::Ok : CredentialStatus::NotFound)
        << CredentialStatusName(kept.status);
    EXPECT_EQ(kept.secret, c.remember ? kPassword : "");
    EXPECT_FALSE(log.Contains(kPassword));
    EXPECT_FALSE(Holds(ConsoleText(), kPassword));
    EXPECT_FALSE(Holds(PreferenceBytes(), kPassword));
}

INSTANTIATE_TEST_SUITE_P(Switch, RememberedLogin,
                         ::testing::Values(RememberCase{"Remembered", true}, RememberCase{"NotRemembered", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
