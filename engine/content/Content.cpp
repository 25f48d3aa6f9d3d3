/*
 * Reads the content folder's JSON and text files and turns templates and scenes into objects in a
 * World. Creation has two phases: Build makes the whole tree of objects and components and queues
 * a Pending entry for each block of fields, then DeserializeAll feeds those blocks to the
 * components. Awake is suspended across both phases, so components can be given their fields
 * before it resumes. The queue holds raw pointers into parsed templates, which must therefore stay
 * alive until DeserializeAll is done.
 */
#include "engine/content/Content.h"

#include <fstream>
#include <sstream>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"
#include "engine/system/Log.h"

namespace engine::content {

namespace fs = std::filesystem;

Content::Content(fs::path root) : root_(std::move(root)) {}

// Shown relative to the parent of the root, so messages start with the content folder's own name.
// The full path is the fallback when no relative one can be formed.
std::string Content::Display(const fs::path& file) const {
    std::error_code ec;
    auto rel = fs::relative(file, root_.parent_path(), ec);
    return ec || rel.empty() ? file.string() : rel.string();
}

// Judges the text alone, without touching the disk: "GUI/ConfirmWindow" passes, "../x", "a//b" and
// "/a" do not.
bool Content::IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
    size_t start = 0;
    // The <= allows one more round after a trailing slash: for "a/" start becomes 2, the size, and
    // the empty part found there is refused.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        std::string_view part = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part) {
            // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for negative values below
            // 0x20. Backslash and colon are refused because Windows reads them as a separator and
            // a drive mark.
            auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || c == '\\' || c == ':') return false;
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

std::optional<nlohmann::json> Content::ReadJson(const fs::path& file) const {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log::Error(Display(file) + ": cannot be read");
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    try {
        return nlohmann::json::parse(buffer.str());
    } catch (const nlohmann::json::parse_error& e) {
        log::Error(Display(file) + ": not valid JSON: " + e.what());
        return std::nullopt;
    }
}

bool Content::LoadProject() {
    fs::path file = root_ / "project.json";
    auto doc = ReadJson(file);
    if (!doc) return false;
    if (!doc->is_object()) {
        log::Error(Display(file) + ": /: expected an object");
        return false;
    }
    // Cleared only once the document is known to be an object, so a failed read keeps the earlier
    // list. From here on a bad entry is logged and skipped, the good ones are still taken, and the
    // result is false.
    scenes_.clear();
    bool ok = true;
    if (auto it = doc->find("scenes"); it != doc->end()) {
        if (!it->is_array()) {
            log::Error(Display(file) + ": /scenes: expected an array of scene names");
            ok = false;
        } else {
            for (size_t i = 0; i < it->size(); ++i) {
                const auto& n = (*it)[i];
                if (!n.is_string() || !IsSafeRelativePath(n.get<std::string>())) {
                    log::Error(Display(file) + ": /scenes/" + std::to_string(i) + ": expected a scene name");
                    ok = false;
                    continue;
                }
                scenes_.push_back(n.get<std::string>());
            }
        }
    }
    if (auto it = doc->find("layers"); it != doc->end()) {
        if (!it->is_object()) {
            log::Error(Display(file) + ": /layers: expected an object of layer number to name");
            ok = false;
        } else {
            for (auto l = it->begin(); l != it->end(); ++l) {
                int number = -1;
                try {
                    size_t used = 0;
                    number = std::stoi(l.key(), &used);
                    // stoi stops at the first character it cannot use: "3x" gives 3 with used = 1,
                    // which differs from the key's size 2, so the key is rejected. A key such as
                    // "abc" throws and ends as -1 too.
                    if (used != l.key().size()) number = -1;
                } catch (const std::exception&) {
                    number = -1;
                }
                if (!l.value().is_string() || !Layers::SetName(number, l.value().get<std::string>())) {
                    log::Error(Display(file) + ": /layers/" + l.key() + ": expected a layer number 0 to 31 with a name");
                    ok = false;
                }
            }
        }
    }
    return ok;
}

