#pragma once
// The 32 render and ray-query layers, by number and by name. Content may name
// layers (content/project.json); "Default" (0) and "UI" (5) always exist.
#include <string>
#include <string_view>

namespace engine {

class Layers {
public:
    static constexpr int Count = 32;

    // The number of the named layer, -1 for a name no layer has.
    static int NameToLayer(std::string_view name);
    // The name of a layer, empty for an unnamed or out-of-range one.
    static std::string LayerToName(int layer);
    // Names a layer; returns false for a number out of range or an empty name.
    static bool SetName(int layer, std::string name);
    // Bit mask of the named layers; unknown names are ignored.
    static unsigned MaskOf(std::initializer_list<std::string_view> names);
    static void Reset();
};

}  // namespace engine
