#pragma once
// GlobalSettings: the one way the client reads and writes its stored preferences, over the
// process-wide engine::prefs::PreferenceStore::Current().
//
// Cache. A key is read from the store at most once per run: the first read puts the answer (the
// stored value, or the caller's default when the store has none) into a process-wide cache, and
// every later read answers from it. So the first reader's default holds for the rest of the run,
// and a read never creates the key in the store.
//
// Writes. Every Set writes the store, updates the cache and saves the store to disk at once, so
// callers write only when a value changes. When the store refuses a write or its save (a full
// disk, a read-only file), the failure is logged as "GlobalSettings.SetInt exception '...'" (and
// so on per operation) and nothing is thrown; the store has then gone back to its last saved
// state, and the cache goes back to what it held before the call, so cache and store agree.
//
// Keys. Each operation takes either a key or a prefix and a suffix; the full key is the prefix
// followed by the suffix, or the prefix alone when the suffix is empty ("platform_uid_" + "Guest").
// A key is used with one type throughout.
//
// Types in the store: int as integer; bool as integer 1 or 0 (any non-zero integer reads as
// true); float as float; string as string; a list of strings as one string with every entry
// followed by ';' ("a;b;"; an empty list is ""). Entries are not escaped: an entry must not
// contain ';'.
//
// Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GlobalSettings {
public:
    using List = std::vector<std::string>;
    using ListRef = std::shared_ptr<List>;

    static std::string FullKey(std::string_view prefix, std::string_view suffix);

    // In the cache or in the store.
    static bool IsExist(std::string_view paramName);
    static bool IsExist(std::string_view prefix, std::string_view suffix);
    // Drops the key from the cache and the store and saves the store. A refused delete is
    // logged; the key then stays in the store and keeps its cached value.
    static void RemoveParam(std::string_view paramName);
    static void RemoveParam(std::string_view prefix, std::string_view suffix);

    static int GetInt(std::string_view paramName, int defaultVal);
    static int GetInt(std::string_view prefix, std::string_view suffix, int defaultVal);
    static void SetInt(std::string_view paramName, int value);
    static void SetInt(std::string_view prefix, std::string_view suffix, int value);

    static bool GetBool(std::string_view paramName, bool defaultVal);
    static bool GetBool(std::string_view prefix, std::string_view suffix, bool defaultVal);
    static void SetBool(std::string_view paramName, bool value);
    static void SetBool(std::string_view prefix, std::string_view suffix, bool value);
    // A text where a bool belongs would read as true; these catch GetBool(prefix, suffix).
    static bool GetBool(std::string_view, const char*) = delete;
    static void SetBool(std::string_view, const char*) = delete;

    static float GetFloat(std::string_view paramName, float defaultVal);
    static float GetFloat(std::string_view prefix, std::string_view suffix, float defaultVal);
    // NaN cannot be stored: the store keeps nothing for the key, and the cache forgets it too.
    static void SetFloat(std::string_view paramName, float value);
    static void SetFloat(std::string_view prefix, std::string_view suffix, float value);

    static std::string GetString(std::string_view paramName, std::string_view defaultVal);
    static std::string GetString(std::string_view prefix, std::string_view suffix, std::string_view defaultVal);
    static void SetString(std::string_view paramName, std::string_view value);
    static void SetString(std::string_view prefix, std::string_view suffix, std::string_view value);

    // The cached list object (never null). Changing it changes what later GetList calls return in
    // this run; passing it to SetList stores it.
    static ListRef GetList(std::string_view paramName);
    static ListRef GetList(std::string_view prefix, std::string_view suffix);
    // Stores the entries and caches the given object; a null list does nothing.
    static void SetList(std::string_view paramName, const ListRef& value);
    static void SetList(std::string_view prefix, std::string_view suffix, const ListRef& value);
};
