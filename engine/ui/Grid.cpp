/*
 * Lays out the children of an object by setting their local positions. Both layouts take their
 * list from Children, which filters and sorts; Grid then steps through cells of fixed size, while
 * Table first measures every child and derives column widths and row heights. A layout runs from
 * Start, from a direct Reposition call, or from Update when repositionNow is set, and ends by
 * emitting Repositioned.
 */
#include "engine/ui/Grid.h"

#include <algorithm>
#include <limits>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"

ENGINE_COMPONENT_NAMED(engine::ui::Grid, "UIGrid", UIGrid)
ENGINE_COMPONENT_NAMED(engine::ui::Table, "UITable", UITable)

namespace engine::ui {

namespace {
// Only the child's own active flag is tested, not that of its parents. The sorts are stable, so
// children that compare equal keep their hierarchy order; Custom without a function keeps it
// altogether. A custom function must be a strict "less", as std::stable_sort requires.
std::vector<Transform*> Children(const Transform& t, bool hideInactive, Sorting sorting,
                                 const std::function<bool(Transform*, Transform*)>& custom) {
    std::vector<Transform*> list;
    for (Transform* c : t.Children()) {
        if (c->GetGameObject()->IsDestroyPending()) continue;
        if (hideInactive && !c->GetGameObject()->ActiveSelf()) continue;
        list.push_back(c);
    }
    switch (sorting) {
        case Sorting::None: break;
        case Sorting::Alphabetic:
            std::stable_sort(list.begin(), list.end(), [](Transform* a, Transform* b) {
                return a->GetGameObject()->Name() < b->GetGameObject()->Name();
            });
            break;
        case Sorting::Horizontal:
            std::stable_sort(list.begin(), list.end(), [](Transform* a, Transform* b) {
                auto pa = a->LocalPosition(), pb = b->LocalPosition();
                // Y points up, so for equal x the higher child comes first.
                return pa.x != pb.x ? pa.x < pb.x : pa.y > pb.y;
            });
            break;
        case Sorting::Vertical:
            std::stable_sort(list.begin(), list.end(), [](Transform* a, Transform* b) {
                auto pa = a->LocalPosition(), pb = b->LocalPosition();
                return pa.y != pb.y ? pa.y > pb.y : pa.x < pb.x;
            });
            break;
        case Sorting::Custom:
            if (custom) std::stable_sort(list.begin(), list.end(), custom);
            break;
    }
    return list;
}

bool ReadSorting(content::Fields& f, Sorting& out) {
    return ReadEnum(f, "sorting", out, {"None", "Alphabetic", "Horizontal", "Vertical", "Custom"});
}
}  // namespace

// An object without widgets yields an empty rectangle at its own position, so in a Table it adds
// no width or height of its own.
Rect SubtreeBounds(Transform& t) {
    if (auto r = WidgetsBounds(*t.GetGameObject(), t.Parent(), {.updateLayout = true})) return *r;
    glm::vec3 p = t.LocalPosition();
    return {p.x, p.y, p.x, p.y};
}

// --- Grid ---

std::vector<Transform*> Grid::ChildList() const {
    return Children(GetTransform(), hideInactive_, sorting_, customSort_);
}

void Grid::Reposition() {
    // Cleared first, so a listener of Repositioned that sets it again gets another layout in a
    // later Update.
    repositionNow = false;
    int i = 0;
    for (Transform* c : ChildList()) {
        int along = maxPerLine_ > 0 ? i % maxPerLine_ : i;
        int line = maxPerLine_ > 0 ? i / maxPerLine_ : 0;
        glm::vec3 p = c->LocalPosition();
        if (arrangement_ == Arrangement::Horizontal) {
            p.x = along * cellWidth_;
            p.y = -line * cellHeight_;
        } else {
            p.x = line * cellWidth_;
            p.y = -along * cellHeight_;
        }
        c->SetLocalPosition(p);
        ++i;
    }
    Ptr<Component> self(this);
    Repositioned.Emit();
}

void Grid::Update() {
    if (repositionNow) Reposition();
}

// Only stores the settings; the children move at the next Reposition.
void Grid::Deserialize(content::Fields& f) {
    ReadEnum(f, "arrangement", arrangement_, {"Horizontal", "Vertical"});
    f.Get("cellWidth", cellWidth_);
    f.Get("cellHeight", cellHeight_);
    f.Get("maxPerLine", maxPerLine_);
    ReadSorting(f, sorting_);
    f.Get("hideInactive", hideInactive_);
}

// --- Table ---

std::vector<Transform*> Table::ChildList() const {
    return Children(GetTransform(), hideInactive_, sorting_, customSort_);
}

void Table::Reposition() {
    repositionNow = false;
    auto list = ChildList();
    // At least one column, so an empty list does not divide by zero below. Rows round up: 7
    // children in 3 columns give (7 + 2) / 3 = 3.
    int cols = columns_ > 0 ? columns_ : std::max<int>(1, static_cast<int>(list.size()));
    int rows = list.empty() ? 0 : (static_cast<int>(list.size()) + cols - 1) / cols;
    std::vector<Rect> bounds;
    bounds.reserve(list.size());
    // Every child is measured before any is moved, since a column's width depends on all its rows.
    for (Transform* c : list) {
        Rect b = SubtreeBounds(*c);
        glm::vec3 p = c->LocalPosition();
        // Relative to the cell's own origin.
        bounds.push_back({b.xMin - p.x, b.yMin - p.y, b.xMax - p.x, b.yMax - p.y});
    }
    std::vector<float> widths(cols, 0.f), heights(rows, 0.f);
    for (size_t i = 0; i < list.size(); ++i) {
        widths[i % cols] = std::max(widths[i % cols], bounds[i].Width());
        heights[i / cols] = std::max(heights[i / cols], bounds[i].Height());
    }
    float y = 0.f;
    for (int r = 0; r < rows; ++r) {
        float x = 0.f;
        for (int c = 0; c < cols; ++c) {
            size_t i = static_cast<size_t>(r * cols + c);
            if (i >= list.size()) break;
            glm::vec3 p = list[i]->LocalPosition();
            // Puts the left and top edges, not the origin, at the padding. For bounds x -50..50, y
            // -20..20 and padding 10, the first child goes to (60, -30), so its corner lies at
            // (10, -10); the next column then starts at x 120 and the next row at y -60, if no
            // cell is larger.
            p.x = x + padding_.x - bounds[i].xMin;
            p.y = y - padding_.y - bounds[i].yMax;
            list[i]->SetLocalPosition(p);
            x += widths[c] + padding_.x * 2;
        }
        y -= heights[r] + padding_.y * 2;
    }
    Ptr<Component> self(this);
    Repositioned.Emit();
}

void Table::Update() {
    if (repositionNow) Reposition();
}

void Table::Deserialize(content::Fields& f) {
    f.Get("columns", columns_);
    f.Get("padding", padding_);
    ReadSorting(f, sorting_);
    f.Get("hideInactive", hideInactive_);
}

}  // namespace engine::ui
