/*
 * Turns atlas JSON into sprite styles and keeps them in process-wide maps keyed by atlas name. A
 * lookup loads its atlas on first use, parses it through AddAtlas and then searches the stored
 * result, so later lookups touch only the maps. An atlas that could not be loaded or parsed stays
 * in the map as an empty optional, which stops it from being read again on each lookup. Bad keys
 * cost only themselves: they are logged and the style keeps its default for them.
 */
#include "engine/render/Skin.h"

#include <set>

#include <nlohmann/json.hpp>

#include "engine/content/Resources.h"
#include "engine/system/Log.h"
#include "engine/render/Color.h"

namespace engine::render {

namespace {
struct Atlas {
    std::map<std::string, SpriteStyle, std::less<>> sprites;
};
// An entry without a value means the atlas was tried and failed; no entry means it was not tried
// yet.
std::map<std::string, std::optional<Atlas>, std::less<>>& Atlases() {
    static std::map<std::string, std::optional<Atlas>, std::less<>> atlases;
    return atlases;
}
// Holds "atlas/sprite" keys already warned about, so a sprite looked up every frame does not flood
// the log.
std::set<std::string, std::less<>>& Reported() {
    static std::set<std::string, std::less<>> reported;
    return reported;
}

// Writes to out only when the text parses, so a bad colour leaves the style's default in place.
bool ReadColor(const nlohmann::json& v, glm::vec4& out) {
    if (!v.is_string()) return false;
    bool ok = false;
    glm::vec4 c = ColorFromHex(v.get<std::string>(), &ok);
    if (ok) out = c;
    return ok;
}

const Atlas* LoadAtlas(std::string_view name) {
    auto& atlases = Atlases();
    auto it = atlases.find(name);
    if (it == atlases.end()) {
        auto text = Resources::LoadText("skin/" + std::string(name) + ".json");
        if (text) {
            Skin::AddAtlas(name, *text, "content/skin/" + std::string(name) + ".json");
        } else {
            atlases.emplace(std::string(name), std::nullopt);
        }
        // Both branches above store an entry under the name, so the old end iterator has to be
        // replaced by a second search.
        it = atlases.find(name);
    }
    return it != atlases.end() && it->second ? &*it->second : nullptr;
}
}  // namespace

bool Skin::AddAtlas(std::string_view name, std::string_view json, std::string_view source) {
    // With exceptions turned off, malformed text comes back as a discarded value, which the check
    // below catches.
    auto doc = nlohmann::json::parse(json, nullptr, false);
    auto fail = [&](const std::string& what) {
        log::Error(std::string(source) + ": " + what);
        // This also replaces an atlas that parsed earlier under the same name.
        Atlases()[std::string(name)] = std::nullopt;
        return false;
    };
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("sprites") || !doc["sprites"].is_object()) {
        return fail("expected {\"sprites\": {NAME: STYLE, ...}}");
    }
    Atlas atlas;
    for (auto& [spriteName, v] : doc["sprites"].items()) {
        std::string where = "/sprites/" + spriteName;
        if (!v.is_object()) {
            log::Error(std::string(source) + ": " + where + ": expected an object");
            continue;
        }
        SpriteStyle s;
        bool ok = true;
        for (auto& [key, value] : v.items()) {
            bool good = true;
            if (key == "color") {
                good = ReadColor(value, s.color);
            } else if (key == "color2") {
                good = ReadColor(value, s.color2);
                s.gradient = good;
            } else if (key == "border") {
                good = ReadColor(value, s.border);
                // A border colour alone gets a one pixel outline. The JSON object iterates in key
                // order, so "border" comes before "borderWidth" and an explicit width, even 0,
                // still wins.
                if (good && s.borderWidth == 0.f) s.borderWidth = 1.f;
            } else if (key == "borderWidth") {
                good = value.is_number();
                if (good) s.borderWidth = value.get<float>();
            } else if (key == "radius") {
                good = value.is_number();
                if (good) s.radius = value.get<float>();
            } else if (key == "shape") {
                good = value == "rect" || value == "ellipse";
                if (good) s.shape = value == "ellipse" ? SpriteStyle::Shape::Ellipse : SpriteStyle::Shape::Rect;
            } else if (key == "icon") {
                // These names must match the ones Icon in Tessellate.cpp draws; a name missing
                // there would draw nothing.
                static const std::set<std::string> icons = {"check", "cross", "plus", "minus", "dot", "arrowUp",
                                                            "arrowDown", "arrowLeft", "arrowRight", "bars"};
                good = value.is_string() && icons.count(value.get<std::string>());
                if (good) s.icon = value.get<std::string>();
            } else if (key == "iconColor") {
                good = ReadColor(value, s.iconColor);
            } else if (key == "iconInset") {
                good = value.is_number();
                if (good) s.iconInset = value.get<float>();
            } else if (key == "size") {
                good = value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number();
                if (good) s.size = {value[0].get<float>(), value[1].get<float>()};
            } else {
                log::Warning(std::string(source) + ": " + where + "/" + key + ": unknown key");
                continue;
            }
            if (!good) {
                log::Error(std::string(source) + ": " + where + "/" + key + ": bad value " + value.dump());
                ok = false;
            }
        }
        // color2 defaults to white, so without this copy a plain red sprite would fade to white at
        // its bottom edge.
        if (!s.gradient) s.color2 = s.color;
        (void)ok;  // a bad key keeps its default; the sprite still exists
        atlas.sprites[spriteName] = s;
    }
    // Replacing an atlas destroys its old styles, so pointers that Find returned for this name
    // must not be used afterwards.
    Atlases()[std::string(name)] = std::move(atlas);
    return true;
}

// The pointer refers into the stored atlas and holds until Clear or until the same name is added
// again.
const SpriteStyle* Skin::Find(std::string_view atlasName, std::string_view sprite) {
    const Atlas* atlas = LoadAtlas(atlasName);
    if (atlas) {
        auto it = atlas->sprites.find(sprite);
        if (it != atlas->sprites.end()) return &it->second;
    }
    std::string key = std::string(atlasName) + "/" + std::string(sprite);
    if (Reported().insert(key).second) {
        log::Warning("Skin.Find - no sprite '" + std::string(sprite) + "' in atlas '" + std::string(atlasName) + "'");
    }
    return nullptr;
}

// Loads the atlas like Find, but a missing sprite is not reported.
bool Skin::Has(std::string_view atlasName, std::string_view sprite) {
    const Atlas* atlas = LoadAtlas(atlasName);
    return atlas && atlas->sprites.count(std::string(sprite));
}

// Forgets failed atlases and given warnings too, so the next lookup reads the content afresh and
// can warn again.
void Skin::Clear() {
    Atlases().clear();
    Reported().clear();
}

}  // namespace engine::render
