#pragma once
// The scrolling card views of the lobby (the hangar strip and the shop's tank list) are clipped
// panels between two border markers, "TopLeftBorder" and "BottomRightBorder" of a borders
// object; the card grid moves under the view, which shifts it as its camera moves.
#include <string_view>

#include <glm/glm.hpp>

namespace engine {
class GameObject;
}

struct ClippedView {
    // Makes the view from pTemplate beside the borders object, centred between the markers, its
    // panel clipping and its collider covering their rectangle, and moves content under it.
    // size receives the rectangle's size. Null (nothing moved) when a marker, the content or the
    // template is missing.
    static engine::GameObject* Create(engine::GameObject* borders, std::string_view pTemplate, engine::GameObject* content,
                                      glm::vec2& size);
};
