#pragma once
// The base of everything the interface draws, the panels that group widgets, the UI root
// that maps the interface onto the screen, and the collider that makes a widget take
// pointer events.
//
// A widget has a size, a pivot (which of nine points of its rectangle sits at its
// transform's origin), a depth and a colour. Its drawing order and its place in picking is
// (depth of its panel, its own depth, then order in the hierarchy): a higher panel depth is
// above everything of a lower one. Colours fade with the alpha of every panel above the
// widget and take their tints. Registered for content as UIWidget, UIPanel, UIRoot and UICollider.
#include <array>
#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

#include "engine/render/DrawList.h"
#include "engine/scene/Component.h"
#include "engine/ui/Types.h"

namespace engine::ui {

class Panel;

// Tells the component's world that something a hit test reads changed (a size, a depth, a clip):
// the hit test kept under a still pointer is made again.
void LayoutChanged(const Component& component);

// Handed to a widget when it adds its drawing to a frame.
struct DrawContext {
    render::DrawList& list;
    render::ClipRect clip;
    float screenHeight = 0;
    glm::vec4 color{1.f};  // the widget's final colour
    float scale = 1.f;     // window pixels per local unit
    uint64_t source = 0;
    // The widget's turn about the screen's axis; its Fill works in the unturned layout.
    render::Rotation rotation{};
    // A y-up screen point to window pixels (y down).
    glm::vec2 ToWindow(glm::vec2 p) const { return {p.x, screenHeight - p.y}; }
    // A new command at the end of the list, stamped for this widget, its item at its default
    // values but keeping the buffers of the command last frame had in its place
    // (DrawList::Append): the widget assigns what it draws with, and a frame like the last
    // allocates nothing.
    template <typename T>
    T& Add() const {
        render::DrawCommand& cmd = list.Append<T>();
        cmd.clip = clip;
        cmd.source = source;
        cmd.rotation = rotation;
        return std::get<T>(cmd.item);
    }
    template <typename T>
    void Add(T item) const {
        Add<T>() = std::move(item);
    }
};

class Widget : public Component {
public:
    std::string_view TypeName() const override { return "UIWidget"; }

    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int w) { SetSize(w, height_); }
    void SetHeight(int h) { SetSize(width_, h); }
    void SetSize(int w, int h);
    Pivot GetPivot() const { return pivot_; }
    void SetPivot(Pivot p) {
        if (p != pivot_) LayoutChanged(*this);
        pivot_ = p;
    }
    int Depth() const { return depth_; }
    void SetDepth(int d) {
        if (d != depth_) LayoutChanged(*this);
        depth_ = d;
    }
    const glm::vec4& Color() const { return color_; }
    void SetColor(const glm::vec4& c) { color_ = c; }
    float Alpha() const { return color_.a; }
    void SetAlpha(float a) { color_.a = a; }

    // The nearest panel on this object or above it; null when there is none.
    Panel* GetPanel() const;
    // Colour with the tint and alpha of every panel above multiplied in.
    glm::vec4 FinalColor() const;
    float FinalAlpha() const { return FinalColor().a; }

    // The rectangle in the object's local space, placed around the pivot.
    Rect LocalRect() const;
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<glm::vec3, 4> WorldCorners() const;
    // The screen rectangle (y up) that holds the world corners.
    Rect ScreenRect() const;

    // Brings computed state (text layout, sizes that follow content) up to date.
    virtual void UpdateLayout() {}
    // Adds this widget's drawing; ctx.color is already the final colour.
    virtual void Fill(const DrawContext&) const {}

    void Deserialize(content::Fields& fields) override;

protected:
    virtual void OnSizeChanged() {}

private:
    int width_ = 100;
    int height_ = 100;
    Pivot pivot_ = Pivot::Center;
    int depth_ = 0;
    glm::vec4 color_{1.f};
};

// Groups widgets: a depth for all of them, an alpha that fades them, optional clipping to
// a rectangle (in the panel object's local space, around clipCenter).
class Panel : public Component {
public:
    std::string_view TypeName() const override { return "UIPanel"; }
    enum class Clipping { None, Clip };

