/*
 * Keeps typed values in one SQLite table and groups writes into a transaction that Save commits.
 * Opening runs a file through TryOpenFile, renames it with MoveAside when it is damaged or laid
 * out differently, prepares the four statements and hands connection and statements to the
 * constructor. A read locks mutex_, steps the shared select through readRow and checks the stored
 * type before converting. A write locks, calls beginIfNeeded, binds and steps through write;
 * errors go to fail, which rolls back and throws. pending_ records that a transaction with unsaved
 * work was begun.
 */
#include "engine/prefs/PreferenceStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <vector>

#include "engine/system/Log.h"

namespace engine::prefs {

namespace {

// How long a write waits for another process (a second copy of the game) that holds the file.
constexpr int kBusyTimeoutMs = 1000;

// The value column has no declared type, so SQLite keeps each value in the storage class it was
// bound with. A float 3.0 stays a FLOAT instead of turning into an INTEGER, and the type checks in
// the Get methods rely on that.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

// Extended result codes carry the primary code in their low byte, so the mask comes first:
// SQLITE_CORRUPT_VTAB is 267, and 267 & 0xff gives 11, SQLITE_CORRUPT. Only these codes let a file
// be moved aside; others, such as a busy or full disk error, say nothing about its content.
bool IsCorruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

// Joins the generic text of the code with the connection's own detail, leaving the detail out when
// both are the same. It must run before the next call on db, which may overwrite the message, and
// before db is closed.
std::string Describe(sqlite3* db, int rc) {
    std::string text = sqlite3_errstr(rc);
    if (db != nullptr) {
        const char* detail = sqlite3_errmsg(db);
        if (detail != nullptr && text != detail) text += std::string(": ") + detail;
    }
    return text;
}

// Resets a statement when leaving the scope, so that it never holds a read lock between calls.
class Reset {
public:
    explicit Reset(sqlite3_stmt* s) : s_(s) {}
    // The methods declare their Reset after the lock guard, so it is destroyed first and the
    // shared statement is back at its start while mutex_ is still held.
    ~Reset() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Reset(const Reset&) = delete;
    Reset& operator=(const Reset&) = delete;

private:
    sqlite3_stmt* s_;
};

// The key is always parameter ?1. Its length is passed along because a string_view need not end in
// a zero, and SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's buffer may go away
// afterwards.
void BindKey(sqlite3_stmt* s, std::string_view key) {
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// Local time to the second, for file names. Two calls within one second give the same text, which
// is why MoveAside also numbers its names.
std::string Timestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// Result of TryOpenFile: either db is an open connection the caller must close, or corrupt is set,
// db is null and problem says what was found.
struct OpenAttempt {
    sqlite3* db = nullptr;
    bool corrupt = false;
    std::string problem;
};

}  // namespace

// The prepared statements of one connection, reused by every call. They must be finalized before
// that connection is closed, because sqlite3_close refuses while statements are left.
struct PreferenceStore::Statements {
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;

    // Finalizing null does nothing, so this also works after Prepare stopped halfway and left
    // later pointers unset.
    ~Statements() {
        for (sqlite3_stmt* s : {get, set, remove, removeAll}) sqlite3_finalize(s);
    }

