#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

namespace {
struct Entry {
    Widget* widget;
    int objectOrder;
    size_t sequence;  // place in the walk: equal keys keep it
    SortKey key;
};

// The order index of every active object, sorted by object for lookup. Kept, like the entries
// and the sorted list, from frame to frame so that sorting allocates nothing once they are big
// enough.
std::vector<std::pair<const GameObject*, int>> gOrders;
std::vector<Entry> gEntries;
std::vector<Widget*> gSorted;

void Walk(GameObject& go, int& order, std::vector<Entry>& out) {
    if (!go.ActiveSelf()) return;
    const int own = order++;
    gOrders.emplace_back(&go, own);
    for (const auto& c : go.Components()) {
        auto* w = dynamic_cast<Widget*>(c.get());
        if (w && w->Enabled() && !w->IsDestroyPending()) out.push_back({w, own, out.size(), {}});
    }
    for (Transform* child : go.GetTransform().Children()) Walk(*child->GetGameObject(), order, out);
}

// Fills `out` with the world's widgets in drawing order.
void Sort(World& world, std::vector<Widget*>& out) {
    gEntries.clear();
    gOrders.clear();
    int order = 0;
    for (GameObject* root : world.Roots()) Walk(*root, order, gEntries);
    std::sort(gOrders.begin(), gOrders.end());
    for (Entry& e : gEntries) {
        e.widget->UpdateLayout();
        e.key = Canvas::KeyOf(*e.widget->GetGameObject(), e.widget->Depth(), e.objectOrder);
    }
    std::sort(gEntries.begin(), gEntries.end(),
              [](const Entry& a, const Entry& b) { return a.key != b.key ? a.key < b.key : a.sequence < b.sequence; });
    out.clear();
    for (const Entry& e : gEntries) out.push_back(e.widget);
}
}  // namespace

SortKey Canvas::KeyOf(const GameObject& object, int depth, int order) {
    SortKey key;
    key.depth = depth;
    key.order = order;
    if (Panel* p = object.GetComponentInParent<Panel>()) {
        key.panelDepth = p->Depth();
        const GameObject* panelObject = p->GetGameObject();
        auto it = std::lower_bound(gOrders.begin(), gOrders.end(), panelObject,
                                   [](const auto& e, const GameObject* o) { return e.first < o; });
        key.panelOrder = it != gOrders.end() && it->first == panelObject ? it->second : 0;
    }
    return key;
}

std::vector<Widget*> Canvas::SortedWidgets(World& world) {
    std::vector<Widget*> out;
    Sort(world, out);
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
    Sort(world, gSorted);
    for (Widget* w : gSorted) {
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
