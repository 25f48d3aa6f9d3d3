#pragma once
// ObjectsCache: a pool of copies of one template. Every copy is made inactive, under the pool's
// root (the Spawner's "Cache" object), named like the template; a copy is idle while it is
// inactive. Drawing switches the first idle copy on; giving back (Spawner::DestroyObject)
// switches it off under the root again.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/content/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

class ObjectsCache {
public:
    using TemplateRef = std::shared_ptr<const engine::content::Template>;

    // resize(cacheSize).
    void Create();
    // A different template first empties the pool and becomes its template; then resize(size).
    void Create(TemplateRef newTemplate, int size);
    // Nothing for a negative size, without a template, or when the pool has that many copies
    // already. 0 empties the pool. Otherwise the copies that fit keep their places, new places
    // get new inactive copies, and copies beyond the size are destroyed.
    void resize(int size);
    // Destroys every copy and forgets them.
    void Destroy();
    // The first idle copy, in order, placed at the position (world) with the rotation and
    // switched on; it stays where it is in the hierarchy. When all are in use: with autoResize
    // the pool grows by one copy, which is drawn; without, a new object the pool does not hold is
    // made. Null, with an error, without a template.
    engine::GameObject* GetObject(const glm::vec3& position, const glm::quat& rotation);
    bool InCache(const engine::GameObject* object) const;

    int Count() const { return static_cast<int>(objects.size()); }

    TemplateRef templ;
    bool autoResize = true;
    // The resource path the template was loaded from, or empty.
    std::string templateResPath;
    // The configured number of copies.
    int cacheSize = 0;
    std::vector<engine::Ptr<engine::GameObject>> objects;
    // Where idle copies live (null: the top of the scene).
    engine::Ptr<engine::GameObject> root;

private:
    engine::GameObject* makeCopy();
};
