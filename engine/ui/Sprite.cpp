/*
 * Turns two kinds of widget into draw commands: one names a sprite in a skin atlas, the other
 * carries an image held in memory. Fill draws nothing itself; it adds a command to the DrawContext
 * and copies the widget's state, window rectangle and tint into it. With no sprite name or no
 * image, no command is added. Deserialize reads the shared widget fields first, then its own.
 */
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Content.h"
#include "engine/content/Fields.h"
#include "engine/render/Skin.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

ENGINE_COMPONENT_NAMED(engine::ui::Sprite, "UISprite", UISprite)
ENGINE_COMPONENT_NAMED(engine::ui::Texture, "UITexture", UITexture)

namespace engine::ui {

namespace {
// The window rectangle of a widget (y down).
void WindowRect(const Widget& w, const DrawContext& ctx, float& x, float& y, float& width, float& height) {
    // ScreenRect has y upwards, so the window's top comes from yMax: on a screen 600 high, yMax
    // 550 gives y = 50.
    Rect s = w.ScreenRect();
    x = s.xMin;
    y = ctx.screenHeight - s.yMax;
    width = s.Width();
    height = s.Height();
}
}  // namespace

bool Sprite::IsValid() const { return !spriteName_.empty() && render::Skin::Has(atlas_, spriteName_); }

void Sprite::SetFillAmount(float f) { fillAmount_ = std::clamp(f, 0.f, 1.f); }

void Sprite::MakePixelPerfect() {
    if (const render::SpriteStyle* s = render::Skin::Find(atlas_, spriteName_)) {
        // Natural sizes may be fractional while widget sizes are whole, so they are rounded to the
        // nearest: 31.5 becomes 32.
        SetSize(static_cast<int>(std::lround(s->size.x)), static_cast<int>(std::lround(s->size.y)));
    }
}

void Sprite::Fill(const DrawContext& ctx) const {
    if (spriteName_.empty()) return;
    render::ShapeCommand& cmd = ctx.Add<render::ShapeCommand>();
    WindowRect(*this, ctx, cmd.x, cmd.y, cmd.w, cmd.h);
    cmd.atlas = atlas_;
    cmd.sprite = spriteName_;
    cmd.tint = ctx.color;
    // The casts go by number, so the enumerators here must keep the same order as those of
    // ShapeCommand.
    cmd.type = static_cast<render::ShapeCommand::Type>(type_);
    cmd.fill = static_cast<render::ShapeCommand::Fill>(fillDirection_);
    cmd.fillAmount = fillAmount_;
    cmd.invertFill = invert_;
    cmd.scale = ctx.scale;
}

void Sprite::Deserialize(content::Fields& f) {
    Widget::Deserialize(f);
    f.Get("atlas", atlas_);
    f.Get("spriteName", spriteName_);
    ReadEnum(f, "type", type_, {"Simple", "Sliced", "Tiled", "Filled"});
    ReadEnum(f, "fillDirection", fillDirection_, {"Horizontal", "Vertical", "Radial360"});
    float amount = fillAmount_;
    // Passing through the setter clamps content values too: 1.5 is stored as 1.
    if (f.Get("fillAmount", amount)) SetFillAmount(amount);
    f.Get("invert", invert_);
}

bool Texture::SetPng(const std::vector<uint8_t>& bytes) {
    render::Image img = render::Image::DecodePng(bytes);
    if (img.Empty()) return false;
    // A new image replaces the pointer instead of overwriting the pixels, so other holders of the
    // old one keep their picture.
    image_ = std::make_shared<render::Image>(std::move(img));
    return true;
}

void Texture::MakePixelPerfect() {
    if (image_ && !image_->Empty()) SetSize(image_->Width(), image_->Height());
}

void Texture::Fill(const DrawContext& ctx) const {
    if (!image_ || image_->Empty()) return;
    render::ImageCommand& cmd = ctx.Add<render::ImageCommand>();
    WindowRect(*this, ctx, cmd.x, cmd.y, cmd.w, cmd.h);
    cmd.image = image_;
    cmd.tint = ctx.color;
}

void Texture::Deserialize(content::Fields& f) {
    Widget::Deserialize(f);
    std::string path;
    if (f.Get("path", path)) {
        World* world = World::Current();
        content::Content* c = world ? world->GetContent() : nullptr;
        // The path is checked before it is joined to the content root. On an error the previous
        // image stays.
        if (!c || !content::Content::IsSafeRelativePath(path)) {
            f.Error("path", "cannot read the image");
            return;
        }
        render::Image img = render::Image::ReadPng((c->Root() / path).string());
        if (img.Empty()) {
            f.Error("path", "not a PNG image");
            return;
        }
        image_ = std::make_shared<render::Image>(std::move(img));
    }
}

}  // namespace engine::ui
