#pragma once
// The window backend on SDL2 and SDL2_ttf: a resizable window (or, offscreen, a software
// surface that needs no display), platform events turned into engine::Input, and every
// frame drawn from the draw list the frame loop hands over: projected 3D meshes (textured
// ones through SDL_RenderGeometry with the image as texture), shapes, text in the system's
// DejaVu fonts, images and rectangles, each with its clip. Screenshots are written as PNG.
//
// While it lives, labels measure text with the real font metrics.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/Backend.h"
#include "engine/render/DrawList.h"
#include "engine/render/Image.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_FRect;
struct SDL_Rect;
typedef struct _TTF_Font TTF_Font;

namespace engine::render {

class SdlFonts;

class SdlBackend final : public Backend {
public:
    struct Options {
        int width = 1280;
        int height = 720;
        std::string title = "hextanks";
        // Draw into memory with the software renderer: no display, no window, no events.
        bool offscreen = false;
    };
    // Null, with the reason in *error, when SDL gives no window (no display), no renderer or
    // no fonts.
    static std::unique_ptr<SdlBackend> Create(const Options& options, std::string* error = nullptr);
    ~SdlBackend() override;

    std::string_view Name() const override { return offscreen_ ? "sdl-offscreen" : "sdl"; }
    void PollEvents() override;
    void Draw(const DrawList& list) override;
    bool WantsFrame() const override { return exposed_ || !screenshotPath_.empty(); }
    void WaitForEvents(double seconds) override;
    unsigned long FramesDrawn() const override { return frames_; }
    void ReleaseCaches() override;
    size_t CachedObjects() const override {
        return textCache_.size() + imageCache_.size() + (sceneLayer_ ? 1 : 0);
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // Draws a list as one frame (without presenting it).
    void Render(const DrawList& list);
    // The pixels of the frame drawn last.
    Image Capture() const;
    // The next Draw writes its frame to a PNG file; ScreenshotDone tells how it went.
    void RequestScreenshot(std::string path) {
        screenshotPath_ = std::move(path);
        screenshotState_ = 0;
    }
    // 0 nothing written yet, 1 written, -1 failed.
    int ScreenshotState() const { return screenshotState_; }
    // How many times the 3D layer was drawn into the kept picture, which happens once a layer
    // has stood still for a frame (the rest of the frames with that layer copy it as it was).
    unsigned long SceneLayersDrawn() const { return sceneLayersDrawn_; }
    // How many frames redrew only the part of the kept picture whose widget commands changed.
    unsigned long PartialFramesDrawn() const { return partialFrames_; }
    // Keeps the composed picture in a texture copied to the screen every frame, as for a screen
    // that does not keep its picture after a present.
    void KeepPictureOffScreen() { screenKept_ = ScreenKept::No; }
    // The SDL key code that arrives as the key (0 for a key SDL events never give).
    static int SdlKeyOf(KeyCode key);
    // The window's id in SDL's events (0 offscreen).
    unsigned WindowId() const;

private:
    SdlBackend() = default;
    // Each draws its command turned by the rotation (unturned, the exact axis-aligned path).
    void DrawShape(const ShapeCommand& c, const Rotation& r);
    void DrawText(const TextCommand& c, const Rotation& r);
    void DrawImage(const ImageCommand& c, const Rotation& r);
    void DrawRect(const RectCommand& c, const Rotation& r);
    void DrawMesh(const MeshCommand& c);
    // With `within`, only the commands whose bounds (one per command from `from`) meet it, each
    // clipped to it as well.
    void RenderCommands(const DrawList& list, size_t from, size_t to, const SDL_Rect* within = nullptr,
                        const std::vector<SDL_Rect>* bounds = nullptr);
    // Draws the widgets over the kept 3D layer (`layer` commands; none: over the clear colour),
    // only where they changed since the last frame when the picture kept is up to date: on the
    // screen when it keeps its picture after a present, else into a texture copied to the screen.
    // False when the renderer cannot keep one.
    bool RedrawChanges(const DrawList& list, size_t layer);
    // The pixels a command may touch (its clip included), a little generously; empty when none.
    SDL_Rect BoundsOf(const DrawCommand& cmd);
    // Whether clipping a draw of this command to part of it may change the pixels of the rest
    // (the software renderer samples a scaled or turned picture from where the clip starts).
    bool ClipChangesPixels(const DrawCommand& cmd) const;
    // The texture of a text run in its style and size (made on first use), null without a font.
    struct CachedTexture;
    CachedTexture* RunTexture(const TextRunCommand& run);
    // Brings the kept picture of the list's 3D layer (its first `layer` commands over the clear
    // colour) up to date, drawing it only when the list's sceneSignature differs from the kept
    // one; false when the renderer cannot keep one.
    bool KeepSceneLayer(const DrawList& list, size_t layer);
    // Triangles over an SDL texture (none: plain colours); vertex colours multiply the texels.
    void DrawGeometry(SDL_Texture* texture, const MeshCommand& c);
    // A rectangle (of the whole texture, or plain) turned by r.
    void DrawTurnedQuad(SDL_Texture* texture, const SDL_FRect& rect, const glm::vec4& color, const Rotation& r);
    void UpdateScreenSize();
    void EvictTextures();
    SDL_Texture* TextureOf(const Image& img);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool offscreen_ = false;
    bool exposed_ = true;  // the window shows nothing of ours yet, or was uncovered or resized
    bool counted_ = false;
    int width_ = 0, height_ = 0;
    float pointerScaleX_ = 1.f, pointerScaleY_ = 1.f;
    unsigned long frames_ = 0;
    std::string screenshotPath_;
    int screenshotState_ = 0;
    std::shared_ptr<SdlFonts> fonts_;
    struct CachedTexture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        uint64_t version = 0;
        unsigned long lastUsed = 0;
    };
    std::map<std::tuple<int, int, std::string>, CachedTexture> textCache_;  // style, size, text
    std::map<uint64_t, CachedTexture> imageCache_;
    // The 3D layer as last drawn, a render target of the output's size, and its signature.
    SDL_Texture* sceneLayer_ = nullptr;
    int sceneLayerW_ = 0, sceneLayerH_ = 0;
    uint64_t sceneLayerSignature_ = 0;
    uint64_t lastSceneSignature_ = 0;  // that of the list drawn last
    unsigned long sceneLayersDrawn_ = 0;
    // The last frame as composed over the kept 3D layer (a render target in the screen's own
    // format), the layer it was composed over, and the digests and bounds of its widget commands.
    SDL_Texture* composed_ = nullptr;
    int composedW_ = 0, composedH_ = 0;
    uint64_t composedScene_ = 0;
    bool composedValid_ = false;
    std::vector<uint64_t> composedDigests_;
    std::vector<SDL_Rect> composedBounds_;
    std::vector<SDL_Rect> bounds_;  // this frame's, kept for their buffer
    MeshCommand scratchMesh_;
    bool softwareRenderer_ = false;
    enum class ScreenKept { Unknown, Yes, No } screenKept_ = ScreenKept::Unknown;
    bool composedWhole_ = false;  // this frame composed the widgets whole
    unsigned long partialFrames_ = 0;
};

}  // namespace engine::render
