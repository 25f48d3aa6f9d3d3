/*
 * Keeps one shared list of enabled renderers: enabling adds to it, disabling removes from it.
 * All() filters that list again on each call, so a renderer that is listed but inactive or
 * awaiting destruction is left out.
 */
#include "engine/scene3d/MeshRenderer.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/render/Color.h"

namespace engine::scene3d {

ENGINE_COMPONENT(MeshRenderer)

namespace {
std::vector<Ptr<MeshRenderer>>& Registry() {
    static std::vector<Ptr<MeshRenderer>> renderers;
    return renderers;
}
}  // namespace

void MeshRenderer::Deserialize(content::Fields& fields) {
    fields.Get("renderQueue", renderQueue);
    fields.Get("uvPasses", uvPasses);
    render::ReadColor(fields, "tint", tint);
}

void MeshRenderer::OnEnable() { Registry().emplace_back(this); }

void MeshRenderer::OnDisable() {
    // Also sweeps out entries whose Ptr has gone empty. The others keep their order, which All()
    // passes on.
    std::erase_if(Registry(), [this](const Ptr<MeshRenderer>& p) { return !p || p.Get() == this; });
}

std::vector<MeshRenderer*> MeshRenderer::All() {
    std::vector<MeshRenderer*> out;
    All(out);
    return out;
}

void MeshRenderer::All(std::vector<MeshRenderer*>& out) {
    out.clear();
    for (const Ptr<MeshRenderer>& p : Registry()) {
        if (p && p->IsActiveAndEnabled() && !p->IsDestroyPending()) out.push_back(p.Get());
    }
}

}  // namespace engine::scene3d
