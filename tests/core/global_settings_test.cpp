#include "core/GlobalSettings.h"

#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/FileSizeLimit.h"

#include "engine/prefs/PreferenceStore.h"
#include "engine/system/Log.h"
#include "engine/testing/LogCapture.h"

namespace fs = std::filesystem;
using engine::prefs::PreferenceStore;
using List = GlobalSettings::List;

namespace {

class GlobalSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        std::string pattern = (fs::temp_directory_path() / "settings-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        PreferenceStore::SetCurrent(PreferenceStore::Open(dir_, "tester"));
    }
    void TearDown() override {
        PreferenceStore::SetCurrent(nullptr);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static PreferenceStore& Store() { return PreferenceStore::Current(); }
    fs::path File() const { return PreferenceStore::FileFor(dir_, "tester"); }
    // What a second connection to the file sees: only what has been committed to disk.
    std::unique_ptr<PreferenceStore> OnDisk() const { return PreferenceStore::OpenFile(File()); }

    fs::path dir_;
};

TEST_F(GlobalSettingsTest, TheFirstReadersDefaultHoldsForTheRunAndNothingIsWritten) {
    EXPECT_EQ(GlobalSettings::GetInt("retries", 5), 5);
    EXPECT_EQ(GlobalSettings::GetInt("retries", 7), 5);
    EXPECT_FALSE(Store().HasKey("retries"));
    // The read cached the default, so the key now counts as existing in this run.
    EXPECT_TRUE(GlobalSettings::IsExist("retries"));
    EXPECT_FALSE(GlobalSettings::IsExist("never_read"));

    // A value in the store wins over the default; once read, later store changes are not seen.
    Store().SetString("server_name", "SERVER 2");
    EXPECT_EQ(GlobalSettings::GetString("server_name", "SERVER 1"), "SERVER 2");
    Store().SetString("server_name", "SERVER 3");
    EXPECT_EQ(GlobalSettings::GetString("server_name", "SERVER 1"), "SERVER 2");
}

TEST_F(GlobalSettingsTest, EachTypeIsStoredInItsFormAndIsOnDiskWhenTheCallReturns) {
    GlobalSettings::SetInt("last_login_type", 6);
    GlobalSettings::SetBool("RememberLogin", true);
    GlobalSettings::SetBool("EnergySaving", false);
    GlobalSettings::SetFloat("MusicVolume", 0.25f);
    GlobalSettings::SetString("server_name", "SERVER 4");

    auto disk = OnDisk();
    EXPECT_EQ(disk->GetInt("last_login_type", -1), 6);
    EXPECT_EQ(disk->GetInt("RememberLogin", -1), 1);
    EXPECT_EQ(disk->GetInt("EnergySaving", -1), 0);
    EXPECT_EQ(disk->GetFloat("MusicVolume", -1.0f), 0.25f);
    EXPECT_EQ(disk->GetString("server_name", "?"), "SERVER 4");

    EXPECT_EQ(GlobalSettings::GetInt("last_login_type", -1), 6);
    EXPECT_TRUE(GlobalSettings::GetBool("RememberLogin", false));
    EXPECT_FALSE(GlobalSettings::GetBool("EnergySaving", true));
    EXPECT_EQ(GlobalSettings::GetFloat("MusicVolume", 1.0f), 0.25f);
}

TEST_F(GlobalSettingsTest, BoolsReadAnyNonZeroIntegerAsTrue) {
    struct Case {
        const char* key;
        int stored;
        bool expected;
    };
    const std::vector<Case> cases = {{"b_two", 2, true}, {"b_minus", -1, true}, {"b_zero", 0, false}, {"b_one", 1, true}};
    for (const Case& c : cases) Store().SetInt(c.key, c.stored);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(GlobalSettings::GetBool(c.key, !c.expected), c.expected);
    }
    // A missing bool answers the default, as given.
    EXPECT_TRUE(GlobalSettings::GetBool("b_missing", true));
}

