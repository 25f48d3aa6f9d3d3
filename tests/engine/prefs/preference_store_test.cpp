/*
 * Tests a key/value preference store kept in a per-user SQLite file, from typed reads and writes
 * to damaged files and the process-wide instance. A typical test writes through one store,
 * destroys it and opens another on the same path, so the second can only know what reached the
 * file. Changes stay pending until Save or destruction, which makes the order of Save, reset and
 * reopen part of what is tested. Failures show up either as a PreferenceError or as an error in
 * the log, with a replacement store taking over.
 */
#include "engine/prefs/PreferenceStore.h"

#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <csignal>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/FileSizeLimit.h"

#include "engine/system/Log.h"
#include "engine/testing/LogCapture.h"

namespace fs = std::filesystem;
using engine::prefs::PreferenceError;
using engine::prefs::PreferenceStore;

namespace {

// Gives each test its own temporary directory, so no store file carries over from one test to the
// next. Stores that open the same user in dir_ share one file, which is how a restart is imitated.
class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        std::string pattern = (fs::temp_directory_path() / "prefs-test-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs the string's writable
        // buffer. dir_ is set only after it succeeds.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        fs::remove_all(dir_, ec);
    }

    fs::path File() const { return PreferenceStore::FileFor(dir_, "tester"); }
    std::unique_ptr<PreferenceStore> OpenStore() const { return PreferenceStore::Open(dir_, "tester"); }

