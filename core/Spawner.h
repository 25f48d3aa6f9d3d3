#pragma once
// Spawner: the scene's pool keeper, one ObjectsCache per template. Effects, markers, floating
// texts and arrows are drawn from it and given back instead of being created and destroyed each
// time. A template is named directly or by resource path.
//
// The static operations work with the scene's Spawner (Instance) when there is one, and without
// one by creating and destroying objects directly.
//
// Content may configure pools:
//   {"type": "Spawner", "fields": {"caches": [{"templateResPath": "GUI/TextEffect", "size": 8,
//                                              "autoResize": true}]}}
// Each configured pool is filled when the Spawner is created.
#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/ObjectsCache.h"
#include "core/Constants.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class Spawner : public engine::Component {
public:
    ENGINE_TYPE_NAME(Spawner)
    using TemplateRef = ObjectsCache::TemplateRef;

    // Copies made for a pool created on demand.
    static constexpr int kDefaultPoolSize = 4;

    static engine::Ptr<Spawner> Instance;

    // A copy of the template at the position with the rotation: from its pool when the scene has
    // a Spawner, else a new object. A missing template is a warning and gives null.
    static engine::GameObject* Spawn(const TemplateRef& templ, const glm::vec3& position = glm::vec3(0.0f),
                                     const glm::quat& rotation = Constants::identityQuaternion);
    // The same for a template by resource path. An empty path is a warning; a path that names no
    // template gives null (the loader reports the path).
    static engine::GameObject* Spawn(std::string_view path, const glm::vec3& position = glm::vec3(0.0f),
                                     const glm::quat& rotation = Constants::identityQuaternion);
    // Gives an object back: the first pool that holds it takes it (detached, moved with its
    // parts to the layer "Default" when setDefaultLayer, put under "Cache", switched off). Any
    // other object, or any object without a Spawner, is destroyed. Null does nothing.
    static void DestroyObject(engine::GameObject* object, bool setDefaultLayer = false);

    // From the first pool of this template (made with AddCache when there is none).
    engine::GameObject* GetCacheObject(const TemplateRef& templ, const glm::vec3& position, const glm::quat& rotation);
    // From the first pool loaded from this path (made with AddCache(path) when there is none).
    engine::GameObject* GetCacheObject(std::string_view path, const glm::vec3& position, const glm::quat& rotation);
    // A new pool of kDefaultPoolSize copies in the first free slot, even when the template has a
    // pool already. Null without a template.
    ObjectsCache* AddCache(const TemplateRef& templ);
    // Loads the template and adds a pool for it that remembers the path. Null for an empty path
    // or one that names no template.
    ObjectsCache* AddCache(std::string_view path);

    // The pool slots: 4 when first needed, doubled when a pool is added and none is free; empty
    // slots are null.
    const std::vector<std::unique_ptr<ObjectsCache>>& Caches() const { return caches_; }
    engine::GameObject* CacheRoot() const { return cacheRoot_.Get(); }
    int DefaultLayerId() const { return defaultLayerId_; }

    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    ObjectsCache* addPool(std::unique_ptr<ObjectsCache> pool);
    void giveBack(ObjectsCache& pool, engine::GameObject* object, bool setDefaultLayer);

    std::vector<std::unique_ptr<ObjectsCache>> caches_;
    engine::Ptr<engine::GameObject> cacheRoot_;
    int defaultLayerId_ = 0;
};
