/*
 * Turns a JSON document into a tree of TemplateNode values without creating any scene objects.
 * ParseTemplate reads the document as one node and ParseScene reads each entry of "objects"; both
 * use Parser::ReadNode, which calls itself for children and hands layers, transforms and
 * components to helpers. A bad member is logged and keeps its default, while a node that is not an
 * object or lies too deep is dropped. The JSON path grows with the descent, so messages and the
 * stored jsonPath point at the source.
 */
#include "engine/content/Template.h"

#include "engine/scene/Layers.h"
#include "engine/system/Log.h"

namespace engine::content {
namespace {

class Parser {
public:
    explicit Parser(std::string file) : file_(std::move(file)) {}

    void Error(const std::string& path, const std::string& message) {
        ++errors;
        log::Error(file_ + ": " + (path.empty() ? "/" : path) + ": " + message);
    }
    void Warning(const std::string& path, const std::string& message) {
        log::Warning(file_ + ": " + (path.empty() ? "/" : path) + ": " + message);
    }

    // Writes out only when all three elements are numbers, so callers can pass a node's field
    // directly and keep its default on failure.
    bool ReadVec3(const nlohmann::json& v, const std::string& path, glm::vec3& out) {
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
            Error(path, "expected an array of 3 numbers");
            return false;
        }
        out = glm::vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
        return true;
    }

    bool ReadNode(const nlohmann::json& j, const std::string& path, TemplateNode& node, int depth) {
        node.jsonPath = path;
        // Bounds the recursion. The root has depth 0, so a node at depth 64 is still read and one
        // at 65 is refused; its parent then leaves it out and carries on.
        if (depth > 64) {
            Error(path, "objects nested deeper than 64 levels");
            return false;
        }
        if (!j.is_object()) {
            Error(path, "expected an object");
            return false;
        }
        // The library's default object type iterates in key order, not file order, so no branch
        // may depend on another key having been read. What needs several keys waits until after
        // the loop.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const auto& v = it.value();
            std::string at = path + "/" + key;
            if (key == "name") {
                if (!v.is_string()) Error(at, "expected a string");
                else {
                    node.name = v.get<std::string>();
                    // The has flags record that the document gave a valid value, which the value
                    // alone cannot show: "active": true equals the default. This matters for nodes
                    // that name a template and then apply their own values.
                    node.hasName = true;
                }
            } else if (key == "active") {
                if (!v.is_boolean()) Error(at, "expected true or false");
                else {
                    node.active = v.get<bool>();
                    node.hasActive = true;
                }
            } else if (key == "layer") {
                ReadLayer(v, at, node);
            } else if (key == "transform") {
                ReadTransform(v, at, node);
            } else if (key == "template") {
                if (!v.is_string() || v.get<std::string>().empty()) Error(at, "expected a template path");
                else node.templatePath = v.get<std::string>();
            } else if (key == "overrides") {
                // Only the outer shape is checked here; the component types and their fields are
                // stored as they stand.
                if (!v.is_object()) Error(at, "expected an object of component type to fields");
                else node.overrides = v;
            } else if (key == "components") {
                ReadComponents(v, at, node);
            } else if (key == "children") {
                if (!v.is_array()) {
                    Error(at, "expected an array");
                    continue;
                }
                for (size_t i = 0; i < v.size(); ++i) {
                    TemplateNode child;
                    // The path uses the index in the document, so it stays right when an earlier
                    // child was dropped, although the positions in node.children then shift.
                    if (ReadNode(v[i], at + "/" + std::to_string(i), child, depth + 1))
                        node.children.push_back(std::move(child));
                }
            } else {
                Warning(at, "unknown key");
            }
        }
        // Decided after the loop because it depends on two keys. A node with a template path stays
        // unnamed, with hasName false, rather than getting "Object".
        if (!node.hasName && node.templatePath.empty()) node.name = "Object";
        return true;
    }

