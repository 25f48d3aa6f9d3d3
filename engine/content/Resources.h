#pragma once
// Loading by resource path from the current world's content.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/content/Template.h"

namespace engine {
class GameObject;
class Transform;

class Resources {
public:
    // A template by path ("GUI/ConfirmWindow" is content/templates/GUI/ConfirmWindow.json);
    // null and a logged error when it is missing.
    static std::shared_ptr<const content::Template> Load(std::string_view path);
    static std::optional<std::string> LoadText(std::string_view relativePath);
};

// A new copy of the template under parent (null: the top of the scene).
GameObject* Instantiate(const content::Template& templ, Transform* parent = nullptr);
// Loads and instantiates in one step; null when the template is missing.
GameObject* Instantiate(std::string_view templatePath, Transform* parent = nullptr);

}  // namespace engine
