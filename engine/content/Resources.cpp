/*
 * Forwards loading and instantiating to the content of the current world, which is looked up anew
 * on each call, so nothing is cached here. Without a world or content, a call logs an error and
 * returns null or nullopt.
 */
#include "engine/content/Resources.h"

#include "engine/content/Content.h"
#include "engine/scene/World.h"
#include "engine/system/Log.h"

namespace engine {
namespace {
content::Content* CurrentContent() {
    World* world = World::Current();
    return world ? world->GetContent() : nullptr;
}
}  // namespace

std::shared_ptr<const content::Template> Resources::Load(std::string_view path) {
    content::Content* c = CurrentContent();
    if (!c) {
        log::Error("Resources.Load: no content is loaded (wanted '" + std::string(path) + "')");
        return nullptr;
    }
    return c->LoadTemplate(path);
}

std::optional<std::string> Resources::LoadText(std::string_view relativePath) {
    content::Content* c = CurrentContent();
    if (!c) {
        log::Error("Resources.LoadText: no content is loaded (wanted '" + std::string(relativePath) + "')");
        // nullopt keeps this failure distinct from a text that is empty.
        return std::nullopt;
    }
    return c->LoadText(relativePath);
}

GameObject* Instantiate(const content::Template& templ, Transform* parent) {
    World* world = World::Current();
    content::Content* c = CurrentContent();
    if (!world || !c) {
        log::Error("Instantiate: no world with content");
        return nullptr;
    }
    return c->Instantiate(templ, *world, parent);
}

GameObject* Instantiate(std::string_view templatePath, Transform* parent) {
    auto templ = Resources::Load(templatePath);
    // templ holds a share of the template until Instantiate returns, so the reference passed on
    // stays valid. Load's failure gives null without a second message here.
    return templ ? Instantiate(*templ, parent) : nullptr;
}

}  // namespace engine
