/*
 * Keeps typed settings in a process-wide cache in front of the preference store. Getters go
 * through read, which asks the store on a cache miss and remembers the answer; setters and
 * RemoveParam go through write, which changes the store and the cache and saves at once. Booleans
 * are stored as integers and lists as one string joined with semicolons. The overloads with a
 * prefix and a suffix build one key and forward to the others.
 */
#include "core/GlobalSettings.h"

#include <cmath>
#include <optional>
#include <unordered_map>
#include <variant>

#include "core/Log.h"
#include "engine/prefs/PreferenceStore.h"

namespace {

using engine::prefs::PreferenceError;
using engine::prefs::PreferenceStore;
using Entry = std::variant<int, bool, float, std::string, GlobalSettings::ListRef>;

// Built on first use, so a call made during static initialisation already finds a usable map.
std::unordered_map<std::string, Entry>& cache() {
    static std::unordered_map<std::string, Entry> map = [] {
        std::unordered_map<std::string, Entry> m;
        m.reserve(16);
        return m;
    }();
    return map;
}

PreferenceStore& store() { return PreferenceStore::Current(); }

// The type cached first for a key decides which getter may read it; another getter logs an error
// and returns its own default, leaving the entry alone. Defaults are cached too: if the store
// lacks a key, GetInt with default 5 caches 5, and a later call with default 7 still returns 5.
template <typename T, typename ReadStore>
T read(const char* operation, const std::string& key, const T& defaultVal, ReadStore readStore) {
    auto& map = cache();
    auto it = map.find(key);
    // in_place_type fixes the alternative to T, so the variant's converting constructor has no say
    // in which type is held.
    if (it == map.end()) it = map.emplace(key, Entry(std::in_place_type<T>, readStore())).first;
    if (const T* value = std::get_if<T>(&it->second)) return *value;
    Log::error("GlobalSettings.{0} key='{1}' holds a value of another type", operation, key);
    return defaultVal;
}

// Writes through `writeStore`, caches `value` and saves. When the store refuses, it has rolled
// back to its last saved state, so the cache goes back to what it held before the call.
template <typename WriteStore, typename OnFailure>
void write(const std::string& key, std::optional<Entry> value, WriteStore writeStore, OnFailure onFailure) {
    auto& map = cache();
    std::optional<Entry> previous;
    // Copied before anything changes, as the catch block needs the old entry even after the cache
    // has been overwritten.
    if (auto it = map.find(key); it != map.end()) previous = it->second;
    try {
        writeStore(store());
        if (value) {
            map.insert_or_assign(key, std::move(*value));
        } else {
            // An empty value means the key is to be forgotten, so the next read asks the store
            // again.
            map.erase(key);
        }
        // Saved last but inside the try, so a failed save also undoes the cache change made just
        // above.
        store().Save();
    } catch (const PreferenceError& e) {
        if (previous) {
            map.insert_or_assign(key, std::move(*previous));
        } else {
            map.erase(key);
        }
        onFailure(e);
    }
}

// Ends each entry with a semicolon: "a" and "b" become "a;b;". Entries must not contain a
// semicolon themselves, or splitList will cut them in two.
std::string joinList(const GlobalSettings::List& list) {
    std::string out;
    for (const std::string& entry : list) {
        out += entry;
        out += ';';
    }
    return out;
}

GlobalSettings::ListRef splitList(std::string_view text) {
    auto list = std::make_shared<GlobalSettings::List>();
    size_t start = 0;
    // Empty pieces are dropped, so "a;;b;" gives "a" and "b", and empty text gives an empty list.
    // When no semicolon is left, end is the text's size and start moves one past it, which ends
    // the loop.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) list->emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return list;
}

}  // namespace

// Joins without a separator, so "ab" with "c" and "a" with "bc" name the same setting.
std::string GlobalSettings::FullKey(std::string_view prefix, std::string_view suffix) {
    std::string key(prefix);
    key += suffix;
    return key;
}

bool GlobalSettings::IsExist(std::string_view paramName) {
    std::string key(paramName);
    // The store is asked just for keys the cache does not hold.
    return cache().contains(key) || store().HasKey(key);
}
bool GlobalSettings::IsExist(std::string_view prefix, std::string_view suffix) {
    return IsExist(FullKey(prefix, suffix));
}

void GlobalSettings::RemoveParam(std::string_view paramName) {
    std::string key(paramName);
    write(key, std::nullopt, [&](PreferenceStore& s) { s.DeleteKey(key); },
          [](const PreferenceError& e) { Log::error("GlobalSettings.RemoveParam exception '{0}'", e.what()); });
}
void GlobalSettings::RemoveParam(std::string_view prefix, std::string_view suffix) {
    RemoveParam(FullKey(prefix, suffix));
}

