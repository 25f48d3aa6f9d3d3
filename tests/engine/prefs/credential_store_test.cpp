// The credential store against a real Secret Service. Each test that needs one starts its own:
// a private session bus (dbus-daemon with a configuration that activates nothing) and
// gnome-keyring-daemon unlocked with a test password, both on a temporary home, so the user's own
// keyring is never touched. When either program is missing or does not come up the test fails
// and says so: ./dev installs both (debian-packages.txt), and a test that passed without a Secret
// Service would prove nothing.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/prefs/CredentialStore.h"
#include "engine/testing/LogCapture.h"
#include "tests/fixtures/SecretServiceSession.h"

namespace engine::prefs {

// Readable statuses in failure messages (found by argument-dependent lookup).
void PrintTo(CredentialStatus status, std::ostream* out) { *out << CredentialStatusName(status); }

namespace {

using engine::testing::LogCapture;
using engine::testing::SecretServiceSession;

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

// Sets (or, with nullptr, unsets) an environment variable for a scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = ::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Three log-ins' worth of calls (the guest identity read and written, the password stored and
// forgotten): every one answers Unavailable and the notice comes once.
void ExpectEveryCallUnavailable(CredentialStore& store) {
    for (int login = 0; login < 3; ++login) {
        EXPECT_EQ(store.Lookup("guest").status, CredentialStatus::Unavailable);
        EXPECT_EQ(store.Store("guest", "0f8fad5b"), CredentialStatus::Unavailable);
        EXPECT_EQ(store.Store("password", "hunter2"), CredentialStatus::Unavailable);
        EXPECT_EQ(store.Remove("password"), CredentialStatus::Unavailable);
        EXPECT_FALSE(store.LastCallReachedService());
        EXPECT_EQ(store.TakeUnavailableNotice(), login == 0);
    }
    EXPECT_FALSE(store.TakeUnavailableNotice());
}

// No session bus when the store starts, as on a bare X server without a desktop session: the
// store finds that out once, says once what it means for the player, and does not look again
// in that run, not even when a bus appears later; a new run finds it.
TEST(CredentialStoreWithoutBus, SaysOnceWhatItMeansAndDoesNotLookAgain) {
    log::SetEchoToStderr(false);
    SecretServiceSession session;
    const std::string empty = (session.Dir() / "nothing-to-run").string();
    std::filesystem::create_directories(empty);
    struct Case {
        const char* name;
        bool address;  // a bus address is set, but nothing listens there
    };
    std::vector<std::unique_ptr<CredentialStore>> stores;
    for (const Case& c : {Case{"no bus address, and no bus can be started", false},
                          Case{"a bus address where nothing listens", true}}) {
        SCOPED_TRACE(c.name);
        const std::string nowhere = "unix:path=" + (session.Dir() / "nowhere").string();
        // Without an address glib looks for the user's bus in XDG_RUNTIME_DIR, then tries to
        // start one with a helper program found on PATH for the X display.
        ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", c.address ? nowhere.c_str() : nullptr);
        ScopedEnv runtime("XDG_RUNTIME_DIR", session.Dir().c_str());
        ScopedEnv display("DISPLAY", ":99");
        ScopedEnv path("PATH", empty.c_str());
        LogCapture log;
        stores.push_back(std::make_unique<CredentialStore>("hextanks-test"));
        ExpectEveryCallUnavailable(*stores.back());
        const auto entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].level, log::Level::Warning);
        EXPECT_NE(entries[0].text.find("no session bus"), std::string::npos) << entries[0].text;
        EXPECT_NE(entries[0].text.find("the guest identity stays in the preferences and the password is not remembered"),
                  std::string::npos)
            << entries[0].text;
        EXPECT_FALSE(log.Contains("hunter2"));
    }

    // A Secret Service comes up on a bus this process can reach: the stores that found none
    // neither look for it nor say anything more.
    ASSERT_EQ(session.Start(), "") << "No Secret Service for this test";
    LogCapture later;
    for (auto& store : stores) EXPECT_EQ(store->Store("password", "hunter2"), CredentialStatus::Unavailable);
    EXPECT_TRUE(later.Entries().empty());
    CredentialStore nextRun("hextanks-test");
    EXPECT_EQ(nextRun.Store("password", "hunter2"), CredentialStatus::Ok);
    EXPECT_EQ(nextRun.Lookup("password").secret, "hunter2");
}

// A bus without a Secret Service on it (the private bus activates nothing): nothing is kept,
// each call reports and asks again, so a service that comes up later is used by the same store.
TEST(CredentialStoreWithoutService, ReportsUnavailableOnEveryCallAndUsesAServiceThatComesLater) {
    log::SetEchoToStderr(false);
    SecretServiceSession session;
    ASSERT_EQ(session.StartBus(), "");
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", session.Address().c_str());
    LogCapture log;
    CredentialStore store("hextanks-test");
    ExpectEveryCallUnavailable(store);
    EXPECT_TRUE(log.Contains(log::Level::Warning, "no Secret Service reachable"));
    EXPECT_GE(log.Count(log::Level::Warning), 12u);  // each call asked again
    EXPECT_FALSE(log.Contains("hunter2"));

    ASSERT_EQ(session.StartKeyring(), "");
    EXPECT_EQ(store.Store("password", "hunter2"), CredentialStatus::Ok);
    EXPECT_EQ(store.Lookup("password").secret, "hunter2");
    EXPECT_TRUE(store.LastCallReachedService());
}

}  // namespace
}  // namespace engine::prefs
