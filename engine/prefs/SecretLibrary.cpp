/*
 * Loads libsecret at run time and fills a table of function pointers, so the program starts
 * without it. Secrets opens the library once, has Find look up each function and returns the table
 * only when it is complete. The outcome, null included, is kept for the life of the process, so a
 * failure is not retried.
 */
#include "engine/prefs/SecretLibrary.h"

#include <dlfcn.h>

#include <string>

#include "engine/system/Log.h"

namespace engine::prefs {

namespace {

constexpr const char* kLibrary = "libsecret-1.so.0";

// Adds a missing name to the list instead of stopping, so one log line can name them all,
// separated by commas.
template <typename Function>
bool Find(void* library, const char* name, Function& out, std::string& missing) {
    out = reinterpret_cast<Function>(dlsym(library, name));
    if (out == nullptr) missing += missing.empty() ? name : std::string(", ") + name;
    return out != nullptr;
}

}  // namespace

const SecretLibrary* Secrets() {
    static const SecretLibrary* const found = []() -> const SecretLibrary* {
        // RTLD_NOW resolves symbols at once, so a broken library fails here and not in a later
        // call. The handle is never closed, which keeps the pointers valid.
        void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* why = dlerror();
            log::Error(std::string("Credential store: libsecret could not be opened: ") +
                       (why ? why : "unknown reason"));
            return nullptr;
        }
        static SecretLibrary s{};
        std::string missing;
        Find(library, "secret_password_store_sync", s.passwordStoreSync, missing);
        Find(library, "secret_password_lookup_sync", s.passwordLookupSync, missing);
        Find(library, "secret_password_clear_sync", s.passwordClearSync, missing);
        Find(library, "secret_password_free", s.passwordFree, missing);
        Find(library, "secret_service_disconnect", s.serviceDisconnect, missing);
        Find(library, "secret_error_get_quark", s.secretErrorQuark, missing);
        // The glib functions are found through the same handle because dlsym also searches the
        // library's dependencies.
        Find(library, "g_io_error_quark", s.ioErrorQuark, missing);
        Find(library, "g_dbus_error_quark", s.dbusErrorQuark, missing);
        Find(library, "g_error_free", s.errorFree, missing);
        Find(library, "g_clear_error", s.clearError, missing);
        Find(library, "g_bus_get_sync", s.busGetSync, missing);
        Find(library, "g_dbus_connection_set_exit_on_close", s.connectionSetExitOnClose, missing);
        Find(library, "g_object_unref", s.objectUnref, missing);
        if (!missing.empty()) {
            log::Error("Credential store: libsecret lacks " + missing);
            return nullptr;
        }
        return &s;
    }();
    return found;
}

}  // namespace engine::prefs