TEST_F(GlobalSettingsTest, ListsAreJoinedWithATrailingSeparatorAndSplitDroppingEmptyPieces) {
    struct ReadCase {
        const char* key;
        const char* stored;
        List expected;
    };
    const std::vector<ReadCase> reads = {
        {"l_two", "a;b;", {"a", "b"}},
        {"l_gaps", ";;x;", {"x"}},
        {"l_unterminated", "x;y", {"x", "y"}},
        {"l_empty", "", {}},
    };
    for (const ReadCase& c : reads) Store().SetString(c.key, c.stored);
    for (const ReadCase& c : reads) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(*GlobalSettings::GetList(c.key), c.expected);
    }
    EXPECT_TRUE(GlobalSettings::GetList("l_missing")->empty());

    struct WriteCase {
        const char* key;
        List entries;
        const char* stored;
    };
    const std::vector<WriteCase> writes = {{"w_two", {"a", "b"}, "a;b;"}, {"w_empty", {}, ""}, {"w_blank", {""}, ";"}};
    for (const WriteCase& c : writes) {
        SCOPED_TRACE(c.key);
        GlobalSettings::SetList(c.key, std::make_shared<List>(c.entries));
        EXPECT_EQ(OnDisk()->GetString(c.key, "?"), c.stored);
    }
    EXPECT_TRUE(GlobalSettings::GetList("w_empty")->empty());

    // A null list changes nothing, neither the store nor the cached list.
    GlobalSettings::SetList("w_two", nullptr);
    EXPECT_EQ(OnDisk()->GetString("w_two", "?"), "a;b;");
    EXPECT_EQ(*GlobalSettings::GetList("w_two"), (List{"a", "b"}));
}

TEST_F(GlobalSettingsTest, TheReturnedListIsTheCachedObject) {
    Store().SetString("friends", "ann;");
    Store().Save();
    GlobalSettings::ListRef list = GlobalSettings::GetList("friends");
    list->push_back("bob");
    // This run sees the change at once; the store does not until SetList.
    EXPECT_EQ(GlobalSettings::GetList("friends").get(), list.get());
    EXPECT_EQ(*GlobalSettings::GetList("friends"), (List{"ann", "bob"}));
    EXPECT_EQ(OnDisk()->GetString("friends", "?"), "ann;");

    GlobalSettings::SetList("friends", list);
    EXPECT_EQ(OnDisk()->GetString("friends", "?"), "ann;bob;");

    // SetList caches the object it was given.
    auto replacement = std::make_shared<List>(List{"cy"});
    GlobalSettings::SetList("friends", replacement);
    EXPECT_EQ(GlobalSettings::GetList("friends").get(), replacement.get());
}

TEST_F(GlobalSettingsTest, APrefixAndSuffixNameTheConcatenatedKey) {
    GlobalSettings::SetString("platform_uid_", "Guest", "guest-7");
    EXPECT_EQ(OnDisk()->GetString("platform_uid_Guest", "?"), "guest-7");
    EXPECT_EQ(GlobalSettings::GetString("platform_uid_Guest", ""), "guest-7");
    EXPECT_TRUE(GlobalSettings::IsExist("platform_uid_", "Guest"));

    // An empty suffix names the prefix alone.
    GlobalSettings::SetInt("successfully_authorized_with", "", 64);
    EXPECT_EQ(GlobalSettings::GetInt("successfully_authorized_with", 0), 64);
    EXPECT_EQ(GlobalSettings::GetInt("successfully_authorized_with", "", 0), 64);

    GlobalSettings::RemoveParam("platform_uid_", "Guest");
    EXPECT_FALSE(GlobalSettings::IsExist("platform_uid_Guest"));
}

TEST_F(GlobalSettingsTest, RemoveParamDeletesFromStoreAndCacheAndSaves) {
    // Never read or written in this run: still deleted, and saved.
    Store().SetString("email", "a@b.c");
    Store().Save();
    GlobalSettings::RemoveParam("email");
    EXPECT_FALSE(OnDisk()->HasKey("email"));

    // A cached key is forgotten: the next read answers the store (now the default).
    GlobalSettings::SetInt("platform_login", 1);
    GlobalSettings::RemoveParam("platform_login");
    EXPECT_FALSE(GlobalSettings::IsExist("platform_login"));
    EXPECT_EQ(GlobalSettings::GetInt("platform_login", -3), -3);
}

TEST_F(GlobalSettingsTest, NaNIsNotKeptInTheCacheSinceTheStoreCannotKeepIt) {
    GlobalSettings::SetFloat("SoundVolume", 0.5f);
    GlobalSettings::SetFloat("SoundVolume", std::nanf(""));
    EXPECT_EQ(GlobalSettings::GetFloat("SoundVolume", 0.75f), 0.75f);
}

using engine::testing::FileSizeLimit;

