#pragma once
// A parsed content tree: what a scene file or a template file describes.
// See docs/content-format.md.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

namespace engine::content {

struct Template;

struct ComponentSpec {
    std::string type;
    bool enabled = true;
    nlohmann::json fields = nlohmann::json::object();
    std::string jsonPath;
};

struct TemplateNode {
    std::string jsonPath;
    std::string name;
    bool hasName = false;
    bool active = true;
    bool hasActive = false;
    int layer = 0;
    bool hasLayer = false;
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 scale{1.f};
    bool hasTransform = false;
    // A node that names a template instantiates it, then applies its own values.
    std::string templatePath;
    nlohmann::json overrides = nlohmann::json::object();  // component type -> fields
    std::vector<ComponentSpec> components;
    std::vector<TemplateNode> children;
};

struct Template {
    std::string file;          // for messages: the file it came from
    std::string resourcePath;  // "GUI/ConfirmWindow", or "scene:NAME"
    std::vector<TemplateNode> roots;  // one for a template, any number for a scene
};

// Parses a template (one object) or a scene ({"objects": [...]}) document.
// Problems are logged with the file and JSON path; a node that cannot be read
// is left out, a malformed document gives null.
std::shared_ptr<Template> ParseTemplate(const nlohmann::json& doc, std::string file, std::string resourcePath);
std::shared_ptr<Template> ParseScene(const nlohmann::json& doc, std::string file, std::string name);

}  // namespace engine::content