    // Lists the files that were moved aside. A SQLite journal next to such a copy carries the same
    // marker in its name, so it is left out by its extension; otherwise one copy could count as
    // two.
    std::vector<fs::path> CorruptCopies() const {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (entry.path().filename().string().find(".corrupt-") != std::string::npos &&
                entry.path().extension() != ".sqlite-journal") {
                out.push_back(entry.path());
            }
        }
        return out;
    }

    // Reads the raw bytes without newline translation; a file that cannot be opened gives an empty
    // string.
    static std::string ReadAll(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteAll(const fs::path& file, const std::string& bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    fs::path dir_;
};

TEST_F(PreferenceStoreTest, ValuesSurviveAProcessRestart) {
    {
        auto store = OpenStore();
        EXPECT_EQ(store->Path(), File());
        store->SetInt("last_login_type", -1);
        store->SetInt("successfully_authorized_with", 0x7fffffff);
        store->SetFloat("volume", 0.75f);
        store->SetString("server_name", "SERVER 1");
        store->SetString("empty", "");
        // The explicit length keeps the embedded zero byte: 5 bytes for the accented word, 1
        // space, 4 for "a;b;", 1 zero and 4 for "tail" make 15. Without it the string would end at
        // the zero.
        store->SetString("text", std::string("caf\xc3\xa9 a;b;\0tail", 15));
        store->SetInt("gone", 1);
        store->DeleteKey("gone");
        store->Save();
        EXPECT_FALSE(store->HasUnsavedChanges());
    }
    // The first store was destroyed with its block, so these values come from the file.
    auto store = OpenStore();
    EXPECT_EQ(store->GetInt("last_login_type", 5), -1);
    EXPECT_EQ(store->GetInt("successfully_authorized_with"), 0x7fffffff);
    EXPECT_FLOAT_EQ(store->GetFloat("volume", 1.0f), 0.75f);
    EXPECT_EQ(store->GetString("server_name", "x"), "SERVER 1");
    EXPECT_EQ(store->GetString("empty", "x"), "");
    EXPECT_EQ(store->GetString("text"), std::string("caf\xc3\xa9 a;b;\0tail", 15));
    EXPECT_TRUE(store->HasKey("empty"));
    EXPECT_FALSE(store->HasKey("gone"));
    EXPECT_EQ(store->GetInt("gone", 42), 42);
    // A read never creates the key.
    EXPECT_EQ(store->GetInt("never", 5), 5);
    EXPECT_FALSE(store->HasKey("never"));

    store->DeleteAll();
    store->Save();
    // Closes the old store before the new one opens. Assigning directly would open the second
    // while the first still held the file.
    store.reset();
    store = OpenStore();
    EXPECT_FALSE(store->HasKey("server_name"));
    EXPECT_EQ(store->GetFloat("volume", 1.0f), 1.0f);
}

// Writes are visible at once but reach the file only on Save (or when the store is closed).
TEST_F(PreferenceStoreTest, SaveCommitsAndCloseCommitsTheRest) {
    auto store = OpenStore();
    store->SetInt("a", 1);
    store->Save();
    store->SetInt("a", 2);
    EXPECT_EQ(store->GetInt("a"), 2);
    EXPECT_TRUE(store->HasUnsavedChanges());

    // A second process reading the file still sees the saved value.
    {
        sqlite3* other = nullptr;
        // A separate connection sees only committed data, so it tells the pending 2 from the saved
        // 1.
        ASSERT_EQ(sqlite3_open_v2(File().c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT value FROM prefs WHERE key = 'a'", -1, &s, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(s, 0), 1);
        sqlite3_finalize(s);
        sqlite3_close(other);
    }

    // There is no Save after the 2 was set, so destruction has to commit it.
    store.reset();
    EXPECT_EQ(OpenStore()->GetInt("a"), 2);
}

TEST_F(PreferenceStoreTest, AKeyHoldsOneType) {
    auto store = OpenStore();
    store->SetInt("i", 7);
    store->SetFloat("f", 2.5f);
    store->SetString("s", "12");
    store->SetString("replaced", "text");
    // Setting another type replaces the old value: "replaced" then answers 3 as an int and the
    // default as a string.
    store->SetInt("replaced", 3);
    store->SetFloat("nan", std::nanf(""));
    store->Save();

    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
    };
    // Defaults are -1, -1.0 and "d": every mismatch answers them.
    const std::vector<Case> cases = {
        {"i", 7, -1.0f, "d"},
        {"f", -1, 2.5f, "d"},
        {"s", -1, -1.0f, "12"},
        {"replaced", 3, -1.0f, "d"},
        {"nan", -1, -1.0f, "d"},
        {"missing", -1, -1.0f, "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store->GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(store->GetFloat(c.key, -1.0f), c.asFloat);
        EXPECT_EQ(store->GetString(c.key, "d"), c.asString);
    }
}

using engine::testing::FileSizeLimit;

TEST_F(PreferenceStoreTest, AFailingWriteThrowsAndKeepsTheSavedValue) {
    auto store = OpenStore();
    store->SetString("server_name", "SERVER 1");
    store->Save();

    std::string message;
    {
        // The limit ends with this block, which is why the writes after it can succeed.
        FileSizeLimit full(1024);
        ASSERT_TRUE(full.ok());
        // Either call may throw, depending on when the data reaches the file, so both are inside
        // the try.
        try {
            // Enough data that the change cannot fit in the pages the file already has.
            store->SetString("server_name", std::string(20000, '2'));
            store->Save();
        } catch (const PreferenceError& e) {
            message = e.what();
        }
        EXPECT_FALSE(message.empty()) << "neither the write nor the save failed";
        EXPECT_NE(message.find(File().string()), std::string::npos) << message;
        // A failed write drops the pending change as a whole: nothing is left unsaved and reads
        // return to the last saved value, even while the limit still holds.
        EXPECT_FALSE(store->HasUnsavedChanges());
        EXPECT_EQ(store->GetString("server_name"), "SERVER 1");
    }

    // Once there is room again the same store works.
    store->SetString("server_name", "SERVER 3");
    store->Save();
    store.reset();
    EXPECT_EQ(OpenStore()->GetString("server_name"), "SERVER 3");
}

TEST_F(PreferenceStoreTest, AnUnreadableFileIsMovedAsideNotEmptied) {
    struct Case {
        const char* name;
        // Writes the bad file at the store's path.
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Case> cases = {
        {"not a database", [](const fs::path& f) { WriteAll(f, std::string(3000, 'x')); }},
        {"a damaged page",
         [](const fs::path& f) {
             {
                 // The inner block closes the store before its file is read back and damaged.
                 auto s = PreferenceStore::OpenFile(f);
                 for (int i = 0; i < 400; ++i) s->SetString("key" + std::to_string(i), std::string(100, 'v'));
                 s->Save();
             }
             std::string bytes = ReadAll(f);
             ASSERT_GT(bytes.size(), 3 * 4096u);
             // The first 4096 bytes stay intact, so the file still starts like a real database and
             // the damage lies further in. The size check above keeps the loop, which ends at byte
             // 12287, within the string.
             for (size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0xA5 ^ i);
             WriteAll(f, bytes);
         }},
        {"another program's database",
         [](const fs::path& f) {
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             // This is a valid SQLite file whose prefs table lacks the key and value columns, so
             // only its schema gives it away.
             sqlite3_exec(db, "CREATE TABLE prefs (id INTEGER, blob BLOB)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one directory. A copy left by the previous case would make the count
        // below 2 instead of 1.
        for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
        c.make(File());
        // Taken before the store opens, because opening moves the file away.
        const std::string original = ReadAll(File());

        engine::testing::LogCapture log;
        auto store = OpenStore();
        EXPECT_TRUE(log.Contains(engine::log::Level::Error, File().string()));

        const std::vector<fs::path> copies = CorruptCopies();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadAll(copies[0]), original);

        EXPECT_FALSE(store->HasKey("key1"));
        store->SetInt("fresh", 1);
        store->Save();
        store.reset();
        EXPECT_EQ(OpenStore()->GetInt("fresh"), 1);
    }
}

TEST_F(PreferenceStoreTest, AFileThatCannotBeOpenedThrows) {
    fs::create_directories(File());  // the store's path is a folder
    EXPECT_THROW(OpenStore(), PreferenceError);

    // A regular file stands where a parent directory is needed, so the path below it cannot be
    // created.
    const fs::path notAFolder = dir_ / "plain-file";
    WriteAll(notAFolder, "x");
    EXPECT_THROW(PreferenceStore::Open(notAFolder / "sub", "tester"), PreferenceError);
}

TEST_F(PreferenceStoreTest, TheProcessWideStore) {
    // The default location under XDG_DATA_HOME.
    setenv("XDG_DATA_HOME", dir_.c_str(), 1);
    PreferenceStore::Current().SetInt("k", 4);
    PreferenceStore::Current().Save();
    EXPECT_EQ(PreferenceStore::Current().Path(),
              PreferenceStore::FileFor(dir_ / "hextanks", PreferenceStore::DefaultUser()));
    EXPECT_TRUE(fs::exists(PreferenceStore::Current().Path()));

    // The app's --data-dir replaces it.
    PreferenceStore::SetCurrent(PreferenceStore::Open(dir_ / "custom", "tester"));
    // The 4 was saved in the default store, so getting -1 shows that the replacement reads its own
    // file.
    EXPECT_EQ(PreferenceStore::Current().GetInt("k", -1), -1);
    EXPECT_EQ(PreferenceStore::Current().Path(), PreferenceStore::FileFor(dir_ / "custom", "tester"));

    // A default location that cannot be used falls back to memory and says so.
    const fs::path blocker = dir_ / "blocker";
    WriteAll(blocker, "x");
    setenv("XDG_DATA_HOME", blocker.c_str(), 1);
    // Clearing the current store makes the next Current() choose a location again, now under the
    // blocking file.
    PreferenceStore::SetCurrent(nullptr);
    engine::testing::LogCapture log;
    PreferenceStore& fallback = PreferenceStore::Current();
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "PreferenceStore.Current"));
    // An empty path marks the store that lives in memory; Save on it must still succeed.
    EXPECT_TRUE(fallback.Path().empty());
    fallback.SetString("s", "kept for the run");
    fallback.Save();
    EXPECT_EQ(PreferenceStore::Current().GetString("s"), "kept for the run");
    // Drops the memory store so that later code in this process does not inherit it.
    PreferenceStore::SetCurrent(nullptr);
}

TEST(PreferenceStoreLocation, DefaultDirectoryAndFileNames) {
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(PreferenceStore::DefaultDirectory(), fs::path("/data/xdg/hextanks"));
    // A relative value is ignored in favour of the directory under HOME, just as when the variable
    // is unset.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(PreferenceStore::DefaultDirectory(), fs::path("/home/someone/.local/share/hextanks"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(PreferenceStore::DefaultDirectory(), fs::path("/home/someone/.local/share/hextanks"));

    // Slashes and a leading dot become underscores while inner dots stay: "../../etc/x" turns into
    // "_._.._etc_x". An empty user gets the name "default".
    const fs::path dir = "/d";
    const std::vector<std::pair<std::string, std::string>> names = {
        {"alice", "alice.prefs.sqlite"},
        {"bob.smith-2_x", "bob.smith-2_x.prefs.sqlite"},
        {"../../etc/x", "_._.._etc_x.prefs.sqlite"},
        {".hidden", "_hidden.prefs.sqlite"},
        {"", "default.prefs.sqlite"},
    };
    for (const auto& [user, file] : names) {
        SCOPED_TRACE(user);
        const fs::path path = PreferenceStore::FileFor(dir, user);
        EXPECT_EQ(path, dir / file);
        // No user name may lead out of the given directory.
        EXPECT_EQ(path.parent_path(), dir);
    }
    EXPECT_FALSE(PreferenceStore::DefaultUser().empty());
}

}  // namespace
