/*
 * Hands out copies of templates from pools and takes them back, or creates and destroys objects
 * directly when there is no Spawner. The static calls go through Instance to the member functions,
 * which search caches_ for a pool, add one if none matches and ask it for an object. Deserialize
 * has to run before Awake, since Awake creates the common root and fills the pools that were
 * configured. Slots in caches_ can be null, so the searches test each one first.
 */
#include "core/Spawner.h"

#include "core/Helper.h"
#include "core/Log.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/content/Resources.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"

ENGINE_COMPONENT(Spawner)

using engine::GameObject;

engine::Ptr<Spawner> Spawner::Instance;

namespace {
GameObject* spawnLoose(const Spawner::TemplateRef& templ, const glm::vec3& position, const glm::quat& rotation) {
    GameObject* go = engine::Instantiate(*templ, nullptr);
    if (go) {
        go->GetTransform().SetPosition(position);
        go->GetTransform().SetRotation(rotation);
    }
    return go;
}
}  // namespace

GameObject* Spawner::Spawn(const TemplateRef& templ, const glm::vec3& position, const glm::quat& rotation) {
    if (!templ) {
        Log::warning("Spawner.Spawn pPrefab == null");
        return nullptr;
    }
    if (Spawner* spawner = Instance.Get()) return spawner->GetCacheObject(templ, position, rotation);
    return spawnLoose(templ, position, rotation);
}

GameObject* Spawner::Spawn(std::string_view path, const glm::vec3& position, const glm::quat& rotation) {
    if (path.empty()) {
        Log::warning("Spawner.Spawn pPrefabResourcePath == ''");
        return nullptr;
    }
    if (Spawner* spawner = Instance.Get()) return spawner->GetCacheObject(path, position, rotation);
    TemplateRef templ = engine::Resources::Load(path);
    return templ ? spawnLoose(templ, position, rotation) : nullptr;
}

void Spawner::DestroyObject(GameObject* object, bool setDefaultLayer) {
    if (!object) return;
    if (Spawner* spawner = Instance.Get()) {
        // Every pool is asked in turn, because nothing passed in tells which pool the object came
        // from.
        for (auto& pool : spawner->caches_) {
            if (pool && pool->InCache(object)) {
                spawner->giveBack(*pool, object, setDefaultLayer);
                return;
            }
        }
    }
    engine::Destroy(object);
}

void Spawner::giveBack(ObjectsCache& pool, GameObject* object, bool setDefaultLayer) {
    object->GetTransform().SetParent(nullptr);
    if (setDefaultLayer) Helper::SetLayer(object, defaultLayerId_);
    // If the root is already gone, the object is left without a parent but is still switched off.
    GameObject* root = pool.root.Get();
    object->GetTransform().SetParent(root ? &root->GetTransform() : nullptr);
    object->SetActive(false);
}

GameObject* Spawner::GetCacheObject(const TemplateRef& templ, const glm::vec3& position, const glm::quat& rotation) {
    ObjectsCache* pool = nullptr;
    for (auto& p : caches_) {
        if (p && p->templ == templ) {
            pool = p.get();
            break;
        }
    }
    if (!pool) pool = AddCache(templ);
    return pool ? pool->GetObject(position, rotation) : nullptr;
}

GameObject* Spawner::GetCacheObject(std::string_view path, const glm::vec3& position, const glm::quat& rotation) {
    ObjectsCache* pool = nullptr;
    for (auto& p : caches_) {
        // Compares only the path text. A pool added directly by template has no path and does not
        // match, so the path then gets a pool of its own.
        if (p && p->templateResPath == path) {
            pool = p.get();
            break;
        }
    }
    if (!pool) pool = AddCache(path);
    return pool ? pool->GetObject(position, rotation) : nullptr;
}

ObjectsCache* Spawner::AddCache(const TemplateRef& templ) {
    if (!templ) return nullptr;
    auto pool = std::make_unique<ObjectsCache>();
    pool->root = cacheRoot_;
    pool->Create(templ, kDefaultPoolSize);
    return addPool(std::move(pool));
}

ObjectsCache* Spawner::AddCache(std::string_view path) {
    if (path.empty()) return nullptr;
    TemplateRef templ = engine::Resources::Load(path);
    // A failed load passes a null template on, and AddCache answers it with null.
    ObjectsCache* pool = AddCache(templ);
    // Without the path the next request for it would not find this pool and would add another.
    if (pool) pool->templateResPath = std::string(path);
    return pool;
}

ObjectsCache* Spawner::addPool(std::unique_ptr<ObjectsCache> pool) {
    if (caches_.empty()) caches_.resize(4);
    auto free = std::find(caches_.begin(), caches_.end(), nullptr);
    if (free == caches_.end()) {
        // With 4 slots all taken, the vector grows to 8 and the new pool goes into slot 4. The
        // iterator is set again because resize invalidates it. Only the owning pointers move, so
        // ObjectsCache pointers returned earlier stay valid.
        size_t used = caches_.size();
        caches_.resize(used * 2);
        free = caches_.begin() + static_cast<std::ptrdiff_t>(used);
    }
    *free = std::move(pool);
    return free->get();
}

void Spawner::Deserialize(engine::content::Fields& fields) {
    const nlohmann::json* raw = fields.Raw("caches");
    if (!raw) return;
    if (!raw->is_array()) {
        fields.Error("caches", "expected an array of pools");
        return;
    }
    // An entry that is not an object is reported and skipped. Within an entry, a field of the
    // wrong type is ignored and keeps its default.
    for (const nlohmann::json& entry : *raw) {
        if (!entry.is_object()) {
            fields.Error("caches", "a pool must be an object");
            continue;
        }
        auto pool = std::make_unique<ObjectsCache>();
        if (auto it = entry.find("templateResPath"); it != entry.end() && it->is_string()) {
            pool->templateResPath = it->get<std::string>();
        }
        if (auto it = entry.find("size"); it != entry.end() && it->is_number_integer()) {
            pool->cacheSize = it->get<int>();
        }
        if (auto it = entry.find("autoResize"); it != entry.end() && it->is_boolean()) {
            pool->autoResize = it->get<bool>();
        }
        // Appended without spare slots, so after 3 configured pools the next one added doubles the
        // vector from 3 to 6.
        caches_.push_back(std::move(pool));
    }
}

void Spawner::Awake() {
    Instance = this;
    defaultLayerId_ = engine::Layers::NameToLayer("Default");
    cacheRoot_ = GetGameObject()->GetWorld().CreateGameObject("Cache", GetGameObject());
    for (auto& pool : caches_) {
        if (!pool) continue;
        // A pool with neither a template nor a path has nothing to copy, so it keeps its slot but
        // is not filled.
        if (!pool->templ && pool->templateResPath.empty()) continue;
        if (!pool->templ) {
            pool->templ = engine::Resources::Load(pool->templateResPath);
            // Loading the template here, at scene start, keeps the first draw from paying for it.
        }
        pool->root = cacheRoot_;
        pool->Create();
    }
}

void Spawner::OnDestroy() {
    // Objects given back sit under this root and go with it.
    if (GameObject* root = cacheRoot_.Get()) engine::Destroy(root);
}
