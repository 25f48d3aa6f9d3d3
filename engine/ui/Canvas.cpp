#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

namespace {
struct Entry {
    Widget* widget;
    SortKey key;
};

void Walk(GameObject& go, int& order, std::unordered_map<const GameObject*, int>& orders, std::vector<Entry>& out) {
    if (!go.ActiveSelf()) return;
    orders[&go] = order++;
    for (const auto& c : go.Components()) {
        auto* w = dynamic_cast<Widget*>(c.get());
        if (w && w->Enabled() && !w->IsDestroyPending()) out.push_back({w, {}});
    }
    for (Transform* child : go.GetTransform().Children()) Walk(*child->GetGameObject(), order, orders, out);
}

std::unordered_map<const GameObject*, int> gOrders;
}  // namespace

SortKey Canvas::KeyOf(const GameObject& object, int depth, int order) {
    SortKey key;
    key.depth = depth;
    key.order = order;
    if (Panel* p = object.GetComponentInParent<Panel>()) {
        key.panelDepth = p->Depth();
        auto it = gOrders.find(p->GetGameObject());
        key.panelOrder = it != gOrders.end() ? it->second : 0;
    }
    return key;
}

std::vector<Widget*> Canvas::SortedWidgets(World& world) {
    std::vector<Entry> entries;
    gOrders.clear();
    int order = 0;
    for (GameObject* root : world.Roots()) Walk(*root, order, gOrders, entries);
    for (Entry& e : entries) {
        e.widget->UpdateLayout();
        e.key = KeyOf(*e.widget->GetGameObject(), e.widget->Depth(), gOrders[e.widget->GetGameObject()]);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    std::vector<Widget*> out;
    out.reserve(entries.size());
    for (const Entry& e : entries) out.push_back(e.widget);
    return out;
}

render::DrawList Canvas::BuildDrawList(World& world, int width, int height) {
    render::DrawList list;
    list.width = width;
    list.height = height;
    AppendWidgets(world, list);
    return list;
}

void Canvas::AppendWidgets(World& world, render::DrawList& list) {
    const int height = list.height;
    for (Widget* w : SortedWidgets(world)) {
        glm::vec4 color = w->FinalColor();
        if (color.a <= 0.001f) continue;
        render::ClipRect clip;
        Rect screen = w->ScreenRect();
        if (Panel* p = w->GetPanel()) {
            bool bounded = false;
            Rect visible = p->VisibleScreenRect(&bounded);
            if (bounded) {
                if (visible.Intersect(screen).Empty()) continue;
                clip = {true, visible.xMin, static_cast<float>(height) - visible.yMax, visible.Width(), visible.Height()};
            }
        }
        glm::vec3 scale = w->GetTransform().LossyScale();
        DrawContext ctx{list, clip, static_cast<float>(height), color, std::abs(scale.y), w->InstanceId(), {}};
        w->Fill(ctx);
    }
}

}  // namespace engine::ui