    // Prepares every statement; returns the first failure code.
    int Prepare(sqlite3* db) {
        struct Item {
            sqlite3_stmt** target;
            const char* sql;
        };
        // The set statement inserts or, when the key exists, overwrites its value; excluded.value
        // is the value the insert would have written. It needs a uniqueness constraint on key, so
        // preparing it fails on a prefs table without one.
        const Item items[] = {
            {&get, "SELECT value FROM prefs WHERE key = ?1"},
            {&set, "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                   "ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
            {&remove, "DELETE FROM prefs WHERE key = ?1"},
            {&removeAll, "DELETE FROM prefs"},
        };
        for (const Item& item : items) {
            const int rc = sqlite3_prepare_v2(db, item.sql, -1, item.target, nullptr);
            if (rc != SQLITE_OK) return rc;
        }
        return SQLITE_OK;
    }
};

namespace {

// Opens a file and checks that it is a usable store. A file that opens but does not read as one
// comes back with corrupt set; a file that cannot be opened at all throws.
OpenAttempt TryOpenFile(const std::string& file, int flags) {
    OpenAttempt attempt;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string text = Describe(db, rc);
        // SQLite usually hands back a connection even when opening fails, and it has to be closed;
        // closing null is harmless.
        sqlite3_close(db);
        throw PreferenceError("PreferenceStore.Open '" + file + "': " + text);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    // quick_check reads every page of the (small) file: damage that a lazy open would only meet in
    // the middle of the game shows here.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    std::string verdict;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(check);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(check, 0);
            verdict = text != nullptr ? reinterpret_cast<const char*>(text) : "";
            // A row means the check ran, whatever it found. Turning the code into SQLITE_OK leaves
            // the verdict text to decide: "ok" passes, any other text marks the file corrupt.
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(check);
    if (rc == SQLITE_OK && verdict != "ok") {
        attempt.corrupt = true;
        attempt.problem = "integrity check: " + verdict;
    } else if (rc != SQLITE_OK) {
        attempt.corrupt = IsCorruption(rc);
        attempt.problem = Describe(db, rc);
    }
    if (rc == SQLITE_OK && !attempt.corrupt) {
        char* error = nullptr;
        rc = sqlite3_exec(db, kSchema, nullptr, nullptr, &error);
        if (rc != SQLITE_OK) {
            attempt.corrupt = IsCorruption(rc);
            attempt.problem = error != nullptr ? error : sqlite3_errstr(rc);
        }
        sqlite3_free(error);
    }
    // A problem that is not damage, such as a file still locked after the busy timeout, throws
    // here. OpenFile therefore never renames a file merely because it could not be used at the
    // moment.
    if (!attempt.problem.empty() && !attempt.corrupt) {
        sqlite3_close(db);
        throw PreferenceError("PreferenceStore.Open '" + file + "': " + attempt.problem);
    }
    // The connection is closed before returning so that OpenFile can rename the file with no
    // handle of this process on it.
    if (attempt.corrupt) {
        sqlite3_close(db);
        return attempt;
    }
    attempt.db = db;
    return attempt;
}

// Renames a damaged store and its journal out of the way; the returned name is the new one.
std::filesystem::path MoveAside(const std::filesystem::path& file) {
    const std::string base = file.string() + ".corrupt-" + Timestamp();
    std::filesystem::path target = base;
    std::error_code ec;
    // Looks for a free name, so that an earlier damaged copy is not overwritten: first base, then
    // base-2, base-3 and so on.
    for (int n = 2; std::filesystem::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
    std::filesystem::rename(file, target, ec);
    if (ec) {
        throw PreferenceError("PreferenceStore.Open '" + file.string() +
                              "' is not a readable store and could not be moved aside: " + ec.message());
    }
    // SQLite finds these companions by the database's file name. A leftover journal beside the
    // fresh store could be taken for its own and played back into it, so they move along under the
    // new name.
    for (const char* companion : {"-journal", "-wal", "-shm"}) {
        const std::filesystem::path from = file.string() + companion;
        if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, target.string() + companion, ec);
    }
    return target;
}

// The process-wide store is never destroyed by static destruction: its destructor logs, and the
// log may already be gone by then. The app closes it with SetCurrent(nullptr) on the way out.
std::unique_ptr<PreferenceStore>& CurrentSlot() {
    static auto* slot = new std::unique_ptr<PreferenceStore>();
    return *slot;
}
// Guards the slot holding the process-wide store, not the store's content; that has its own
// mutex_.
std::mutex gCurrentMutex;

}  // namespace

// Takes over the connection and its statements; from here on the destructor closes them.
PreferenceStore::PreferenceStore(sqlite3* db, std::filesystem::path path, std::unique_ptr<Statements> statements)
    : db_(db), path_(std::move(path)), statements_(std::move(statements)) {}

// Order matters: Save still needs the statements' connection, the statements must be finalized
// next, and only then can the connection close. The exception is caught because one leaving a
// destructor would end the program.
PreferenceStore::~PreferenceStore() {
    if (pending_) {
        try {
            Save();
        } catch (const PreferenceError& e) {
            engine::log::Error(std::string("PreferenceStore: unsaved preferences were lost on close: ") + e.what());
        }
    }
    statements_.reset();
    sqlite3_close(db_);
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenFile(const std::filesystem::path& file) {
    std::error_code ec;
    // A bare file name has no parent path, and asking for an empty folder to be created would be
    // an error.
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            throw PreferenceError("PreferenceStore.Open '" + file.string() + "': cannot create its folder: " +
                                  ec.message());
        }
    }
    // NOMUTEX drops SQLite's own lock on the connection, so mutex_ is what keeps two threads from
    // using it at once.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    OpenAttempt attempt = TryOpenFile(file.string(), flags);
    if (attempt.corrupt) {
        const std::filesystem::path aside = MoveAside(file);
        engine::log::Error("PreferenceStore: '" + file.string() + "' is not a readable preference store (" +
                           attempt.problem + "); moved it to '" + aside.string() + "' and started a fresh store");
        attempt = TryOpenFile(file.string(), flags);
        if (attempt.corrupt) {
            throw PreferenceError("PreferenceStore.Open '" + file.string() + "': a fresh store is unreadable: " +
                                  attempt.problem);
        }
    }
    auto statements = std::make_unique<Statements>();
    // CREATE TABLE IF NOT EXISTS leaves an existing prefs table as it is, so a foreign layout
    // passes TryOpenFile and shows only here: without a column named value, the select cannot be
    // prepared.
    const int rc = statements->Prepare(attempt.db);
    if (rc != SQLITE_OK) {
        // The file holds a table of that name with another layout: some other program's database.
        const std::string problem = Describe(attempt.db, rc);
        // Statements go before the connection, and the connection before the rename.
        statements.reset();
        sqlite3_close(attempt.db);
        const std::filesystem::path aside = MoveAside(file);
        engine::log::Error("PreferenceStore: '" + file.string() + "' is not a preference store (" + problem +
                           "); moved it to '" + aside.string() + "' and started a fresh store");
        attempt = TryOpenFile(file.string(), flags);
        statements = std::make_unique<Statements>();
        if (attempt.corrupt || statements->Prepare(attempt.db) != SQLITE_OK) {
            sqlite3_close(attempt.db);
            throw PreferenceError("PreferenceStore.Open '" + file.string() + "': a fresh store is unusable");
        }
    }
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(attempt.db, file, std::move(statements)));
}

// The view of DefaultUser()'s temporary string is valid until the end of the full expression, by
// which time FileFor has copied its characters.
std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::filesystem::path& dir, std::string_view user) {
    return OpenFile(FileFor(dir, user.empty() ? std::string_view(DefaultUser()) : user));
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenInMemory() {
    OpenAttempt attempt = TryOpenFile(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    auto statements = std::make_unique<Statements>();
    if (attempt.db == nullptr || statements->Prepare(attempt.db) != SQLITE_OK) {
        // Only an out-of-memory condition gets here.
        throw PreferenceError("PreferenceStore.OpenInMemory failed");
    }
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(attempt.db, {}, std::move(statements)));
}

// Tries XDG_DATA_HOME, then HOME, then the account's home folder, and last a folder relative to
// the working directory. With XDG_DATA_HOME=/data the answer is /data/hextanks; a relative value
// such as data is ignored.
std::filesystem::path PreferenceStore::DefaultDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "hextanks";
    std::string home;
    if (const char* env = std::getenv("HOME"); env != nullptr && env[0] != '\0') {
        home = env;
    } else {
        std::vector<char> buf(16384);
        passwd entry{};
        passwd* found = nullptr;
        if (getpwuid_r(geteuid(), &entry, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
            found->pw_dir != nullptr) {
            home = found->pw_dir;
        }
    }
    if (home.empty()) return std::filesystem::path("hextanks-data");
    return std::filesystem::path(home) / ".local" / "share" / "hextanks";
}

// Asks the account database before the USER variable, the reverse of DefaultDirectory, where the
// environment comes first. The entry's strings live in buf, so the name is copied into the result
// before buf is freed.
std::string PreferenceStore::DefaultUser() {
    std::vector<char> buf(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr && found->pw_name[0] != '\0') {
        return found->pw_name;
    }
    if (const char* env = std::getenv("USER"); env != nullptr && env[0] != '\0') return env;
    return "default";
}

// Slashes are replaced and a leading dot too, so the name cannot leave dir or become a hidden
// file: "../a.b" gives "_._a.b.prefs.sqlite". Bytes are judged one by one, so a letter of two
// UTF-8 bytes becomes two underscores.
std::filesystem::path PreferenceStore::FileFor(const std::filesystem::path& dir, std::string_view user) {
    std::string name;
    for (char c : user) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || (c == '.' && !name.empty());
        name += plain ? c : '_';
    }
    if (name.empty()) name = "default";
    return dir / (name + ".prefs.sqlite");
}

