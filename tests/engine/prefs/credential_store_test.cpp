// The credential store against a real Secret Service. Each test that needs one starts its own:
// a private session bus (dbus-daemon with a configuration that activates nothing) and
// gnome-keyring-daemon unlocked with a test password, both on a temporary home, so the user's own
// keyring is never touched. When either program is missing or does not come up the test fails
// and says so: ./dev installs both (debian-packages.txt), and a test that passed without a Secret
// Service would prove nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs/CredentialStore.h"
#include "engine/testing/LogCapture.h"

extern char** environ;

namespace engine::prefs {

// Readable statuses in failure messages (found by argument-dependent lookup).
void PrintTo(CredentialStatus status, std::ostream* out) { *out << CredentialStatusName(status); }

namespace {

using engine::testing::LogCapture;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 20s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline) return pred();
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Starts a program with the given environment; its standard input is a pipe whose write end is
// returned in stdinFd (-1 when not wanted). Returns the pid, or -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int* stdinFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeFds[2] = {-1, -1};
    if (stdinFd) {
        if (::pipe(pipeFds) != 0) return -1;
        posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (stdinFd) {
        ::close(pipeFds[0]);
        if (rc != 0) {
            ::close(pipeFds[1]);
        } else {
            *stdinFd = pipeFds[1];
        }
    }
    return rc == 0 ? pid : -1;
}

void StopProcess(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    if (!WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10s)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    pid = -1;
}

// A session bus with gnome-keyring's Secret Service on it, private to one test.
class SecretServiceSession {
public:
    SecretServiceSession() {
        char pattern[] = "/tmp/hextanks-secrets-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) return;
        dir_ = pattern;
        fs::create_directories(dir_ / "home/.local/share");
        fs::create_directories(dir_ / "home/.config");
        fs::create_directories(dir_ / "run");
        fs::permissions(dir_ / "run", fs::perms::owner_all);
        address_ = "unix:path=" + (dir_ / "bus").string();
        std::ofstream(dir_ / "bus.conf") << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                                            "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                            "<busconfig><type>session</type><listen>"
                                         << address_
                                         << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                            "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    }
    ~SecretServiceSession() {
        StopProcess(keyringPid_);
        StopProcess(busPid_);
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    const std::string& Address() const { return address_; }
    const fs::path& Dir() const { return dir_; }

    // Starts the bus only; "" when it came up, else what went wrong.
    std::string StartBus() {
        if (dir_.empty()) return "could not make a temporary folder";
        busPid_ = Spawn({"dbus-daemon", "--nofork", "--nopidfile", "--config-file=" + (dir_ / "bus.conf").string()},
                        Environment(), nullptr);
        if (busPid_ < 0) return "dbus-daemon could not be started (is the package dbus-daemon installed?)";
        if (!WaitFor([&] { return Ping(nullptr); })) return "the private session bus did not come up";
        return {};
    }

    // Starts (or starts again) the keyring on the bus; "" when its Secret Service answers.
    std::string StartKeyring() {
        int input = -1;
        keyringPid_ = Spawn({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
                            Environment(), &input);
        if (keyringPid_ < 0) return "gnome-keyring-daemon could not be started (is the package gnome-keyring installed?)";
        const std::string password = "keyring-test-password";
        if (::write(input, password.data(), password.size()) != static_cast<ssize_t>(password.size())) {
            ::close(input);
            return "could not hand the unlock password to gnome-keyring-daemon";
        }
        ::close(input);
        if (!WaitFor([&] { return Ping("org.freedesktop.secrets"); })) {
            return "gnome-keyring-daemon did not put a Secret Service on the bus";
        }
        return {};
    }

    void StopKeyring() {
        StopProcess(keyringPid_);
        WaitFor([&] { return !Ping("org.freedesktop.secrets"); });
    }

    void StopBus() { StopProcess(busPid_); }

    // Both, and the test process pointed at the bus.
    std::string Start() {
        std::string problem = StartBus();
        if (problem.empty()) problem = StartKeyring();
        if (problem.empty()) ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
        return problem;
    }

    // The concatenated bytes of the keyring files on disk.
    std::string KeyringFiles() const {
        std::string all;
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(dir_ / "home/.local/share/keyrings", ec)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return all;
    }

private:
    std::vector<std::string> Environment() const {
        const char* path = std::getenv("PATH");
        return {"PATH=" + std::string(path ? path : "/usr/bin:/bin"),
                "HOME=" + (dir_ / "home").string(),
                "XDG_DATA_HOME=" + (dir_ / "home/.local/share").string(),
                "XDG_CONFIG_HOME=" + (dir_ / "home/.config").string(),
                "XDG_RUNTIME_DIR=" + (dir_ / "run").string(),
                "DBUS_SESSION_BUS_ADDRESS=" + address_};
    }

    // Whether the bus answers, and (when a name is given) whether that name has an owner. Uses a
    // connection of its own, so the test process's shared bus connection is not made early.
    bool Ping(const char* name) const {
        GError* error = nullptr;
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (bus == nullptr) {
            g_clear_error(&error);
            return false;
        }
        bool ok = true;
        if (name) {
            GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "NameHasOwner",
                                                          g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"),
                                                          G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
            ok = false;
            if (reply) {
                gboolean owned = FALSE;
                g_variant_get(reply, "(b)", &owned);
                ok = owned;
                g_variant_unref(reply);
            }
            g_clear_error(&error);
        }
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
        return ok;
    }

    fs::path dir_;
    std::string address_;
    pid_t busPid_ = -1;
    pid_t keyringPid_ = -1;
};

class CredentialStoreWithService : public ::testing::Test {
protected:
    void SetUp() override {
        log::SetEchoToStderr(false);
        std::string problem = session.Start();
        ASSERT_TRUE(problem.empty()) << "No Secret Service for this test: " << problem;
    }
    SecretServiceSession session;
};

TEST_F(CredentialStoreWithService, StoresLooksUpReplacesAndRemovesByKey) {
    LogCapture log;
    CredentialStore store("hextanks-test");
    const std::string password = "pässwörd + 42 & more";

    EXPECT_EQ(store.Lookup("password").status, CredentialStatus::NotFound);
    EXPECT_EQ(store.Store("password", password), CredentialStatus::Ok);
    EXPECT_EQ(store.Store("guest_identity", "0f8fad5b-d9cb-469f-a165-70867728950e"), CredentialStatus::Ok);

    CredentialLookup found = store.Lookup("password");
    EXPECT_EQ(found.status, CredentialStatus::Ok);
    EXPECT_EQ(found.secret, password);
    EXPECT_EQ(store.Lookup("guest_identity").secret, "0f8fad5b-d9cb-469f-a165-70867728950e");

    EXPECT_EQ(store.Store("password", "second"), CredentialStatus::Ok);
    EXPECT_EQ(store.Lookup("password").secret, "second");

    EXPECT_EQ(store.Remove("password"), CredentialStatus::Ok);
    EXPECT_EQ(store.Lookup("password").status, CredentialStatus::NotFound);
    EXPECT_EQ(store.Remove("password"), CredentialStatus::NotFound);
    EXPECT_EQ(store.Lookup("guest_identity").status, CredentialStatus::Ok);  // other keys stay

    EXPECT_TRUE(store.LastCallReachedService());
    EXPECT_FALSE(store.TakeUnavailableNotice());
    EXPECT_FALSE(log.Contains(password));
    EXPECT_EQ(log.Count(log::Level::Warning), 0u);
}

TEST_F(CredentialStoreWithService, AnEmptySecretRemovesTheKeyAndAnEmptyKeyIsRefused) {
    CredentialStore store("hextanks-test");
    ASSERT_EQ(store.Store("password", "secret"), CredentialStatus::Ok);
    EXPECT_EQ(store.Store("password", ""), CredentialStatus::Ok);
    EXPECT_EQ(store.Lookup("password").status, CredentialStatus::NotFound);
    EXPECT_EQ(store.Store("password", ""), CredentialStatus::Ok);  // nothing to remove is fine

    EXPECT_EQ(store.Store("", "secret"), CredentialStatus::Failed);
    EXPECT_EQ(store.Lookup("").status, CredentialStatus::Failed);
    EXPECT_EQ(store.Remove(""), CredentialStatus::Failed);
}

TEST_F(CredentialStoreWithService, ApplicationsDoNotSeeEachOthersSecrets) {
    CredentialStore game("hextanks-test");
    CredentialStore other("hextanks-other");
    ASSERT_EQ(game.Store("password", "game secret"), CredentialStatus::Ok);
    EXPECT_EQ(other.Lookup("password").status, CredentialStatus::NotFound);
    EXPECT_EQ(other.Remove("password"), CredentialStatus::NotFound);
    EXPECT_EQ(game.Lookup("password").secret, "game secret");
}

TEST_F(CredentialStoreWithService, SecretOutlivesARestartOfTheServiceAndIsEncryptedOnDisk) {
    const std::string secret = "remember-me-across-restarts";
    {
        CredentialStore store("hextanks-test");
        ASSERT_EQ(store.Store("password", secret), CredentialStatus::Ok);
    }
    session.StopKeyring();
    std::string files = session.KeyringFiles();
    EXPECT_FALSE(files.empty()) << "the keyring was not written to disk";
    EXPECT_EQ(files.find(secret), std::string::npos) << "the secret is readable in the keyring file";

    ASSERT_EQ(session.StartKeyring(), "");
    CredentialStore store("hextanks-test");
    CredentialLookup found = store.Lookup("password");
    EXPECT_EQ(found.status, CredentialStatus::Ok);
    EXPECT_EQ(found.secret, secret);
}

TEST_F(CredentialStoreWithService, LosingTheSessionBusMidRunMakesTheStoreUnavailable) {
    CredentialStore store("hextanks-test");
    ASSERT_EQ(store.Store("password", "x"), CredentialStatus::Ok);
    EXPECT_FALSE(store.TakeUnavailableNotice());
    session.StopKeyring();
    session.StopBus();
    EXPECT_EQ(store.Lookup("password").status, CredentialStatus::Unavailable);
    EXPECT_EQ(store.Store("password", "y"), CredentialStatus::Unavailable);
    EXPECT_TRUE(store.TakeUnavailableNotice());
}

TEST_F(CredentialStoreWithService, ProcessWideStoreIsReplaceable) {
    CredentialStore::SetCurrent(std::make_unique<CredentialStore>("hextanks-test"));
    EXPECT_EQ(CredentialStore::Current().Application(), "hextanks-test");
    EXPECT_EQ(CredentialStore::Current().Store("password", "x"), CredentialStatus::Ok);
    CredentialStore::SetCurrent(nullptr);
    EXPECT_EQ(CredentialStore::Current().Application(), "hextanks");
    EXPECT_EQ(CredentialStore::Current().Lookup("password").status, CredentialStatus::NotFound);
}

// Without a Secret Service: no session bus at all, then a bus on which no service runs (the
// private bus activates nothing). The first case comes first: a failed connection is not kept.
TEST(CredentialStoreWithoutService, ReportsUnavailableOnceAndKeepsNothing) {
    log::SetEchoToStderr(false);
    SecretServiceSession session;
    for (bool busRunning : {false, true}) {
        SCOPED_TRACE(busRunning ? "bus without a Secret Service" : "no session bus");
        if (busRunning) {
            ASSERT_EQ(session.StartBus(), "");
            ::setenv("DBUS_SESSION_BUS_ADDRESS", session.Address().c_str(), 1);
        } else {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (session.Dir() / "nowhere").string()).c_str(), 1);
        }
        LogCapture log;
        CredentialStore store("hextanks-test");
        EXPECT_EQ(store.Store("password", "hunter2"), CredentialStatus::Unavailable);
        EXPECT_FALSE(store.LastCallReachedService());
        EXPECT_TRUE(store.TakeUnavailableNotice());
        EXPECT_FALSE(store.TakeUnavailableNotice());
        EXPECT_EQ(store.Lookup("password").status, CredentialStatus::Unavailable);
        EXPECT_EQ(store.Remove("password"), CredentialStatus::Unavailable);
        EXPECT_FALSE(store.TakeUnavailableNotice());  // told once
        EXPECT_TRUE(log.Contains(log::Level::Warning, "no Secret Service reachable"));
        EXPECT_FALSE(log.Contains("hunter2"));
    }
}

}  // namespace
}  // namespace engine::prefs
