/*
 * Hands out copies of one template and reuses them instead of creating one per request. The active
 * flag is the only record of use: GetObject takes the first inactive copy, and switching a copy
 * off makes it available again. Places in the list may go empty when a copy is destroyed
 * elsewhere, and GetObject refills them as it meets them.
 */
#include "core/ObjectsCache.h"

#include "core/Log.h"
#include "engine/content/Resources.h"
#include "engine/scene/World.h"

using engine::GameObject;

GameObject* ObjectsCache::makeCopy() {
    GameObject* parent = root.Get();
    GameObject* copy = engine::Instantiate(*templ, parent ? &parent->GetTransform() : nullptr);
    if (!copy) return nullptr;
    if (!templ->roots.empty()) copy->SetName(templ->roots.front().name);
    copy->SetActive(false);
    return copy;
}

void ObjectsCache::Create() { resize(cacheSize); }

void ObjectsCache::Create(TemplateRef newTemplate, int size) {
    // Templates are compared by pointer. The old copies go before the switch, so the pool never
    // mixes two templates.
    if (newTemplate != templ) {
        resize(0);
        templ = std::move(newTemplate);
    }
    resize(size);
}

void ObjectsCache::resize(int size) {
    if (size < 0 || !templ || size == Count()) return;
    if (size == 0) {
        Destroy();
        return;
    }
    const size_t n = static_cast<size_t>(size);
    // Copies past the new size are destroyed even while in use: going from 5 to 3 drops places 3
    // and 4.
    for (size_t i = n; i < objects.size(); ++i) {
        if (GameObject* extra = objects[i].Get()) engine::Destroy(extra);
    }
    const size_t kept = std::min(n, objects.size());
    objects.resize(n);
    for (size_t i = kept; i < n; ++i) objects[i] = makeCopy();
}

void ObjectsCache::Destroy() {
    for (auto& object : objects) {
        if (GameObject* go = object.Get()) engine::Destroy(go);
    }
    objects.clear();
}

GameObject* ObjectsCache::GetObject(const glm::vec3& position, const glm::quat& rotation) {
    if (!templ) {
        Log::error("Spawner.GetObject prefab == null");
        return nullptr;
    }
    // The object is placed before it is switched on, so it never becomes active at its old
    // position.
    auto place = [&](GameObject* go) {
        go->GetTransform().SetPosition(position);
        go->GetTransform().SetRotation(rotation);
        go->SetActive(true);
        return go;
    };
    for (auto& object : objects) {
        GameObject* go = object.Get();
        if (!go || go->IsDestroyPending()) {
            // A copy someone destroyed: its place gets a fresh one.
            go = makeCopy();
            object = go;
            // The place stays empty, and the next draw that reaches it tries again.
            if (!go) continue;
        }
        if (!go->ActiveSelf()) return place(go);
    }
    if (autoResize) {
        resize(Count() + 1);
        // The new copy is last: with 4 in use, the pool grows to 5 and place 4 is drawn.
        GameObject* added = objects.empty() ? nullptr : objects.back().Get();
        return added ? place(added) : nullptr;
    }
    // This object is not added to the list, so InCache answers false for it.
    GameObject* loose = engine::Instantiate(*templ, nullptr);
    if (!loose) return nullptr;
    return place(loose);
}

bool ObjectsCache::InCache(const GameObject* object) const {
    if (!object) return false;
    for (const auto& o : objects) {
        if (o.Get() == object) return true;
    }
    return false;
}
