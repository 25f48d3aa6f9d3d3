#pragma once
// libsecret, opened the first time a secret is read, stored or removed, not when the client
// starts: it brings glib's object and I/O layers and a dozen libraries of their own (D-Bus,
// libgcrypt, libmount...) that the start and the first picture do not need. The functions the
// credential store calls are found in the opened library (and the ones it brought with it).
#include <libsecret/secret.h>

namespace engine::prefs {

struct SecretLibrary {
    gboolean (*passwordStoreSync)(const SecretSchema*, const gchar* collection, const gchar* label,
                                  const gchar* password, GCancellable*, GError**, ...);
    gchar* (*passwordLookupSync)(const SecretSchema*, GCancellable*, GError**, ...);
    gboolean (*passwordClearSync)(const SecretSchema*, GCancellable*, GError**, ...);
    void (*passwordFree)(gchar*);
    void (*serviceDisconnect)();
    GQuark (*secretErrorQuark)();
    GQuark (*ioErrorQuark)();
    GQuark (*dbusErrorQuark)();
    void (*errorFree)(GError*);
    void (*clearError)(GError**);
    GDBusConnection* (*busGetSync)(GBusType, GCancellable*, GError**);
    void (*connectionSetExitOnClose)(GDBusConnection*, gboolean);
    void (*objectUnref)(gpointer);
};

// The library's functions, opened on the first call; null when it (or one of the functions)
// could not be found, which is logged once. Thread-safe.
const SecretLibrary* Secrets();

}  // namespace engine::prefs