// Holds a read transaction on the file from a second connection while it lives: writes still go
// into the store's open transaction, but saving (which must lock the file exclusively) fails once
// the store's busy wait runs out.
class ReaderLock {
public:
    explicit ReaderLock(const fs::path& file) {
        ok_ = sqlite3_open(file.c_str(), &db_) == SQLITE_OK &&
              sqlite3_exec(db_, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~ReaderLock() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    bool ok() const { return ok_; }

private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
};

TEST_F(GlobalSettingsTest, AFailedWriteIsLoggedAndLeavesCacheAndStoreAgreeing) {
    const std::string big(20000, 'z');
    struct Case {
        const char* name;
        std::function<void()> write;  // fails under the limit
        const char* logged;           // the start of the error text
        std::function<void()> check;  // afterwards, with room again
    };
    const std::vector<Case> cases = {
        // A key the cache already held keeps its cached (and stored) value.
        {"string, cached", [&] { GlobalSettings::SetString("server_name", big); },
         "GlobalSettings.SetString exception '",
         [] {
             EXPECT_EQ(GlobalSettings::GetString("server_name", "?"), "SERVER 1");
             EXPECT_EQ(Store().GetString("server_name", "?"), "SERVER 1");
         }},
        // A key the cache never held: the next read answers what the store kept, not the refused value.
        {"int, not cached", [] { GlobalSettings::SetInt("volume_steps", 9); }, "GlobalSettings.SetInt exception '",
         [] { EXPECT_EQ(GlobalSettings::GetInt("volume_steps", 0), 3); }},
        {"bool", [] { GlobalSettings::SetBool("RememberLogin", false); }, "GlobalSettings.SetBool exception '",
         [] { EXPECT_TRUE(GlobalSettings::GetBool("RememberLogin", false)); }},
        {"float", [] { GlobalSettings::SetFloat("MusicVolume", 0.9f); }, "GlobalSettings.SetFloat exception '",
         [] { EXPECT_EQ(GlobalSettings::GetFloat("MusicVolume", 0.0f), 0.5f); }},
        {"list", [&] { GlobalSettings::SetList("recent", std::make_shared<List>(List{big})); },
         "GlobalSettings.SetList exception paramName='recent' '",
         [] { EXPECT_EQ(*GlobalSettings::GetList("recent"), (List{"x"})); }},
        {"remove", [] { GlobalSettings::RemoveParam("server_name"); }, "GlobalSettings.RemoveParam exception '",
         [] {
             EXPECT_TRUE(Store().HasKey("server_name"));
             EXPECT_EQ(GlobalSettings::GetString("server_name", "?"), "SERVER 1");
         }},
    };

    GlobalSettings::SetString("server_name", "SERVER 1");
    Store().SetInt("volume_steps", 3);
    GlobalSettings::SetBool("RememberLogin", true);
    GlobalSettings::SetFloat("MusicVolume", 0.5f);
    GlobalSettings::SetList("recent", std::make_shared<List>(List{"x"}));

    // The store may refuse the write itself (a full disk) or only its save (a locked file);
    // either way it rolls back, and so must the cache.
    struct Refusal {
        const char* name;
        std::function<void(const std::function<void()>&)> during;
    };
    const std::vector<Refusal> refusals = {
        {"full disk",
         [](const std::function<void()>& f) {
             FileSizeLimit full(1024);
             ASSERT_TRUE(full.ok());
             f();
         }},
        {"locked file",
         [this](const std::function<void()>& f) {
             ReaderLock reader(File());
             ASSERT_TRUE(reader.ok());
             f();
         }},
    };
    for (const Refusal& refusal : refusals) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(refusal.name) + ", " + c.name);
            engine::testing::LogCapture log;
            refusal.during([&] { EXPECT_NO_THROW(c.write()); });
            EXPECT_TRUE(log.Contains(engine::log::Level::Error, c.logged)) << "no error logged";
            // The store's own message (which names the file) is the argument.
            EXPECT_TRUE(log.Contains(engine::log::Level::Error, File().string()));
            EXPECT_FALSE(Store().HasUnsavedChanges());
            c.check();
        }
    }

    // With room again the same keys are written as usual.
    GlobalSettings::SetString("server_name", "SERVER 5");
    EXPECT_EQ(OnDisk()->GetString("server_name", "?"), "SERVER 5");
    EXPECT_EQ(GlobalSettings::GetString("server_name", "?"), "SERVER 5");
}

}  // namespace