bool Content::HasScene(std::string_view name) const {
    if (!IsSafeRelativePath(name)) return false;
    // The error_code overload makes a file system error read as "not there" instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(root_ / "scenes" / (std::string(name) + ".json"), ec);
}

bool Content::HasTemplate(std::string_view path) const {
    if (!IsSafeRelativePath(path)) return false;
    std::error_code ec;
    return fs::is_regular_file(root_ / "templates" / (std::string(path) + ".json"), ec);
}

std::shared_ptr<const Template> Content::LoadTemplate(std::string_view path) {
    // Only successful loads are kept, so a missing or broken template is tried, and logged, again
    // on each call.
    if (auto it = templates_.find(path); it != templates_.end()) return it->second;
    if (!IsSafeRelativePath(path)) {
        log::Error("Resources.Load: '" + std::string(path) + "' is not a valid resource path");
        return nullptr;
    }
    fs::path file = root_ / "templates" / (std::string(path) + ".json");
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        log::Error("Resources.Load: no resource '" + std::string(path) + "' (" + Display(file) + ")");
        return nullptr;
    }
    auto doc = ReadJson(file);
    if (!doc) return nullptr;
    auto t = ParseTemplate(*doc, Display(file), std::string(path));
    if (!t) return nullptr;
    std::shared_ptr<const Template> result = t;
    templates_.emplace(std::string(path), result);
    return result;
}

size_t Content::ReleaseUnusedTemplates() {
    // A count of 1 means that the map is the only holder. Pending entries hold no share, so this
    // must not run between Build and DeserializeAll.
    return std::erase_if(templates_, [](const auto& entry) { return entry.second.use_count() == 1; });
}

