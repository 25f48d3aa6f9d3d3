#pragma once
// The pictures of the overlay's cell kinds: an atlas of 5 x 5 square tiles, each holding a
// hexagon with pointed tops that fills the tile's width, drawn at start-up (there are no art
// files). The tile of each kind is HexGrid's table; outside the hexagons the atlas is transparent,
// so the texel at texture coordinate (0, 0) (the atlas's bottom-left corner), which Empty shows,
// paints nothing.
#include <memory>
#include <string_view>

#include "battle/hexmap/BattlefieldSettings.h"
#include "engine/render/Image.h"

class HexGridAtlas {
public:
    static constexpr int kTilePixels = 64;
    static constexpr int kTiles = 5;

    static std::shared_ptr<const engine::render::Image> Build(BattlefieldType type);
    // "Materials/hexGrid" and "Materials/hexGrid_desert"; null for other names. An atlas is shared
    // while anything holds it (the grids of a battle) and made again once all have let it go, so
    // that it does not outlive the battle.
    static std::shared_ptr<const engine::render::Image> LoadMaterial(std::string_view name);
    // How many atlases are held now.
    static int Kept();
};