// The lock is held while opening, so two first callers cannot open the store twice. The returned
// reference outlives the lock and is valid until SetCurrent replaces the store.
PreferenceStore& PreferenceStore::Current() {
    std::lock_guard lock(gCurrentMutex);
    std::unique_ptr<PreferenceStore>& current = CurrentSlot();
    if (!current) {
        try {
            current = Open(DefaultDirectory(), DefaultUser());
        } catch (const PreferenceError& e) {
            engine::log::Error(std::string("PreferenceStore.Current: ") + e.what() +
                               "; preferences are kept in memory for this run");
            current = OpenInMemory();
        }
    }
    return *current;
}

void PreferenceStore::SetCurrent(std::unique_ptr<PreferenceStore> store) {
    // Declared outside the locked block so that the old store is destroyed after the lock is
    // released; its closing commit and logging then do not hold up Current().
    std::unique_ptr<PreferenceStore> previous;
    {
        std::lock_guard lock(gCurrentMutex);
        previous = std::move(CurrentSlot());
        CurrentSlot() = std::move(store);
    }
}

// The message is taken first because the rollback would replace it. The rollback runs only when a
// transaction is open, which is not so after a failed BEGIN or when SQLite has already ended it.
void PreferenceStore::fail(const char* operation, int rc) {
    const std::string text = Describe(db_, rc);
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    pending_ = false;
    throw PreferenceError(std::string("PreferenceStore.") + operation + " '" + path_.string() + "': " + text);
}

