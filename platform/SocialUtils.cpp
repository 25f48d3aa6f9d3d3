/*
 * Turns a platform's JSON answer into log lines on development builds, and supplies setting texts,
 * numbered identifiers and a runner component made on demand. For the dump, the parsed tree is
 * scrubbed in place before two mutually recursive loggers walk it, so neither of them has to check
 * keys itself.
 */
#include "platform/SocialUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/GlobalSettings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/system/Log.h"

namespace Orvan::PlatformServices {

namespace {

using Json = nlohmann::ordered_json;

// Matching ignores case, so AccessToken counts because it contains token. The code keys must match
// whole, so country_code is still logged.
bool IsSecretKey(std::string key) {
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return key.find("token") != std::string::npos || key.find("secret") != std::string::npos ||
           key.find("password") != std::string::npos || key == "code" || key == "code_verifier" ||
           key == "auth_code";
}

// Secret values anywhere in the tree become "(removed)" before anything is written.
void Scrub(Json& j) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            // The whole value under such a key is replaced, even a map or list, so nothing beneath
            // it needs a visit.
            if (IsSecretKey(it.key())) *it = "(removed)";
            else Scrub(*it);
        }
    } else if (j.is_array()) {
        for (auto& e : j) Scrub(e);
    }
}

std::string TextForm(const Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

void logList(const Json& list);

void logDictionary(const Json& map) {
    for (auto it = map.begin(); it != map.end(); ++it) {
        engine::log::Info("Key: " + it.key() + " Value: " + TextForm(*it));
        if (it->is_object()) logDictionary(*it);
        else if (it->is_array()) logList(*it);
    }
}

void logList(const Json& list) {
    for (const Json& item : list) {
        // Nulls are dropped from lists only; a null map value is logged as the text null.
        if (item.is_null()) continue;
        engine::log::Info(TextForm(item));
        if (item.is_array()) logList(item);
        else if (item.is_object()) logDictionary(item);
    }
}

// Three digits is a minimum: with prefix a, 7 gives a007 and 1234 gives a1234.
std::string Padded(char prefix, int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c%03d", prefix, i);
    return buf;
}

}  // namespace

std::string SocialUtils::fbAppLink() { return GlobalSettings::GetString("fb_app_link", ""); }
std::string SocialUtils::CompanyName() { return GlobalSettings::GetString("company_name", ""); }

std::string SocialUtils::GetAchievementName(int i) { return Padded('a', i); }
std::string SocialUtils::GetStatName(int i) { return Padded('s', i); }

bool SocialUtils::DumpsJson() {
#ifdef HEXTANKS_DEVELOPMENT_BUILD
    return true;
#else
    return false;
#endif
}

void SocialUtils::LogJSON(const std::string& text) {
    if (!DumpsJson()) return;
    // Maps keep the order of the text, as they arrived.
    Json j = Json::parse(text, nullptr, false);
    // With exceptions off, malformed text parses to a discarded value, which is neither kind and
    // so ends here too.
    if (!j.is_object() && !j.is_array()) return;
    Scrub(j);
    if (j.is_object()) logDictionary(j);
    else logList(j);
}

SteamworksUtility* SteamworksUtility::Instance() {
    if (!instance) {
        engine::World* world = engine::World::Current();
        if (!world) return nullptr;
        world->CreateGameObject("SteamCoroutineRunner")->AddComponent<SteamworksUtility>();
    }
    // The pointer is filled in by Awake, not here, so this relies on AddComponent having run it.
    return instance.Get();
}

void SteamworksUtility::Awake() {
    instance = this;
    if (engine::World* world = engine::World::Current()) world->DontDestroyOnLoad(GetGameObject());
}

}  // namespace Orvan::PlatformServices
