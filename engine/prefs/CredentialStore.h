#pragma once
// CredentialStore: secrets of the application (a remembered password, the guest identity) kept in
// the desktop's Secret Service through libsecret, never in the preference store or a log.
//
// Every secret is an item of the Secret Service's default collection (the user's login keyring)
// with the attributes application = <application> and key = <key>, so two applications (or two
// test runs with different application names) never see each other's secrets.
//
// Where no Secret Service is reachable (no session bus, no service on it, a locked keyring that
// cannot be opened) the calls answer Unavailable and nothing is kept anywhere else; the store
// then raises a one-time notice (TakeUnavailableNotice) so that the game can tell the player once
// that the secret will not be remembered.
//
// The session bus is looked for once, on the first call. Without one the store says so once in
// the log and answers Unavailable for the rest of its life without looking again. With one, each
// call tries the Secret Service again, so a service that comes up later (or a bus that comes
// back) is used from then on.
//
// libsecret itself is opened on the first call (engine/prefs/SecretLibrary.h); without it every
// call answers Unavailable, as without a bus.
//
// Calls block until the Secret Service answers (it may show an unlock prompt on a desktop). Main
// thread. Failures are logged as warnings naming the key, never the secret.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine::prefs {

enum class CredentialStatus {
    Ok,
    NotFound,     // the service answered: no secret under this key
    Unavailable,  // no Secret Service could be reached or opened; nothing was kept
    Failed,       // the service was reached but refused the call (bad key, internal error)
};
const char* CredentialStatusName(CredentialStatus status);

struct CredentialLookup {
    CredentialStatus status = CredentialStatus::NotFound;
    std::string secret;  // "" unless status is Ok
};

class CredentialStore {
public:
    // The application name every secret is filed under ("hextanks" for the game).
    explicit CredentialStore(std::string application = "hextanks");

    const std::string& Application() const { return application_; }

    // Stores (or replaces) the secret of the key. An empty secret removes the key instead (and
    // answers Ok whether or not there was one). An empty key is refused (Failed).
    CredentialStatus Store(std::string_view key, std::string_view secret);
    CredentialLookup Lookup(std::string_view key);
    // Removes the key's secret: Ok when one was removed, NotFound when there was none.
    CredentialStatus Remove(std::string_view key);

    // True once after a call first found the Secret Service unavailable; false after that and
    // while the service has always been reachable. The caller tells the player when it is true.
    bool TakeUnavailableNotice();
    // Whether the last call reached the Secret Service (true before any call).
    bool LastCallReachedService() const { return reachable_; }

    // The process-wide store the game uses (application "hextanks"); SetCurrent replaces it (tests,
    // or nullptr to go back to the default).
    static CredentialStore& Current();
    static void SetCurrent(std::unique_ptr<CredentialStore> store);

private:
    CredentialStatus note(CredentialStatus status);
    // The status to answer when the session bus cannot be used; nothing when it can.
    std::optional<CredentialStatus> checkBus(const char* operation, const std::string& key);

    enum class Bus { Unknown, Present, Absent };

    std::string application_;
    bool reachable_ = true;
    bool noticeRaised_ = false;
    bool noticeTaken_ = false;
    Bus bus_ = Bus::Unknown;
};

}  // namespace engine::prefs