// BEGIN IMMEDIATE takes the write lock right away, so a conflict with another process shows at the
// first write instead of at the commit. The lock is kept until Save or a rollback; meanwhile
// another process's write waits out its own busy timeout.
void PreferenceStore::beginIfNeeded(const char* operation) {
    if (pending_ && sqlite3_get_autocommit(db_) == 0) return;
    const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail(operation, rc);
    pending_ = true;
}

void PreferenceStore::write(const char* operation, sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) {
        // Reset here because the caller's Reset guard runs only while the exception unwinds, after
        // fail has already rolled back.
        sqlite3_reset(statement);
        fail(operation, rc);
    }
}

// Null stands for both a missing key and a failed read. A returned statement is still positioned
// on its row, so the caller must hold mutex_ and have a Reset in place until it has copied the
// value.
sqlite3_stmt* PreferenceStore::readRow(std::string_view key) const {
    sqlite3_stmt* s = statements_->get;
    BindKey(s, key);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return s;
    if (rc != SQLITE_DONE) {
        engine::log::Error("PreferenceStore: reading '" + std::string(key) + "' from '" + path_.string() +
                           "' failed: " + Describe(db_, rc));
    }
    return nullptr;
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    Reset reset(statements_->get);
    sqlite3_stmt* row = readRow(key);
    if (row == nullptr || sqlite3_column_type(row, 0) != SQLITE_INTEGER) return defaultValue;
    const sqlite3_int64 v = sqlite3_column_int64(row, 0);
    // The column holds 64 bits. A value outside int, such as 3000000000, gives the default instead
    // of a wrapped number.
    return v < INT_MIN || v > INT_MAX ? defaultValue : static_cast<int>(v);
}