int GlobalSettings::GetInt(std::string_view paramName, int defaultVal) {
    std::string key(paramName);
    return read<int>("GetInt", key, defaultVal, [&] { return store().GetInt(key, defaultVal); });
}
int GlobalSettings::GetInt(std::string_view prefix, std::string_view suffix, int defaultVal) {
    return GetInt(FullKey(prefix, suffix), defaultVal);
}
void GlobalSettings::SetInt(std::string_view paramName, int value) {
    std::string key(paramName);
    // A refused write is logged and not reported to the caller; GetInt then goes on returning the
    // earlier value.
    write(key, Entry(value), [&](PreferenceStore& s) { s.SetInt(key, value); },
          [](const PreferenceError& e) { Log::error("GlobalSettings.SetInt exception '{0}'", e.what()); });
}
void GlobalSettings::SetInt(std::string_view prefix, std::string_view suffix, int value) {
    SetInt(FullKey(prefix, suffix), value);
}

bool GlobalSettings::GetBool(std::string_view paramName, bool defaultVal) {
    std::string key(paramName);
    // Any stored integer other than 0 reads as true. The cache keeps bool and int apart, though,
    // so a key cached by SetInt cannot be read here.
    return read<bool>("GetBool", key, defaultVal, [&] { return store().GetInt(key, defaultVal ? 1 : 0) != 0; });
}
bool GlobalSettings::GetBool(std::string_view prefix, std::string_view suffix, bool defaultVal) {
    return GetBool(FullKey(prefix, suffix), defaultVal);
}
void GlobalSettings::SetBool(std::string_view paramName, bool value) {
    std::string key(paramName);
    write(key, Entry(value), [&](PreferenceStore& s) { s.SetInt(key, value ? 1 : 0); },
          [](const PreferenceError& e) { Log::error("GlobalSettings.SetBool exception '{0}'", e.what()); });
}
void GlobalSettings::SetBool(std::string_view prefix, std::string_view suffix, bool value) {
    SetBool(FullKey(prefix, suffix), value);
}

float GlobalSettings::GetFloat(std::string_view paramName, float defaultVal) {
    std::string key(paramName);
    return read<float>("GetFloat", key, defaultVal, [&] { return store().GetFloat(key, defaultVal); });
}
float GlobalSettings::GetFloat(std::string_view prefix, std::string_view suffix, float defaultVal) {
    return GetFloat(FullKey(prefix, suffix), defaultVal);
}
void GlobalSettings::SetFloat(std::string_view paramName, float value) {
    std::string key(paramName);
    // The store keeps no NaN (the key reads as the default), so neither does the cache.
    std::optional<Entry> cached = std::isnan(value) ? std::nullopt : std::optional<Entry>(Entry(value));
    // For NaN the empty value makes write drop the cached entry, and the next GetFloat asks the
    // store with its own default.
    write(key, std::move(cached), [&](PreferenceStore& s) { s.SetFloat(key, value); },
          [](const PreferenceError& e) { Log::error("GlobalSettings.SetFloat exception '{0}'", e.what()); });
}
void GlobalSettings::SetFloat(std::string_view prefix, std::string_view suffix, float value) {
    SetFloat(FullKey(prefix, suffix), value);
}

std::string GlobalSettings::GetString(std::string_view paramName, std::string_view defaultVal) {
    std::string key(paramName);
    return read<std::string>("GetString", key, std::string(defaultVal),
                             [&] { return store().GetString(key, defaultVal); });
}
std::string GlobalSettings::GetString(std::string_view prefix, std::string_view suffix, std::string_view defaultVal) {
    return GetString(FullKey(prefix, suffix), defaultVal);
}
void GlobalSettings::SetString(std::string_view paramName, std::string_view value) {
    std::string key(paramName);
    write(key, Entry(std::string(value)), [&](PreferenceStore& s) { s.SetString(key, value); },
          [](const PreferenceError& e) { Log::error("GlobalSettings.SetString exception '{0}'", e.what()); });
}
void GlobalSettings::SetString(std::string_view prefix, std::string_view suffix, std::string_view value) {
    SetString(FullKey(prefix, suffix), value);
}

GlobalSettings::ListRef GlobalSettings::GetList(std::string_view paramName) {
    std::string key(paramName);
    // The returned pointer shares the cached list, so edits through it show up in later GetList
    // calls but reach the store only with SetList. The null default marks a key cached as another
    // type; the caller then gets a new empty list that is not cached.
    ListRef list = read<ListRef>("GetList", key, nullptr, [&] { return splitList(store().GetString(key, "")); });
    return list ? list : std::make_shared<List>();
}
GlobalSettings::ListRef GlobalSettings::GetList(std::string_view prefix, std::string_view suffix) {
    return GetList(FullKey(prefix, suffix));
}
void GlobalSettings::SetList(std::string_view paramName, const ListRef& value) {
    // A null list changes nothing; to empty the setting, pass an empty list.
    if (!value) return;
    std::string key(paramName);
    std::string joined = joinList(*value);
    // The cache keeps the caller's own list object, while the store gets the text as joined at
    // this moment.
    write(key, Entry(value), [&](PreferenceStore& s) { s.SetString(key, joined); },
          [&](const PreferenceError& e) {
              Log::error("GlobalSettings.SetList exception paramName='{0}' '{1}'", key, e.what());
          });
}
void GlobalSettings::SetList(std::string_view prefix, std::string_view suffix, const ListRef& value) {
    SetList(FullKey(prefix, suffix), value);
}