    void ReadLayer(const nlohmann::json& v, const std::string& at, TemplateNode& node) {
        int layer = -1;
        if (v.is_number_integer()) {
            long long n = v.get<long long>();
            // Compared as long long before narrowing, so 4294967297 is refused instead of becoming
            // layer 1. A number out of range leaves layer at -1 and ends in the same error as an
            // unknown name.
            if (n >= 0 && n < Layers::Count) layer = static_cast<int>(n);
        } else if (v.is_string()) {
            layer = Layers::NameToLayer(v.get<std::string>());
        }
        if (layer < 0) {
            Error(at, "expected a layer number (0 to 31) or a known layer name");
            return;
        }
        node.layer = layer;
        node.hasLayer = true;
    }

    void ReadTransform(const nlohmann::json& v, const std::string& at, TemplateNode& node) {
        if (!v.is_object()) {
            Error(at, "expected an object");
            return;
        }
        // Set before the members are read, so an empty object, or one whose members are all bad,
        // still counts as a transform with default values.
        node.hasTransform = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            std::string p = at + "/" + it.key();
            if (it.key() == "position") {
                ReadVec3(it.value(), p, node.position);
            } else if (it.key() == "rotation") {
                glm::vec3 euler;
                // The file gives Euler angles in degrees, while glm expects radians: [0, 90, 0]
                // becomes about w 0.707, y 0.707. euler has no initial value, so it may be used
                // only when ReadVec3 succeeds.
                if (ReadVec3(it.value(), p, euler)) node.rotation = glm::quat(glm::radians(euler));
            } else if (it.key() == "scale") {
                ReadVec3(it.value(), p, node.scale);
            } else {
                Warning(p, "unknown key");
            }
        }
    }

    void ReadComponents(const nlohmann::json& v, const std::string& at, TemplateNode& node) {
        if (!v.is_array()) {
            Error(at, "expected an array");
            return;
        }
        for (size_t i = 0; i < v.size(); ++i) {
            const auto& c = v[i];
            std::string p = at + "/" + std::to_string(i);
            // contains must come before the lookup, because operator[] on a const object requires
            // the key to exist. A bad entry is skipped and the rest are still read.
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                Error(p, "expected an object with a \"type\" string");
                continue;
            }
            ComponentSpec spec;
            spec.jsonPath = p;
            spec.type = c["type"].get<std::string>();
            for (auto it = c.begin(); it != c.end(); ++it) {
                if (it.key() == "type") continue;
                if (it.key() == "enabled") {
                    // A bad "enabled" or "fields" does not drop the component: it is kept, enabled
                    // or with an empty object of fields.
                    if (!it.value().is_boolean()) Error(p + "/enabled", "expected true or false");
                    else spec.enabled = it.value().get<bool>();
                } else if (it.key() == "fields") {
                    if (!it.value().is_object()) Error(p + "/fields", "expected an object");
                    else spec.fields = it.value();
                } else {
                    Warning(p + "/" + it.key(), "unknown key");
                }
            }
            node.components.push_back(std::move(spec));
        }
    }

    int errors = 0;

private:
    std::string file_;
};

}  // namespace

std::shared_ptr<Template> ParseTemplate(const nlohmann::json& doc, std::string file, std::string resourcePath) {
    // The parser takes its own copy of file, so it must be built before file is moved into the
    // template below.
    Parser parser(file);
    auto t = std::make_shared<Template>();
    t->file = std::move(file);
    t->resourcePath = std::move(resourcePath);
    TemplateNode root;
    // Null only when the document itself is not an object, since the depth starts at 0. Errors
    // inside the node are logged and the template is still returned.
    if (!parser.ReadNode(doc, "", root, 0)) return nullptr;
    t->roots.push_back(std::move(root));
    return t;
}

std::shared_ptr<Template> ParseScene(const nlohmann::json& doc, std::string file, std::string name) {
    Parser parser(file);
    // An empty "objects" array passes and gives a scene without roots, not null.
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        parser.Error("", "a scene is an object with an \"objects\" array");
        return nullptr;
    }
    auto t = std::make_shared<Template>();
    t->file = std::move(file);
    t->resourcePath = "scene:" + name;
    const auto& objects = doc["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
        TemplateNode node;
        if (parser.ReadNode(objects[i], "/objects/" + std::to_string(i), node, 0)) t->roots.push_back(std::move(node));
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() != "objects") parser.Warning("/" + it.key(), "unknown key");
    }
    return t;
}

}  // namespace engine::content
