#pragma once
// The content folder: content/project.json (the scenes, the first one first, and
// layer names), content/scenes/NAME.json, content/templates/PATH.json and any
// other files (localization, skin, sounds) read by path.
// Errors in content are logged with the file and the JSON path; nothing here
// throws or crashes on bad content.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Template.h"

namespace engine {
class World;
class GameObject;
class Transform;
class Component;
}  // namespace engine

namespace engine::content {

class Content {
public:
    explicit Content(std::filesystem::path root);

    const std::filesystem::path& Root() const { return root_; }

    // Reads project.json. False (and logged) when it is missing or malformed.
    bool LoadProject();
    const std::vector<std::string>& SceneNames() const { return scenes_; }
    // The first scene of project.json; empty without one.
    std::string FirstScene() const { return scenes_.empty() ? std::string() : scenes_.front(); }

    bool HasScene(std::string_view name) const;
    // Whether a template file exists for the resource path (nothing is loaded or logged).
    bool HasTemplate(std::string_view path) const;
    // A template by resource path ("GUI/ConfirmWindow"); null and a logged error when
    // it is missing or does not parse. Parsed templates are kept for the next call.
    std::shared_ptr<const Template> LoadTemplate(std::string_view path);
    // Forgets the parsed templates nothing else holds (a scene that was left built its objects
    // from them); a later load reads the file again. Returns how many were forgotten.
    size_t ReleaseUnusedTemplates();
    size_t CachedTemplates() const { return templates_.size(); }
    // The text of a content file by relative path; nothing (and logged) when missing.
    std::optional<std::string> LoadText(std::string_view relativePath) const;

    // Creates the scene's objects at the top of the world. False when the scene is
    // missing or malformed (the world is left as it is).
    bool InstantiateScene(std::string_view name, World& world);
    // Creates a copy of the template under parent (null: at the top of the scene),
    // with the template's own local position and scale. Awake and OnEnable run once
    // the whole tree exists and its fields are read.
    GameObject* Instantiate(const Template& templ, World& world, Transform* parent);

    // Whether a relative resource path stays inside the content folder.
    static bool IsSafeRelativePath(std::string_view path);

private:
    struct Pending {
        Component* component;
        const nlohmann::json* fields;
        std::string file;
        std::string jsonPath;
        GameObject* root;
    };
    static void DeserializeAll(std::vector<Pending>& pending);
    std::optional<nlohmann::json> ReadJson(const std::filesystem::path& file) const;
    GameObject* Build(const TemplateNode& node, const Template& owner, World& world, GameObject* parent,
                      std::vector<Pending>& pending, int depth);
    std::string Display(const std::filesystem::path& file) const;

    std::filesystem::path root_;
    std::vector<std::string> scenes_;
    std::map<std::string, std::shared_ptr<const Template>, std::less<>> templates_;
};

}  // namespace engine::content