    int Depth() const { return depth_; }
    void SetDepth(int d) {
        if (d != depth_) LayoutChanged(*this);
        depth_ = d;
    }
    float Alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = a; }
    // A colour every widget below is multiplied by (white leaves them as they are).
    const glm::vec4& Tint() const { return tint_; }
    void SetTint(const glm::vec4& c) { tint_ = c; }
    Clipping GetClipping() const { return clipping_; }
    void SetClipping(Clipping c) {
        if (c != clipping_) LayoutChanged(*this);
        clipping_ = c;
    }
    glm::vec2 ClipCenter() const { return clipCenter_; }
    glm::vec2 ClipSize() const { return clipSize_; }
    void SetClipRegion(glm::vec2 center, glm::vec2 size) {
        if (center != clipCenter_ || size != clipSize_) LayoutChanged(*this);
        clipCenter_ = center;
        clipSize_ = size;
    }

    Panel* ParentPanel() const;
    float FinalAlpha() const;
    // The tints of this panel and those above, multiplied, with the final alpha in a.
    glm::vec4 FinalTint() const;
    // The clip rectangle in local space (meaningful with Clipping::Clip).
    Rect ClipLocalRect() const;
    // The area on screen (y up) where this panel's widgets show: the intersection of its
    // own clip and those of the panels above; "unbounded" when nothing clips.
    Rect VisibleScreenRect(bool* bounded = nullptr) const;

    void Deserialize(content::Fields& fields) override;

private:
    int depth_ = 0;
    float alpha_ = 1.f;
    glm::vec4 tint_{1.f};
    Clipping clipping_ = Clipping::None;
    glm::vec2 clipCenter_{0.f};
    glm::vec2 clipSize_{100.f, 100.f};
};

// The top of an interface: keeps its object centred on the screen and scaled so that
// content authored for manualHeight pixels of height fills the screen's height
// (FixedHeight), or one unit per pixel (Pixel).
class UIRoot : public Component {
public:
    std::string_view TypeName() const override { return "UIRoot"; }
    enum class Scaling { Pixel, FixedHeight };

    Scaling GetScaling() const { return scaling_; }
    void SetScaling(Scaling s) { scaling_ = s; }
    int ManualHeight() const { return manualHeight_; }
    void SetManualHeight(int h) { manualHeight_ = h; }
    // FixedHeight: the width the content is authored for (0: any). A screen narrower than
    // manualWidth:manualHeight scales the content to its width instead, so that nothing
    // authored within that width is cut off at the sides; the extra height goes to the anchors.
    int ManualWidth() const { return manualWidth_; }
    void SetManualWidth(int w) { manualWidth_ = w; }
    // Pixels per unit for the current screen.
    float PixelScale() const;
    // Places the root for the current screen size.
    void Refresh();

    void Deserialize(content::Fields& fields) override;

protected:
    void Awake() override { Refresh(); }
    void Update() override { Refresh(); }

private:
    Scaling scaling_ = Scaling::FixedHeight;
    int manualHeight_ = 720;
    int manualWidth_ = 0;
};

// Makes an object take pointer events. Its rectangle is the widget's on the same object
// unless a size is given (centred on center, in local units).
class Collider : public Component {
public:
    std::string_view TypeName() const override { return "UICollider"; }

    glm::vec2 Size() const { return size_; }
    void SetSize(glm::vec2 s) {
        if (s != size_) LayoutChanged(*this);
        size_ = s;
    }
    glm::vec2 Center() const { return center_; }
    void SetCenter(glm::vec2 c) {
        if (c != center_) LayoutChanged(*this);
        center_ = c;
    }

    Rect LocalRect() const;
    Rect ScreenRect() const;
    // Depth used for picking: the widget on the object, else the lowest below it, so that an
    // object that only holds others (a list item, a scrolling view) lies under what it holds
    // and the buttons inside it take their own clicks.
    int PickDepth() const;

    void Deserialize(content::Fields& fields) override;

private:
    glm::vec2 size_{0.f};
    glm::vec2 center_{0.f};
};

// The screen rectangle (y up) holding a local rectangle of a transform.
Rect LocalToScreen(const Transform& t, const Rect& local);

// The rectangle round the corners of every widget on root and below it, in the local space of
// `space` (world space when null); nothing when there is no widget. Layouts and scroll views
// measure their children with it.
struct WidgetBoundsOptions {
    bool enabledOnly = false;   // skip disabled widgets
    bool updateLayout = false;  // bring each widget's layout up to date first
};
std::optional<Rect> WidgetsBounds(GameObject& root, const Transform* space, WidgetBoundsOptions options = {});

}  // namespace engine::ui
