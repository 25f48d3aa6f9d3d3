#pragma once
// A widget drawn from a skin sprite (see engine/render/Skin.h) by atlas and name.
//   Simple  the sprite stretched to the widget (radius and border scale with it)
//   Sliced  corners and border keep their size, the middle stretches
//   Tiled   the sprite repeated at its natural size
//   Filled  a part of the sprite: fillAmount (0..1) of it, horizontally, vertically or as a
//           clockwise pie (Radial360); invert fills from the other side
// Registered for content as UISprite.
#include <string>

#include "engine/ui/Widget.h"

namespace engine::ui {

class Sprite : public Widget {
public:
    std::string_view TypeName() const override { return "UISprite"; }
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillDirection { Horizontal, Vertical, Radial360 };

    const std::string& Atlas() const { return atlas_; }
    void SetAtlas(std::string atlas) { atlas_ = std::move(atlas); }
    const std::string& SpriteName() const { return spriteName_; }
    void SetSpriteName(std::string name) { spriteName_ = std::move(name); }
    // Whether the skin has the sprite.
    bool IsValid() const;
    Type GetType() const { return type_; }
    void SetType(Type t) { type_ = t; }
    FillDirection GetFillDirection() const { return fillDirection_; }
    void SetFillDirection(FillDirection d) { fillDirection_ = d; }
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float f);
    bool Invert() const { return invert_; }
    void SetInvert(bool on) { invert_ = on; }
    // Takes the sprite's natural size from the skin.
    void MakePixelPerfect();

    void Fill(const DrawContext& ctx) const override;
    void Deserialize(content::Fields& fields) override;

private:
    std::string atlas_ = "Default";
    std::string spriteName_;
    Type type_ = Type::Sliced;
    FillDirection fillDirection_ = FillDirection::Horizontal;
    float fillAmount_ = 1.f;
    bool invert_ = false;
};

// A widget that shows an image held in memory, such as a picture downloaded at run time.
// Registered for content as UITexture (with an optional "path" of a PNG in the content).
class Texture : public Widget {
public:
    std::string_view TypeName() const override { return "UITexture"; }

    const std::shared_ptr<render::Image>& GetImage() const { return image_; }
    void SetImage(std::shared_ptr<render::Image> image) { image_ = std::move(image); }
    // Decodes PNG bytes into a new image; false (logged) when they are not a PNG.
    bool SetPng(const std::vector<uint8_t>& bytes);
    void MakePixelPerfect();

    void Fill(const DrawContext& ctx) const override;
    void Deserialize(content::Fields& fields) override;

private:
    std::shared_ptr<render::Image> image_;
};

}  // namespace engine::ui
