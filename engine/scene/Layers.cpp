/*
 * Keeps one shared table of layer names in which the index is the layer number and an empty string
 * marks an unnamed layer.
 */
#include "engine/scene/Layers.h"

#include <array>

namespace engine {
namespace {

std::array<std::string, Layers::Count>& Names() {
    static std::array<std::string, Layers::Count> names = [] {
        std::array<std::string, Layers::Count> n;
        n[0] = "Default";
        n[5] = "UI";
        return n;
    }();
    return names;
}

}  // namespace

int Layers::NameToLayer(std::string_view name) {
    // Without this test an empty name would match the first unnamed slot, which is 1 with the
    // default names.
    if (name.empty()) return -1;
    const auto& names = Names();
    // Ascending order makes a duplicate name resolve to its lowest number.
    for (int i = 0; i < Count; ++i) {
        if (names[static_cast<size_t>(i)] == name) return i;
    }
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= Count) return {};
    return Names()[static_cast<size_t>(layer)];
}

bool Layers::SetName(int layer, std::string name) {
    if (layer < 0 || layer >= Count || name.empty()) return false;
    Names()[static_cast<size_t>(layer)] = std::move(name);
    return true;
}

unsigned Layers::MaskOf(std::initializer_list<std::string_view> names) {
    unsigned mask = 0;
    for (auto n : names) {
        int layer = NameToLayer(n);
        // "Default" and "UI" together give 1 | 32 = 33.
        if (layer >= 0) mask |= 1u << layer;
    }
    return mask;
}

void Layers::Reset() {
    auto& names = Names();
    for (auto& n : names) n.clear();
    names[0] = "Default";
    names[5] = "UI";
}

}  // namespace engine