// Every float fits a double exactly, so a stored value comes back unchanged. A key written by
// SetInt holds an INTEGER and gives the default here.
float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    std::lock_guard lock(mutex_);
    Reset reset(statements_->get);
    sqlite3_stmt* row = readRow(key);
    if (row == nullptr || sqlite3_column_type(row, 0) != SQLITE_FLOAT) return defaultValue;
    return static_cast<float>(sqlite3_column_double(row, 0));
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard lock(mutex_);
    Reset reset(statements_->get);
    sqlite3_stmt* row = readRow(key);
    if (row == nullptr || sqlite3_column_type(row, 0) != SQLITE_TEXT) return std::string(defaultValue);
    const unsigned char* text = sqlite3_column_text(row, 0);
    // The size is asked for after the text, since fetching the text may convert the value, and it
    // keeps zero bytes inside the string.
    const int size = sqlite3_column_bytes(row, 0);
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
}

// Looks only for the row, not its type, so a key set to NaN exists here although GetFloat answers
// its default.
bool PreferenceStore::HasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    Reset reset(statements_->get);
    return readRow(key) != nullptr;
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    std::lock_guard lock(mutex_);
    beginIfNeeded("SetInt");
    sqlite3_stmt* s = statements_->set;
    Reset reset(s);
    BindKey(s, key);
    sqlite3_bind_int64(s, 2, value);
    write("SetInt", s);
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    std::lock_guard lock(mutex_);
    beginIfNeeded("SetFloat");
    sqlite3_stmt* s = statements_->set;
    Reset reset(s);
    BindKey(s, key);
    // NaN is stored as NULL, which replaces any earlier value and fails the type check of each
    // getter.
    if (std::isnan(value)) {
        sqlite3_bind_null(s, 2);
    } else {
        sqlite3_bind_double(s, 2, static_cast<double>(value));
    }
    write("SetFloat", s);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    beginIfNeeded("SetString");
    sqlite3_stmt* s = statements_->set;
    Reset reset(s);
    BindKey(s, key);
    sqlite3_bind_text(s, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    write("SetString", s);
}

// Deleting a key that does not exist succeeds too, and still opens a transaction that counts as
// unsaved.
void PreferenceStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    beginIfNeeded("DeleteKey");
    sqlite3_stmt* s = statements_->remove;
    Reset reset(s);
    BindKey(s, key);
    write("DeleteKey", s);
}

// Part of the transaction like any other write, so the rows come back if it is rolled back before
// Save succeeds.
void PreferenceStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    beginIfNeeded("DeleteAll");
    sqlite3_stmt* s = statements_->removeAll;
    Reset reset(s);
    write("DeleteAll", s);
}

void PreferenceStore::Save() {
    std::lock_guard lock(mutex_);
    if (!pending_) return;
    if (sqlite3_get_autocommit(db_) != 0) {
        // The engine ended the transaction on its own (it does so after some I/O errors).
        pending_ = false;
        throw PreferenceError("PreferenceStore.Save '" + path_.string() + "': the unsaved changes were lost");
    }
    // A failed commit can leave the transaction open; fail then rolls it back and clears pending_,
    // so the next write starts a new one.
    const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail("Save", rc);
    pending_ = false;
}

bool PreferenceStore::HasUnsavedChanges() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

}  // namespace engine::prefs
