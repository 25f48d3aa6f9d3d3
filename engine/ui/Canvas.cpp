#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/scene/FastCast.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

namespace {
constexpr float kPi = 3.14159265358979f;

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
        auto* w = FastCast<Widget>(c.get());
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

// The turn of a world rotation about the screen's axis (radians, counter-clockwise in the
// y-up interface): the twist part of the quaternion about z. Turns about x or y (flips)
// have no twist and are left to the layout, as before.
float TwistAboutZ(const glm::quat& q) {
    if (q.z == 0.f) return 0.f;
    float angle = 2.f * std::atan2(q.z, q.w);
    if (angle > kPi) angle -= 2.f * kPi;
    if (angle < -kPi) angle += 2.f * kPi;
    // Float noise from composed rotations (a turn there and back) is no turn: drawing it
    // would leave the exact path for the turned one.
    return std::abs(angle) < 1e-5f ? 0.f : angle;
}

// While a widget fills its commands, its transform is turned back by its twist, so that Fill
// works in the unturned layout (its rectangle, its text lines); the command's rotation turns
// the drawing about the widget's origin afterwards. The exact local rotation is put back.
class Unturned {
public:
    Unturned(Transform& t, float twist) : t_(t), local_(t.LocalRotation()), active_(twist != 0.f) {
        if (active_) t_.SetRotation(glm::angleAxis(-twist, glm::vec3{0.f, 0.f, 1.f}) * t_.Rotation());
    }
    ~Unturned() {
        if (active_) t_.SetLocalRotation(local_);
    }
    Unturned(const Unturned&) = delete;
    Unturned& operator=(const Unturned&) = delete;

private:
    Transform& t_;
    glm::quat local_;
    bool active_;
};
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
        Transform& t = w->GetTransform();
        glm::vec3 scale = t.LossyScale();
        DrawContext ctx{list, clip, static_cast<float>(height), color, std::abs(scale.y), w->InstanceId(), {}};
        const float twist = TwistAboutZ(t.Rotation());
        if (twist != 0.f) {
            // y down in the window: a counter-clockwise turn on screen is a negative angle there.
            ctx.rotation.angle = -twist;
            ctx.rotation.pivot = ctx.ToWindow(glm::vec2(t.Position()));
        }
        Unturned unturned(t, twist);
        w->Fill(ctx);
    }
}

}  // namespace engine::ui
