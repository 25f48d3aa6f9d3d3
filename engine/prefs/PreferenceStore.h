#pragma once
// PreferenceStore: the persistent key-value store of integers, floats and strings behind the
// client's settings. One SQLite file per user: <dir>/<user>.prefs.sqlite, where dir is the app's
// --data-dir or, by default, $XDG_DATA_HOME/hextanks (~/.local/share/hextanks when unset).
//
// Writes and saving. Set*/Delete* write into an open transaction: the new value is visible to
// every read of this store at once, but it reaches the disk only when Save() commits the
// transaction (Save returns once the commit is durable). So a caller that changes many keys pays
// for one disk sync, and a caller that needs a value on disk at once calls Save right after the
// write. A store destroyed with unsaved changes commits them (a failure then is logged). A process
// that dies before Save loses the uncommitted changes, never the earlier ones.
//
// Failures. A write or a save that fails (read-only or locked file, full disk, I/O error) throws
// PreferenceError; the transaction is rolled back, so the store then holds what was last saved
// (the unsaved changes of the failed transaction are dropped). Reads never throw: a failed read
// logs an error and answers the default.
//
// Types. A key holds one value of one type; a Set of another type replaces it. Reading a key as a
// type it does not hold answers the default. NaN floats are not storable and read as the default.
//
// A file that is not a readable store (corrupt, or some other database) is never emptied: it is
// reported through the engine log with its name and moved aside as <file>.corrupt-<time>, and a
// fresh store is created in its place.
//
// One store belongs to the main thread; its calls are serialised by a lock all the same.
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine::prefs {

class PreferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PreferenceStore {
public:
    // Opens (creating the folder and file as needed) the store of `user` in `dir`. An empty user
    // means DefaultUser(). Throws PreferenceError when the folder or file cannot be opened.
    static std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& dir, std::string_view user = {});
    // Opens the store kept in exactly this file.
    static std::unique_ptr<PreferenceStore> OpenFile(const std::filesystem::path& file);
    // A store that lives in memory only (nothing survives the process); never fails.
    static std::unique_ptr<PreferenceStore> OpenInMemory();

    // $XDG_DATA_HOME/hextanks when XDG_DATA_HOME is an absolute path, else ~/.local/share/hextanks.
    static std::filesystem::path DefaultDirectory();
    // The name of the account the process runs as ("default" when it has none).
    static std::string DefaultUser();
    // The file of a user's store in a folder; characters other than letters, digits, '-', '_'
    // and inner '.' in the user name become '_'.
    static std::filesystem::path FileFor(const std::filesystem::path& dir, std::string_view user);

    // The process-wide store the client uses. Until SetCurrent is called, the first call opens
    // Open(DefaultDirectory(), DefaultUser()); when that fails, the failure is logged and an
    // in-memory store is used so that the game still runs.
    static PreferenceStore& Current();
    // Replaces the process-wide store (the app sets it from --data-dir); nullptr drops it, so that
    // the next Current() opens the default again. The previous store is closed (and committed).
    static void SetCurrent(std::unique_ptr<PreferenceStore> store);

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Commits the changes made since the last save; does nothing when there are none.
    void Save();
    bool HasUnsavedChanges() const;

    // The file of this store (empty for an in-memory store).
    const std::filesystem::path& Path() const { return path_; }

private:
    struct Statements;
    PreferenceStore(sqlite3* db, std::filesystem::path path, std::unique_ptr<Statements> statements);

    // Runs a write statement inside the open transaction; throws PreferenceError on failure.
    void write(const char* operation, sqlite3_stmt* statement);
    void beginIfNeeded(const char* operation);
    [[noreturn]] void fail(const char* operation, int rc);
    sqlite3_stmt* readRow(std::string_view key) const;

    mutable std::recursive_mutex mutex_;
    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
    std::unique_ptr<Statements> statements_;
    bool pending_ = false;
};

}  // namespace engine::prefs
