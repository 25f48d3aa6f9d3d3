// The credential store against a real Secret Service. Each test that needs one starts its own:
// a private session bus (dbus-daemon with a configuration that activates nothing) and
// gnome-keyring-daemon unlocked with a test password, both on a temporary home, so the user's own
// keyring is never touched. When either program is missing or does not come up the test fails
// and says so: ./dev installs both (debian-packages.txt), and a test that passed without a Secret
// Service would prove nothing.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <ostream>
#include <string>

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
