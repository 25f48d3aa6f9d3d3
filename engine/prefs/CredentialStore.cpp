#include "engine/prefs/CredentialStore.h"

#include <algorithm>
#include <mutex>

#include "engine/prefs/SecretLibrary.h"
#include "engine/system/Log.h"

namespace engine::prefs {

namespace {

const SecretSchema* Schema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.hextanks.Credential";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = "application";
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        s.attributes[1].name = "key";
        s.attributes[1].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();
    return &schema;
}

// Errors that mean the service could not be used at all, as opposed to a call it refused.
bool MeansUnavailable(const SecretLibrary& lib, const GError* error) {
    if (error->domain == lib.ioErrorQuark() || error->domain == lib.dbusErrorQuark()) return true;
    if (error->domain == lib.secretErrorQuark()) {
        return error->code == SECRET_ERROR_IS_LOCKED || error->code == SECRET_ERROR_NO_SUCH_OBJECT;
    }
    return false;
}

// Runs one libsecret call; when it fails, the cached connection to the service is dropped and the
// call is tried once more, so that a Secret Service restarted since the last call (whose old
// session is gone) is reached anew. Returns the error of the last try, or null.
template <typename Call>
GError* WithReconnect(const SecretLibrary& lib, Call call) {
    GError* error = nullptr;
    call(&error);
    if (error == nullptr) return nullptr;
    lib.clearError(&error);
    lib.serviceDisconnect();
    call(&error);
    return error;
}

// The session bus, checked before libsecret is asked; null, or the error when there is none.
// The process's shared bus connection is made to end the process when the bus goes away (once
// something runs glib's default main context); the game must outlive its desktop session's bus
// and merely lose the Secret Service, so that is turned off here.
GError* CheckSessionBus(const SecretLibrary& lib) {
    GError* error = nullptr;
    GDBusConnection* bus = lib.busGetSync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) return error;
    lib.connectionSetExitOnClose(bus, FALSE);
    lib.objectUnref(bus);
    return nullptr;
}

std::mutex g_currentMutex;
std::unique_ptr<CredentialStore> g_current;

}  // namespace

const char* CredentialStatusName(CredentialStatus status) {
    switch (status) {
        case CredentialStatus::Ok: return "Ok";
        case CredentialStatus::NotFound: return "NotFound";
        case CredentialStatus::Unavailable: return "Unavailable";
        case CredentialStatus::Failed: return "Failed";
    }
    return "Unknown";
}

CredentialStore::CredentialStore(std::string application) : application_(std::move(application)) {}

CredentialStatus CredentialStore::note(CredentialStatus status) {
    reachable_ = status != CredentialStatus::Unavailable;
    if (!reachable_) noticeRaised_ = true;
    return status;
}

bool CredentialStore::TakeUnavailableNotice() {
    if (!noticeRaised_ || noticeTaken_) return false;
    noticeTaken_ = true;
    return true;
}

namespace {
CredentialStatus Report(const SecretLibrary& lib, const char* operation, const std::string& key, GError* error) {
    bool unavailable = MeansUnavailable(lib, error);
    std::string text = std::string("Credential store: ") + operation + " of '" + key + "' failed: " +
                       (error->message ? error->message : "unknown error");
    if (unavailable) text += " (no Secret Service reachable; the secret is not kept)";
    log::Warning(text);
    lib.errorFree(error);
    return unavailable ? CredentialStatus::Unavailable : CredentialStatus::Failed;
}
}  // namespace

