#pragma once
// The widgets of a world in drawing order, and the frame's draw list built from them.
// Order: the depth of a widget's panel, then the panel's place in the hierarchy, then the
// widget's depth, then its place in the hierarchy (later is above). Inactive objects,
// disabled widgets and widgets wholly clipped away are left out.
#include <vector>

#include "engine/render/DrawList.h"

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace engine::ui {

class Widget;

struct SortKey {
    int panelDepth = 0;
    int panelOrder = -1;
    int depth = 0;
    int order = 0;
    auto operator<=>(const SortKey&) const = default;
};

class Canvas {
public:
    // Lays every widget out first (labels that resize change their size here).
    static std::vector<Widget*> SortedWidgets(World& world);
    // Order index of every active object in a depth-first walk of the world.
    static SortKey KeyOf(const GameObject& object, int depth, int order);
    // The widgets of the world, drawn over whatever the list already holds.
    static void AppendWidgets(World& world, render::DrawList& list);
    // A list of the widgets alone.
    static render::DrawList BuildDrawList(World& world, int width, int height);
};

}  // namespace engine::ui