std::optional<std::string> Content::LoadText(std::string_view relativePath) const {
    if (!IsSafeRelativePath(relativePath)) {
        log::Error("Resources.LoadText: '" + std::string(relativePath) + "' is not a valid resource path");
        return std::nullopt;
    }
    fs::path file = root_ / std::string(relativePath);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log::Error("Resources.LoadText: no resource '" + std::string(relativePath) + "'");
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Makes the object for one node and, through its children, everything below it. A node that names
// a template is built from that template's first root and then adjusted; any other node is made
// from its own values. Null means that the node's template could not be built.
GameObject* Content::Build(const TemplateNode& node, const Template& owner, World& world, GameObject* parent,
                           std::vector<Pending>& pending, int depth) {
    GameObject* go = nullptr;
    if (!node.templatePath.empty()) {
        // Depth grows per nested template, not per child, so deep plain trees are not limited. A
        // template whose root names itself would otherwise recurse without end; here the call at
        // depth 33 returns null, and each caller passes it up before any object is made.
        if (depth > 32) {
            log::Error(owner.file + ": " + node.jsonPath + "/template: templates nested deeper than 32 levels");
            return nullptr;
        }
        // This share ends with the block, but the cache keeps the template, and with it the fields
        // queued by the nested Build.
        auto nested = LoadTemplate(node.templatePath);
        if (!nested || nested->roots.empty()) {
            log::Error(owner.file + ": " + node.jsonPath + "/template: no template '" + node.templatePath + "'");
            return nullptr;
        }
        go = Build(nested->roots.front(), *nested, world, parent, pending, depth + 1);
        if (!go) return nullptr;
        // Only what the node states replaces the template's value. The transform counts as one:
        // position, rotation and scale are all replaced together.
        if (node.hasName) go->SetName(node.name);
        if (node.hasLayer) go->SetLayer(node.layer);
        if (node.hasActive) go->SetActive(node.active);
        if (node.hasTransform) {
            go->GetTransform().SetLocalPosition(node.position);
            go->GetTransform().SetLocalRotation(node.rotation);
            go->GetTransform().SetLocalScale(node.scale);
        }
    } else {
        go = world.CreateGameObject(node.name, parent);
        go->SetLayer(node.layer);
        go->SetActive(node.active);
        go->GetTransform().SetLocalPosition(node.position);
        go->GetTransform().SetLocalRotation(node.rotation);
        go->GetTransform().SetLocalScale(node.scale);
    }
    // For a template node these components are added to those the template already brought.
    for (const auto& spec : node.components) {
        auto component = ComponentRegistry::Create(spec.type);
        if (!component) {
            log::Error(owner.file + ": " + spec.jsonPath + "/type: unknown component type '" + spec.type + "'");
            continue;
        }
        Component* c = go->AddComponent(std::move(component));
        if (!spec.enabled) c->SetEnabled(false);
        // The root is unknown while the tree is still growing, so the caller fills it in before
        // the fields are read.
        pending.push_back({c, &spec.fields, owner.file, spec.jsonPath + "/fields", nullptr});
    }
    // The result is not needed: a child that fails has been logged and is left out, and its
    // siblings are still built.
    for (const auto& child : node.children) Build(child, owner, world, go, pending, depth);
    // Queued after the template's own entries, so an override is read later and acts on values
    // already set. A component can therefore get Deserialize more than once. The key picks the
    // first component with that type name.
    for (auto it = node.overrides.begin(); it != node.overrides.end(); ++it) {
        std::string at = node.jsonPath + "/overrides/" + it.key();
        Component* target = nullptr;
        for (const auto& c : go->Components()) {
            if (c->TypeName() == it.key()) {
                target = c.get();
                break;
            }
        }
        if (!target) {
            log::Error(owner.file + ": " + at + ": the object has no component '" + it.key() + "'");
            continue;
        }
        if (!it.value().is_object()) {
            log::Error(owner.file + ": " + at + ": expected an object of fields");
            continue;
        }
        pending.push_back({target, &it.value(), owner.file, at, nullptr});
    }
    return go;
}

void Content::DeserializeAll(std::vector<Pending>& pending) {
    for (auto& p : pending) {
        Fields fields(*p.fields, p.file, p.jsonPath, p.root);
        // Caught per entry, so one component that throws does not keep the others from getting
        // their fields.
        try {
            p.component->Deserialize(fields);
        } catch (const std::exception& e) {
            log::Error(p.file + ": " + p.jsonPath + ": " + std::string(p.component->TypeName()) +
                       ".Deserialize threw: " + e.what());
        }
        fields.ReportUnused();
    }
}

// Uses the first root of the template only. The order matters: suspend, build, set the root in
// every entry, read the fields, then resume.
GameObject* Content::Instantiate(const Template& templ, World& world, Transform* parent) {
    if (templ.roots.empty()) return nullptr;
    std::vector<Pending> pending;
    world.SuspendAwake();
    GameObject* parentGo = parent ? parent->GetGameObject() : nullptr;
    GameObject* root = Build(templ.roots.front(), templ, world, parentGo, pending, 0);
    for (auto& p : pending) p.root = root;
    DeserializeAll(pending);
    // Also called when the build failed, with an empty list, so that each suspend is matched by a
    // resume.
    world.ResumeAwake(root ? std::vector<GameObject*>{root} : std::vector<GameObject*>{});
    return root;
}

bool Content::InstantiateScene(std::string_view name, World& world) {
    if (!IsSafeRelativePath(name)) {
        log::Error("Content: '" + std::string(name) + "' is not a valid scene name");
        return false;
    }
    fs::path file = root_ / "scenes" / (std::string(name) + ".json");
    auto doc = ReadJson(file);
    if (!doc) return false;
    auto scene = ParseScene(*doc, Display(file), std::string(name));
    if (!scene) return false;
    // Every check that returns false lies above this point, before the world is touched. A root
    // that fails later is logged and skipped, and the result is still true.
    std::vector<Pending> pending;
    std::vector<GameObject*> roots;
    world.SuspendAwake();
    for (const auto& node : scene->roots) {
        // Marks where this root's entries begin: if the first root queued 3 and the second 2, the
        // second loop sets entries 3 and 4.
        size_t first = pending.size();
        GameObject* root = Build(node, *scene, world, nullptr, pending, 0);
        if (!root) continue;
        roots.push_back(root);
        for (size_t i = first; i < pending.size(); ++i) pending[i].root = root;
    }
    // Runs after all roots are built, while scene, which owns the queued fields of its own nodes,
    // is still in scope.
    DeserializeAll(pending);
    world.ResumeAwake(roots);
    return true;
}

}  // namespace engine::content