std::optional<CredentialStatus> CredentialStore::checkBus(const char* operation, const std::string& key) {
    if (bus_ == Bus::Absent) return CredentialStatus::Unavailable;
    // Without the library there is no store for the whole run (its reason is logged once).
    const SecretLibrary* lib = Secrets();
    if (lib == nullptr) {
        bus_ = Bus::Absent;
        return CredentialStatus::Unavailable;
    }
    GError* error = CheckSessionBus(*lib);
    if (error == nullptr) {
        bus_ = Bus::Present;
        return std::nullopt;
    }
    // A bus that was there and went away may come back (the desktop session restarted it): each
    // call reports and tries again, as with a Secret Service that is missing from the bus.
    if (bus_ == Bus::Present) return Report(*lib, operation, key, error);
    // No session bus when the game starts (no desktop session, or a bare X server): looking for
    // one again would only fail again, and on every call (glib tries to start one each time), so
    // the run goes on without the store, and the player's side of that is said once.
    bus_ = Bus::Absent;
    log::Warning(std::string("Credential store: no session bus (") + (error->message ? error->message : "unknown error") +
                 "), so no secret is kept in this run: the guest identity stays in the preferences and the password "
                 "is not remembered");
    lib->errorFree(error);
    return CredentialStatus::Unavailable;
}

CredentialStatus CredentialStore::Store(std::string_view key, std::string_view secret) {
    std::string k(key);
    if (k.empty()) {
        log::Warning("Credential store: a secret without a key was refused");
        return CredentialStatus::Failed;
    }
    if (secret.empty()) {
        CredentialStatus removed = Remove(key);
        return removed == CredentialStatus::NotFound ? CredentialStatus::Ok : removed;
    }
    if (auto noBus = checkBus("storing", k)) return note(*noBus);
    std::string value(secret);
    std::string label = application_ + " " + k;
    const SecretLibrary& lib = *Secrets();
    GError* error = WithReconnect(lib, [&](GError** out) {
        lib.passwordStoreSync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr, out,
                                   "application", application_.c_str(), "key", k.c_str(), nullptr);
    });
    // The copy of the secret is wiped before its memory goes back.
    std::fill(value.begin(), value.end(), '\0');
    if (error) return note(Report(lib, "storing", k, error));
    return note(CredentialStatus::Ok);
}

CredentialLookup CredentialStore::Lookup(std::string_view key) {
    std::string k(key);
    if (k.empty()) return {note(CredentialStatus::Failed), {}};
    if (auto noBus = checkBus("reading", k)) return {note(*noBus), {}};
    const SecretLibrary& lib = *Secrets();
    gchar* found = nullptr;
    GError* error = WithReconnect(lib, [&](GError** out) {
        found = lib.passwordLookupSync(Schema(), nullptr, out, "application", application_.c_str(), "key",
                                            k.c_str(), nullptr);
    });
    if (error) {
        if (found) lib.passwordFree(found);
        return {note(Report(lib, "reading", k, error)), {}};
    }
    if (found == nullptr) return {note(CredentialStatus::NotFound), {}};
    CredentialLookup result{note(CredentialStatus::Ok), std::string(found)};
    lib.passwordFree(found);  // clears the service's copy
    return result;
}

CredentialStatus CredentialStore::Remove(std::string_view key) {
    std::string k(key);
    if (k.empty()) return note(CredentialStatus::Failed);
    // Looked up first: there is nothing to clear when the service is unreachable or holds no such
    // secret, and libsecret's clear call leaks a little memory on an unreachable service.
    CredentialLookup existing = Lookup(key);
    std::fill(existing.secret.begin(), existing.secret.end(), '\0');
    if (existing.status != CredentialStatus::Ok) return existing.status;
    const SecretLibrary& lib = *Secrets();
    gboolean removed = FALSE;
    GError* error = WithReconnect(lib, [&](GError** out) {
        removed = lib.passwordClearSync(Schema(), nullptr, out, "application", application_.c_str(), "key",
                                             k.c_str(), nullptr);
    });
    if (error) return note(Report(lib, "removing", k, error));
    return note(removed ? CredentialStatus::Ok : CredentialStatus::NotFound);
}

CredentialStore& CredentialStore::Current() {
    std::lock_guard lock(g_currentMutex);
    if (!g_current) g_current = std::make_unique<CredentialStore>();
    return *g_current;
}

void CredentialStore::SetCurrent(std::unique_ptr<CredentialStore> store) {
    std::lock_guard lock(g_currentMutex);
    g_current = std::move(store);
}

}  // namespace engine::prefs
