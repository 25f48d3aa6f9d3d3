/*
 * Paints a DrawList with SDL, into a window or an offscreen surface, and feeds the window's events
 * to Input. Draw runs each frame: Render picks between a whole frame and RedrawChanges, which
 * repaints just the damaged part by comparing digests with the frame before. Both go through
 * RenderCommands, which hands each command to its Draw method; BoundsOf must measure the same
 * pixels those methods touch. Cached textures belong to the renderer and go before it. The
 * destructor also clears up after a failed Create.
 */
#include "engine/render/SdlBackend.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/input/Input.h"
#include "engine/render/FontFallback.h"
#include "engine/render/FontMetrics.h"
#include "engine/render/Skin.h"
#include "engine/render/Tessellate.h"
#include "engine/system/Application.h"
#include "engine/system/Log.h"

namespace engine::render {

// The DejaVu fonts by style and pixel size, with the fallback face for the glyphs they lack,
// and the metrics labels measure with.
class SdlFonts final : public FontMetrics {
public:
    // The order of the files is the style number: bit 0 is bold and bit 1 italic, so 3 picks the
    // bold oblique face. RunTexture builds its style the same way.
    SdlFonts(const std::filesystem::path& dir, std::filesystem::path fallback)
        : faces_({dir / "DejaVuSans.ttf", dir / "DejaVuSans-Bold.ttf", dir / "DejaVuSans-Oblique.ttf",
                  dir / "DejaVuSans-BoldOblique.ttf"},
                 std::move(fallback)) {}
    bool Usable() { return Get(0, 16) != nullptr; }

    TTF_Font* Get(int style, int size) const { return faces_.Primary(style, size); }
    SDL_Surface* Render(const std::string& text, int style, int size, int decoration) const {
        return faces_.Render(text, style, size, decoration);
    }

    // Measures at the nearest whole pixel size and scales back: at size 13.4 the face of 13 is
    // asked, and an advance of 8 becomes 8 * 13.4 / 13, about 8.25. A negative advance is no
    // measure, so 0.55 of the size stands in. Sizes below 1 are measured at 1, which also keeps
    // the divisor above zero.
    float Advance(char32_t cp, float size, int style) const override {
        const long px = std::max(1L, std::lround(size));
        const int advance = faces_.Advance(cp, style, static_cast<int>(px));
        if (advance < 0) return size * 0.55f;
        // Sizes are whole pixels; scale to the size asked for so that shrinking stays smooth.
        return static_cast<float>(advance) * size / static_cast<float>(px);
    }
    float LineHeight(float size) const override {
        TTF_Font* f = Get(0, static_cast<int>(std::lround(size)));
        return f ? static_cast<float>(TTF_FontLineSkip(f)) * size / static_cast<float>(std::max(1L, std::lround(size)))
                 : size * 1.2f;
    }

private:
    FontFallback faces_;
};

namespace {

// Backends alive past their SDL and SDL_ttf start-up. The last one destroyed shuts both libraries
// down, so several can overlap.
int gSdlUsers = 0;

std::filesystem::path FontDir() {
    if (const char* env = std::getenv("HEXTANKS_FONT_DIR"); env && *env) return env;
    return "/usr/share/fonts/truetype/dejavu";
}

// Chinese and Japanese glyphs; the client starts without them.
std::filesystem::path FallbackFontFile() {
    if (const char* env = std::getenv("HEXTANKS_FALLBACK_FONT"); env && *env) return env;
    return "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
}

// Clamps before scaling, as a channel of 1.2 would give 306 and wrap to 50 in a Uint8. Rounding
// makes 0.5 come out as 128.
SDL_Color ToSdl(glm::vec4 c) {
    auto b = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// Letters, digits and F1 to F12 are mapped by distance from the first of their run, so SDLK_c
// becomes KeyCode::A + 2; this needs those KeyCode runs to be unbroken and in the same order. Keys
// without an entry give None, which PollEvents drops.
KeyCode MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_SCROLLLOCK: return KeyCode::ScrollLock;
        case SDLK_PAUSE: return KeyCode::Pause;
        case SDLK_BACKQUOTE: return KeyCode::BackQuote;
        case SDLK_MINUS: return KeyCode::Minus;
        case SDLK_EQUALS: return KeyCode::Equals;
        case SDLK_COMMA: return KeyCode::Comma;
        case SDLK_PERIOD: return KeyCode::Period;
        case SDLK_SLASH: return KeyCode::Slash;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        default: return KeyCode::None;
    }
}

}  // namespace

// The reverse of MapKey, found by trying keycodes until one maps to the key, so the two can't
// drift apart. 0, SDL's unknown key, means there is none.
int SdlBackend::SdlKeyOf(KeyCode key) {
    if (key == KeyCode::None) return 0;
    // Character keys use their character as keycode, up to 127, SDLK_DELETE. The others, such as
    // the arrows, have keycodes made from scancodes and are found by the second loop.
    for (int c = 1; c < 128; ++c) {
        if (MapKey(c) == key) return c;
    }
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        const SDL_Keycode c = SDL_SCANCODE_TO_KEYCODE(static_cast<SDL_Scancode>(sc));
        if (MapKey(c) == key) return c;
    }
    return 0;
}

unsigned SdlBackend::WindowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }

namespace {
// Whether an accelerated renderer is only a graphics library drawing on the processor. SDL's own
// software renderer does the same work with a fraction of the memory (no shader compiler) and
// presents only the part of the window that changed.
bool RasterisesInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
    std::string name = info.name;
    if (name.rfind("opengl", 0) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    const unsigned char* r = getString(0x1F01);  // GL_RENDERER
    std::string gl = r ? reinterpret_cast<const char*>(r) : "";
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (gl.find(soft) != std::string::npos) {
            log::Info("SdlBackend - the graphics library draws on the processor ('" + gl +
                      "'): the window uses SDL's software renderer");
            return true;
        }
    }
    return false;
}
}  // namespace

// Builds the backend step by step in b. On a failure fail() stores the reason, if error isn't
// null, and b's destructor releases whatever was already made, so each member must be set as soon
// as its resource exists.
std::unique_ptr<SdlBackend> SdlBackend::Create(const Options& options, std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<SdlBackend> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    b->offscreen_ = options.offscreen;
    // Offscreen asks for no subsystem at all, so it needs no display.
    Uint32 subsystems = options.offscreen ? 0 : (SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (SDL_InitSubSystem(subsystems) != 0) return fail(std::string("SDL: ") + SDL_GetError());
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        // counted_ is not set yet, so the destructor won't shut SDL down; this start has to be
        // undone here.
        SDL_QuitSubSystem(subsystems);
        return fail(std::string("SDL_ttf: ") + TTF_GetError());
    }
    ++gSdlUsers;
    b->counted_ = true;
    int w = std::max(1, options.width), h = std::max(1, options.height);
    if (options.offscreen) {
        b->surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
        if (b->surface_) b->renderer_ = SDL_CreateSoftwareRenderer(b->surface_);
        if (!b->renderer_) return fail(std::string("SDL software renderer: ") + SDL_GetError());
    } else {
        // SDL falls back to its offscreen driver when there is no display; a window there would
        // run unseen, so that counts as no display unless the offscreen driver was asked for.
        std::string chosen = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        // With SDL_VIDEODRIVER unset, a chosen driver of "offscreen" fails here; with it set to
        // "offscreen" the start goes on and the window is painted in software.
        if ((chosen == "offscreen" || chosen == "dummy") && !(asked && chosen == asked)) {
            return fail("no display (SDL found no video driver but its '" + chosen + "' one)");
        }
        b->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                      SDL_WINDOW_RESIZABLE);
        if (!b->window_) return fail(std::string("SDL window: ") + SDL_GetError());
        std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        bool software = driver == "offscreen" || driver == "dummy";
        // Without a display the software renderer draws straight into the window's surface; left
        // to itself SDL would first try a graphics library for that surface, which starts (and
        // leaks) a whole driver stack for nothing.
        if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!software) b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_ACCELERATED);
        // A window can have one renderer at a time, so the accelerated one is destroyed before the
        // software one is made. The null pointer leads on to the creation below, which also serves
        // when no accelerated renderer could be made.
        if (b->renderer_ && RasterisesInSoftware(b->renderer_)) {
            SDL_DestroyRenderer(b->renderer_);
            b->renderer_ = nullptr;
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        if (!b->renderer_) b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_SOFTWARE);
        if (!b->renderer_) return fail(std::string("SDL renderer: ") + SDL_GetError());
        SDL_StartTextInput();
        // The callbacks capture nothing, so they hold no pointer to this backend. SDL's clipboard
        // text has to be freed with SDL_free, so it is copied into a string first; null reads as
        // empty text.
        Application::SetClipboardBackend(
            {[] {
                 char* t = SDL_GetClipboardText();
                 std::string s = t ? t : "";
                 SDL_free(t);
                 return s;
             },
             [](std::string_view text) { SDL_SetClipboardText(std::string(text).c_str()); }});
    }
    SDL_SetRenderDrawBlendMode(b->renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(b->renderer_, &info) == 0) b->softwareRenderer_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (options.offscreen) b->screenKept_ = ScreenKept::Yes;  // a surface of our own
    b->fonts_ = std::make_shared<SdlFonts>(FontDir(), FallbackFontFile());
    if (!b->fonts_->Usable()) return fail("no DejaVu fonts in " + FontDir().string() + " (install fonts-dejavu-core)");
    Fonts::SetMetrics(b->fonts_);
    b->UpdateScreenSize();
    return b;
}

// Also runs on a backend that Create left half built, hence the checks. Textures go before their
// renderer, the renderer before the surface or window it paints on, and the fonts before TTF_Quit;
// otherwise SDL would be handed things already freed.
SdlBackend::~SdlBackend() {
    if (fonts_) Fonts::SetMetrics(nullptr);
    for (auto& [k, t] : textCache_) SDL_DestroyTexture(t.texture);
    for (auto& [k, t] : imageCache_) SDL_DestroyTexture(t.texture);
    if (sceneLayer_) SDL_DestroyTexture(sceneLayer_);
    if (composed_) SDL_DestroyTexture(composed_);
    fonts_.reset();
    if (window_) Application::SetClipboardBackend({});
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
    if (counted_ && --gSdlUsers == 0) {
        TTF_Quit();
        SDL_Quit();
    }
}

// The screen size is the renderer's output in pixels, while mouse events come in window units. An
// output 1600 wide for a window of 800 gives pointerScaleX_ 2, so a click at 400 lands on pixel
// 800. A window size of 0 keeps the scale at 1 instead of dividing by zero.
void SdlBackend::UpdateScreenSize() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    width_ = w;
    height_ = h;
    if (window_) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        pointerScaleX_ = ww > 0 ? static_cast<float>(w) / ww : 1.f;
        pointerScaleY_ = wh > 0 ? static_cast<float>(h) / wh : 1.f;
    }
    Application::SetScreenSize(w, h);
}

void SdlBackend::PollEvents() {
    if (offscreen_) return;
    SDL_Event e;
    // Window y runs down and Input's y runs up: with height_ 600 and scale 1, a click at y 100 is
    // passed on as 500.
    auto point = [&](float x, float y) {
        return glm::vec2{x * pointerScaleX_, static_cast<float>(height_) - y * pointerScaleY_};
    };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: Application::Quit(); break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateScreenSize();
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED) {
                    exposed_ = true;
                }
                // A key or button let go while another window has the focus may not be reported
                // here, so a hold must not outlast the focus.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Input::InjectReleaseAll();
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                KeyCode k = MapKey(e.key.keysym.sym);
                if (k == KeyCode::None) break;
                if (e.type == SDL_KEYDOWN && e.key.repeat) {
                    // Held editing keys repeat as fresh presses.
                    if (k != KeyCode::Backspace && k != KeyCode::Delete && k != KeyCode::LeftArrow &&
                        k != KeyCode::RightArrow) {
                        break;
                    }
                    // The key never went up, so a release is sent before the press below.
                    Input::InjectKey(k, false);
                }
                Input::InjectKey(k, e.type == SDL_KEYDOWN);
                break;
            }
            case SDL_TEXTINPUT: Input::InjectText(e.text.text); break;
            case SDL_TEXTEDITING: Input::InjectComposition(e.edit.text); break;
            case SDL_MOUSEMOTION:
                // SDL also turns touches into mouse events. The finger cases below already pass
                // them on, so without this check one tap would count twice.
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                Input::InjectMouseMove(point(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
                Input::InjectMouseMove(point(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                Input::InjectMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_MOUSEWHEEL: {
                float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
                Input::InjectScroll({e.wheel.preciseX * dir, e.wheel.preciseY * dir});
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Finger positions come as fractions of the window, from the top left. The id is
                // cut to 31 bits so that it stays a non-negative int.
                glm::vec2 p{e.tfinger.x * width_, (1.f - e.tfinger.y) * height_};
                int id = static_cast<int>(e.tfinger.fingerId & 0x7fffffff);
                if (e.type == SDL_FINGERDOWN) Input::InjectTouchDown(id, p);
                if (e.type == SDL_FINGERMOTION) Input::InjectTouchMove(id, p);
                if (e.type == SDL_FINGERUP) Input::InjectTouchUp(id, p);
                break;
            }
            default: break;
        }
    }
}

// A null event leaves what arrives in SDL's queue for the next PollEvents. The time is cut to
// whole milliseconds, so anything under 0.001 seconds returns without waiting.
void SdlBackend::WaitForEvents(double seconds) {
    if (offscreen_ || !window_) {
        Backend::WaitForEvents(seconds);
        return;
    }
    SDL_WaitEventTimeout(nullptr, static_cast<int>(seconds * 1000.0));
}

// Renders, serves a waiting screenshot, presents, then does the frame's bookkeeping. The
// screenshot is read before the present, because the picture is not certain to be there
// afterwards; its path is cleared so that one request gives one attempt, and screenshotState_ ends
// as 1 or -1.
void SdlBackend::Draw(const DrawList& list) {
    Render(list);
    if (!screenshotPath_.empty()) {
        screenshotState_ = Capture().WritePng(screenshotPath_) ? 1 : -1;
        if (screenshotState_ > 0) log::Info("SdlBackend - screenshot written to " + screenshotPath_);
        screenshotPath_.clear();
    }
    if (window_) {
        // Whether the screen keeps its picture after a present is the driver's to decide: the
        // first time a whole frame is composed after the window has settled, its pixels are
        // read before and after the present, and only a screen that kept them is redrawn in
        // part (else the composed picture is kept in a texture and copied over every frame).
        const bool check = screenKept_ == ScreenKept::Unknown && composedWhole_ && frames_ >= 10;
        Image before = check ? Capture() : Image();
        SDL_RenderPresent(renderer_);
        if (check) {
            const Image after = Capture();
            screenKept_ = before.Pixels() == after.Pixels() ? ScreenKept::Yes : ScreenKept::No;
            composedValid_ = false;
            log::Info(std::string("SdlBackend - the screen ") +
                      (screenKept_ == ScreenKept::Yes ? "keeps" : "does not keep") + " its picture after a present");
        }
    }
    // Both flags describe the frame just shown. frames_ moves on before the sweep, so a texture
    // used in this frame has an age of 1 there.
    composedWhole_ = false;
    exposed_ = false;
    ++frames_;
    EvictTextures();
}

void SdlBackend::Render(const DrawList& list) {
    const size_t layer = std::min(list.sceneCommands, list.commands.size());
    // A layer is kept once it has stood still for a frame: one that changes every frame (the
    // camera moving) is drawn straight to the screen rather than into the kept picture and
    // copied from there.
    const bool still = list.sceneSignature != 0 &&
                       (list.sceneSignature == sceneLayerSignature_ || list.sceneSignature == lastSceneSignature_);
    lastSceneSignature_ = list.sceneSignature;
    size_t first = 0;
    const bool layerKept = layer > 0 && still && KeepSceneLayer(list, layer);
    // Redrawing in part needs a background to repaint from: the kept layer, or the clear colour
    // when there is no 3D part. If RedrawChanges returns false, the frame is drawn whole below.
    if ((layer == 0 || layerKept) && RedrawChanges(list, layer)) return;
    // The stored digests don't describe the picture about to be drawn, so the next frame must not
    // be compared with them.
    composedValid_ = false;
    if (layerKept) {
        // The kept 3D layer replaces the clear and the cameras' commands.
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_RenderCopy(renderer_, sceneLayer_, nullptr, nullptr);
        first = layer;
    } else {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 24, 30, 38, 255);
        SDL_RenderClear(renderer_);
    }
    RenderCommands(list, first, list.commands.size());
}

// Leaves the 3D commands' picture in sceneLayer_, drawing it only when the signature or the screen
// size changed. Render passes no signature of 0, so 0 can mark a layer not yet filled. On false
// the caller draws the 3D part itself.
bool SdlBackend::KeepSceneLayer(const DrawList& list, size_t layer) {
    if (sceneLayer_ && (sceneLayerW_ != width_ || sceneLayerH_ != height_)) {
        SDL_DestroyTexture(sceneLayer_);
        sceneLayer_ = nullptr;
    }
    if (!sceneLayer_) {
        sceneLayer_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_, height_);
        if (!sceneLayer_) return false;  // a renderer without targets draws every frame whole
        SDL_SetTextureBlendMode(sceneLayer_, SDL_BLENDMODE_NONE);
        sceneLayerW_ = width_;
        sceneLayerH_ = height_;
        sceneLayerSignature_ = 0;
    }
    if (list.sceneSignature == sceneLayerSignature_) return true;
    if (SDL_SetRenderTarget(renderer_, sceneLayer_) != 0) return false;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 24, 30, 38, 255);
    SDL_RenderClear(renderer_);
    RenderCommands(list, 0, layer);
    // Back to the screen, or all later drawing would land in the layer. The signature is stored
    // only after drawing, so a failed switch to the texture is tried again next time.
    SDL_SetRenderTarget(renderer_, nullptr);
    sceneLayerSignature_ = list.sceneSignature;
    ++sceneLayersDrawn_;
    return true;
}

namespace {

SDL_Rect ClipOf(const ClipRect& clip) {
    return {static_cast<int>(std::floor(clip.x)), static_cast<int>(std::floor(clip.y)),
            static_cast<int>(std::ceil(clip.w)), static_cast<int>(std::ceil(clip.h))};
}

bool Empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

SDL_Rect Intersection(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect r{};
    if (Empty(a) || Empty(b) || !SDL_IntersectRect(&a, &b, &r)) return {0, 0, 0, 0};
    return r;
}

// An empty side is left out: the zero rectangle joined with one at 50,50 must give the second
// alone, not a box stretched to the origin.
SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    SDL_Rect r{};
    SDL_UnionRect(&a, &b, &r);
    return r;
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return Empty(inner) || (inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
                            inner.y + inner.h <= outer.y + outer.h);
}

// Float bounds grown as points come in.
struct Box {
    // Starts inside out, so the first point sets all four sides; a box that got no point stays
    // inverted and Pixels() returns an empty rectangle.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    void Add(glm::vec2 p) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    void AddRect(float x, float y, float w, float h, const Rotation& r) {
        for (glm::vec2 p : {glm::vec2{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}}) Add(r.Any() ? Rotate(r, p) : p);
    }
    // Whole pixels, two more on each side: the renderers round positions to pixels and a turned
    // picture is sampled between them.
    SDL_Rect Pixels() const {
        if (x1 < x0 || y1 < y0) return {0, 0, 0, 0};
        // x from 10.3 to 20.2 gives left 8 and right 23, so a width of 15. The limits of a million
        // cut off sides that reach far outside the screen before they become ints.
        const int left = static_cast<int>(std::floor(std::max(x0, -1e6f))) - 2;
        const int top = static_cast<int>(std::floor(std::max(y0, -1e6f))) - 2;
        const int right = static_cast<int>(std::ceil(std::min(x1, 1e6f))) + 2;
        const int bottom = static_cast<int>(std::ceil(std::min(y1, 1e6f))) + 2;
        return {left, top, right - left, bottom - top};
    }
};

}  // namespace

// Draws the commands from "from" up to, but not including, "to" in list order, since later ones
// cover earlier ones. With within set, only commands whose bounds reach it are drawn, cut to it;
// bounds must then be given too, and its entry 0 belongs to the command at "from". The clip is off
// at the end.
void SdlBackend::RenderCommands(const DrawList& list, size_t from, size_t to, const SDL_Rect* within,
                                const std::vector<SDL_Rect>* bounds) {
    for (size_t i = from; i < to; ++i) {
        const DrawCommand& cmd = list.commands[i];
        if (within) {
            if (Empty(Intersection((*bounds)[i - from], *within))) continue;
            const SDL_Rect r = cmd.clip.enabled ? Intersection(ClipOf(cmd.clip), *within) : *within;
            if (Empty(r)) continue;
            SDL_RenderSetClipRect(renderer_, &r);
        } else if (cmd.clip.enabled) {
            const SDL_Rect r = ClipOf(cmd.clip);
            if (Empty(r)) continue;
            SDL_RenderSetClipRect(renderer_, &r);
        } else {
            SDL_RenderSetClipRect(renderer_, nullptr);
        }
        std::visit(
            [&](const auto& item) {
                using T = std::decay_t<decltype(item)>;
                if constexpr (std::is_same_v<T, ShapeCommand>) DrawShape(item, cmd.rotation);
                if constexpr (std::is_same_v<T, TextCommand>) DrawText(item, cmd.rotation);
                if constexpr (std::is_same_v<T, ImageCommand>) DrawImage(item, cmd.rotation);
                if constexpr (std::is_same_v<T, RectCommand>) DrawRect(item, cmd.rotation);
                if constexpr (std::is_same_v<T, MeshCommand>) DrawMesh(item);
            },
            cmd.item);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

// Brings the composed picture up to date by repainting what changed, and returns false when the
// caller must draw the frame itself. That picture is the screen where it survives a present, and
// otherwise the texture composed_, which is copied to the screen at the end. The damage starts as
// the old and new bounds of the changed commands, may grow to take in whole commands, and is then
// painted from the background up.
bool SdlBackend::RedrawChanges(const DrawList& list, size_t layer) {
    const bool onScreen = screenKept_ == ScreenKept::Yes;
    if (composed_ && (onScreen || composedW_ != width_ || composedH_ != height_)) {
        SDL_DestroyTexture(composed_);
        composed_ = nullptr;
        composedValid_ = false;
    }
    if (!composed_ && !onScreen) {
        // The screen's own format, so that blending onto it gives what blending onto the screen
        // would (the software renderer's blitters differ by the format they write).
        Uint32 format = SDL_PIXELFORMAT_ARGB8888;
        if (softwareRenderer_) format = surface_ ? surface_->format->format : SDL_GetWindowPixelFormat(window_);
        composed_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, width_, height_);
        if (!composed_) return false;
        SDL_SetTextureBlendMode(composed_, SDL_BLENDMODE_NONE);
        composedW_ = width_;
        composedH_ = height_;
        composedValid_ = false;
    }
    const size_t count = list.commands.size() - layer;
    // Without one digest per widget command nothing can be compared: this frame is drawn whole and
    // the next one can't build on it.
    const bool known = list.overlayDigests.size() == count;
    // An uncovered or resized window has lost the picture on it.
    const bool kept = known && composedValid_ && composedScene_ == list.sceneSignature && !(onScreen && exposed_);
    bounds_.resize(count);
    SDL_Rect damage{0, 0, 0, 0};
    for (size_t i = 0; i < count; ++i) {
        // Commands are matched by position, so one inserted at the front makes those behind it be
        // compared with their former neighbours.
        const bool same = kept && i < composedDigests_.size() && composedDigests_[i] == list.overlayDigests[i];
        bounds_[i] = same ? composedBounds_[i] : BoundsOf(list.commands[layer + i]);
        if (same) continue;
        damage = Union(damage, bounds_[i]);
        // The old place has to be repainted as well as the new: a widget that moves from x 10..20
        // to 40..50 damages 10..50, or its former picture would stay behind.
        if (kept && i < composedBounds_.size()) damage = Union(damage, composedBounds_[i]);
    }
    for (size_t i = count; kept && i < composedBounds_.size(); ++i) damage = Union(damage, composedBounds_[i]);
    const SDL_Rect screen{0, 0, width_, height_};
    damage = Intersection(damage, screen);
    // Where clipping a draw changes the pixels of the rest of it, the part redrawn takes in the
    // whole of every such command it reaches, so that each is drawn as a whole frame draws it.
    for (bool grown = kept; grown;) {
        // Growing can reach further commands, so the pass repeats until nothing is added. It ends
        // because the damage only grows and is bounded by the screen.
        grown = false;
        for (size_t i = 0; i < count && !Empty(damage); ++i) {
            const SDL_Rect& b = bounds_[i];
            if (Contains(damage, Intersection(b, screen)) || Empty(Intersection(b, damage))) continue;
            if (!ClipChangesPixels(list.commands[layer + i])) continue;
            damage = Intersection(Union(damage, b), screen);
            grown = true;
        }
    }
    // What lies under the widgets: the kept 3D layer, or the clear colour.
    auto background = [&](const SDL_Rect* r) {
        if (layer > 0) {
            SDL_RenderCopy(renderer_, sceneLayer_, r, r);
            return;
        }
        SDL_SetRenderDrawColor(renderer_, 24, 30, 38, 255);
        if (!r) {
            SDL_RenderClear(renderer_);
            return;
        }
        // SDL_RenderClear ignores the clip and would wipe the whole target, so a part is filled as
        // a rectangle. Blending is off for the fill only, as the widgets drawn next depend on it.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer_, r);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    };
    // A change over most of the screen costs less drawn whole.
    const bool partial = kept && static_cast<long>(damage.w) * damage.h * 3 < static_cast<long>(width_) * height_;
    if (!partial || !Empty(damage)) {
        if (!onScreen && SDL_SetRenderTarget(renderer_, composed_) != 0) return false;
        if (partial) {
            SDL_RenderSetClipRect(renderer_, &damage);
            background(&damage);
            RenderCommands(list, layer, list.commands.size(), &damage, &bounds_);
        } else {
            SDL_RenderSetClipRect(renderer_, nullptr);
            background(nullptr);
            RenderCommands(list, layer, list.commands.size());
            composedWhole_ = true;
        }
        if (!onScreen) SDL_SetRenderTarget(renderer_, nullptr);
    }
    partialFrames_ += partial;
    composedValid_ = known;
    composedScene_ = list.sceneSignature;
    composedDigests_.assign(list.overlayDigests.begin(), list.overlayDigests.end());
    composedBounds_.assign(bounds_.begin(), bounds_.end());
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Copied even when nothing changed, since the screen isn't known to have kept the last frame.
    if (!onScreen) SDL_RenderCopy(renderer_, composed_, nullptr, nullptr);
    return true;
}

// Finds or makes the texture of one text run. Null means no font and an entry without a texture
// means the text couldn't be rendered, so callers must check for both. The colour isn't in the key
// because DrawText tints the texture, so one serves every colour.
SdlBackend::CachedTexture* SdlBackend::RunTexture(const TextRunCommand& run) {
    const int style = (run.bold ? 1 : 0) | (run.italic ? 2 : 0);
    const int size = static_cast<int>(std::lround(run.size));
    const int decoration = (run.underline ? TTF_STYLE_UNDERLINE : 0) | (run.strike ? TTF_STYLE_STRIKETHROUGH : 0);
    // The style fills the two low bits and the decoration is shifted above them: bold italic
    // underlined is 3 | (4 << 2) = 19.
    CachedTexture& t = textCache_[std::make_tuple(style | (decoration << 2), size, run.text)];
    t.lastUsed = frames_;
    if (t.texture) return &t;
    TTF_Font* font = fonts_->Get(style, size);
    if (!font) return nullptr;
    SDL_Surface* s = fonts_->Render(run.text, style, size, decoration);
    if (!s) return &t;
    t.texture = SDL_CreateTextureFromSurface(renderer_, s);
    t.w = s->w;
    t.h = s->h;
    SDL_FreeSurface(s);
    if (t.texture) SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    return &t;
}

// Gives the screen pixels a command can touch, cut to its clip. It must follow the Draw methods
// closely: a box too small leaves old pixels standing, while one too large only costs time. What
// draws nothing, such as an unknown sprite or an empty text, gives an empty rectangle.
SDL_Rect SdlBackend::BoundsOf(const DrawCommand& cmd) {
    Box box;
    const Rotation& r = cmd.rotation;
    auto mesh = [&](const MeshCommand& m) {
        for (const MeshVertex& v : m.Vertices()) box.Add(v.position);
    };
    std::visit(
        [&](const auto& item) {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, ShapeCommand>) {
                if (const SpriteStyle* style = Skin::Find(item.atlas, item.sprite)) {
                    Blank(scratchMesh_);  // the tessellation appends
                    TessellateShape(item, *style, scratchMesh_);
                    RotateMesh(r, scratchMesh_);
                    mesh(scratchMesh_);
                }
            }
            if constexpr (std::is_same_v<T, TextCommand>) {
                const float d = std::max(item.effectDistance.x, item.effectDistance.y);
                for (const TextRunCommand& run : item.runs) {
                    if (run.text.empty()) continue;
                    const CachedTexture* t = RunTexture(run);
                    if (!t || !t->texture) continue;
                    const float x = std::round(run.x), y = std::round(run.y);
                    const float w = static_cast<float>(t->w), h = static_cast<float>(t->h);
                    // The effect's offsets, every way, both cover the shadow and the outline.
                    const float e =
                        item.effect == TextCommand::Effect::None
                            ? 0.f
                            : std::max({d, std::abs(item.effectDistance.x), std::abs(item.effectDistance.y)}) + 1.f;
                    // For effectDistance (2, -1), e is 2 + 1 = 3, so a run of 40 by 16 is measured
                    // as 46 by 22. The extra pixel covers DrawText rounding position and offset
                    // together.
                    box.AddRect(x - e, y - e, w + 2 * e, h + 2 * e, r);
                }
            }
            if constexpr (std::is_same_v<T, ImageCommand> || std::is_same_v<T, RectCommand>) {
                box.AddRect(item.x, item.y, item.w, item.h, r);
            }
            if constexpr (std::is_same_v<T, MeshCommand>) mesh(item);
        },
        cmd.item);
    SDL_Rect bounds = box.Pixels();
    if (cmd.clip.enabled) bounds = Intersection(bounds, ClipOf(cmd.clip));
    return bounds;
}

bool SdlBackend::ClipChangesPixels(const DrawCommand& cmd) const {
    // A clip only cuts fragments away when the rasteriser is a graphics library's.
    if (!softwareRenderer_) return false;
    // Tested before the kind, as a turned rectangle or text is drawn through DrawTurnedQuad and
    // loses the exactness the cases below count on.
    if (cmd.rotation.Any()) return true;
    if (std::holds_alternative<RectCommand>(cmd.item)) return false;
    // Text runs are copied pixel for pixel.
    if (std::holds_alternative<TextCommand>(cmd.item)) return false;
    return true;
}

// An image whose texture can't be made drops the mesh, rather than showing it in bare vertex
// colours. A null or empty image means a mesh without a texture.
void SdlBackend::DrawMesh(const MeshCommand& c) {
    if (c.Vertices().empty() || c.Indices().empty()) return;
    SDL_Texture* texture = nullptr;
    if (c.texture && !c.texture->Empty()) {
        texture = TextureOf(*c.texture);
        if (!texture) return;
    }
    DrawGeometry(texture, c);
}

void SdlBackend::DrawGeometry(SDL_Texture* texture, const MeshCommand& c) {
    if (texture) {
        // The cached texture may still carry the tint of an earlier copy. Here the vertices bring
        // the colour, so the mods go back to neutral.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    const std::vector<MeshVertex>& vertices = c.Vertices();
    const std::vector<int>& indices = c.Indices();
    std::vector<SDL_Vertex> v;
    v.reserve(vertices.size());
    for (const MeshVertex& m : vertices) {
        v.push_back({{m.position.x, m.position.y}, ToSdl(m.color), {m.uv.x, m.uv.y}});
    }
    SDL_RenderGeometry(renderer_, texture, v.data(), static_cast<int>(v.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

// Draws a rectangle turned about r.pivot, textured or plain. A texture first goes through SDL's
// own rotated copy; if that fails, or without a texture, the rectangle becomes a mesh with its
// colour in the vertices.
void SdlBackend::DrawTurnedQuad(SDL_Texture* texture, const SDL_FRect& rect, const glm::vec4& color,
                                const Rotation& r) {
    if (texture) {
        // A turned picture is sampled between its pixels, so the edges inside it stay smooth
        // instead of stepping to the nearest pixel; straight draws keep their exact pixels. (The
        // software renderer leaves the picture's outer border hard.)
        const SDL_Color col = ToSdl(color);
        SDL_SetTextureColorMod(texture, col.r, col.g, col.b);
        SDL_SetTextureAlphaMod(texture, col.a);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        // SDL wants the pivot relative to the rectangle and the angle in degrees: a pivot at x 110
        // for a rectangle at x 100 gives 10, and an angle of pi / 2 gives 90.
        const SDL_FPoint centre{r.pivot.x - rect.x, r.pivot.y - rect.y};
        const double degrees = static_cast<double>(r.angle) * 180.0 / 3.14159265358979323846;
        const int drawn = SDL_RenderCopyExF(renderer_, texture, nullptr, &rect, degrees, &centre, SDL_FLIP_NONE);
        // The renderer reads the mode when it carries out its queue: carry this copy out first.
        SDL_RenderFlush(renderer_);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        if (drawn == 0) return;
    }
    MeshCommand quad;
    TessellateQuad(rect.x, rect.y, rect.w, rect.h, color, quad);
    RotateMesh(r, quad);
    DrawGeometry(texture, quad);
}

// Builds the mesh unturned and rotates it afterwards, the same steps BoundsOf measures with.
void SdlBackend::DrawShape(const ShapeCommand& c, const Rotation& r) {
    const SpriteStyle* style = Skin::Find(c.atlas, c.sprite);
    if (!style) return;
    MeshCommand mesh;
    TessellateShape(c, *style, mesh);
    RotateMesh(r, mesh);
    DrawMesh(mesh);
}

void SdlBackend::DrawRect(const RectCommand& c, const Rotation& r) {
    if (r.Any()) {
        DrawTurnedQuad(nullptr, {c.x, c.y, c.w, c.h}, c.color, r);
        return;
    }
    SDL_Color col = ToSdl(c.color);
    SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
    SDL_FRect rect{c.x, c.y, c.w, c.h};
    SDL_RenderFillRectF(renderer_, &rect);
}

// Keeps one texture per image id and makes it anew when the version or size differs, so pixels
// edited without Image::Touch() keep showing the old picture. Null means the texture couldn't be
// made; the entry stays empty and the next call tries again.
SDL_Texture* SdlBackend::TextureOf(const Image& img) {
    CachedTexture& t = imageCache_[img.Id()];
    if (!t.texture || t.version != img.Version() || t.w != img.Width() || t.h != img.Height()) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        t.texture =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, img.Width(), img.Height());
        if (!t.texture) return nullptr;
        // ABGR8888 names the channels from the top bits down, so on a little-endian machine its
        // bytes lie in memory as R, G, B, A, the order Image holds.
        SDL_UpdateTexture(t.texture, nullptr, img.Pixels().data(), img.Width() * 4);
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
        t.w = img.Width();
        t.h = img.Height();
        t.version = img.Version();
    }
    t.lastUsed = frames_;
    return t.texture;
}

void SdlBackend::DrawImage(const ImageCommand& c, const Rotation& r) {
    SDL_Texture* texture = TextureOf(*c.image);
    if (!texture) return;
    if (r.Any()) {
        DrawTurnedQuad(texture, {c.x, c.y, c.w, c.h}, c.tint, r);
        return;
    }
    SDL_Color col = ToSdl(c.tint);
    SDL_SetTextureColorMod(texture, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(texture, col.a);
    SDL_FRect dst{c.x, c.y, c.w, c.h};
    SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
}

// Goes over all runs twice, so that the effect of one run lies under the text of its neighbours. A
// run without a texture is passed over, while a missing font ends the whole command.
void SdlBackend::DrawText(const TextCommand& c, const Rotation& r) {
    for (int pass = 0; pass < 2; ++pass) {
        // First the effect (shadow or outline) in its colour, then the text.
        if (pass == 0 && c.effect == TextCommand::Effect::None) continue;
        for (const TextRunCommand& run : c.runs) {
            if (run.text.empty()) continue;
            CachedTexture* cached = RunTexture(run);
            if (!cached) return;
            if (!cached->texture) continue;
            CachedTexture& t = *cached;
            // The effect fades with its text: an effect alpha of 0.5 on a run of 0.5 gives 0.25.
            glm::vec4 color =
                pass == 0 ? glm::vec4(glm::vec3(c.effectColor), c.effectColor.a * run.color.a) : run.color;
            SDL_Color col = ToSdl(color);
            SDL_SetTextureColorMod(t.texture, col.r, col.g, col.b);
            SDL_SetTextureAlphaMod(t.texture, col.a);
            auto blit = [&](float dx, float dy) {
                SDL_FRect dst{std::round(run.x + dx), std::round(run.y + dy), static_cast<float>(t.w),
                              static_cast<float>(t.h)};
                if (r.Any()) {
                    // The run's texture as a turned quad; the effect's offsets turn with it.
                    DrawTurnedQuad(t.texture, dst, color, r);
                    return;
                }
                SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
            };
            if (pass == 1) {
                blit(0, 0);
            } else if (c.effect == TextCommand::Effect::Shadow) {
                blit(c.effectDistance.x, c.effectDistance.y);
            } else {
                // Eight copies, one to each side and corner at distance d, leave a rim around the
                // text drawn over them.
                float d = std::max(c.effectDistance.x, c.effectDistance.y);
                for (auto [dx, dy] :
                     {std::pair{-d, 0.f}, {d, 0.f}, {0.f, -d}, {0.f, d}, {-d, -d}, {d, d}, {-d, d}, {d, -d}}) {
                    blit(dx, dy);
                }
            }
        }
    }
}

// Gives textures back while the backend lives on; they are made again on demand by RunTexture,
// TextureOf and KeepSceneLayer. The zero signature marks the 3D layer as unfilled.
void SdlBackend::ReleaseCaches() {
    for (auto& [k, t] : textCache_) SDL_DestroyTexture(t.texture);
    textCache_.clear();
    for (auto& [k, t] : imageCache_) SDL_DestroyTexture(t.texture);
    imageCache_.clear();
    if (sceneLayer_) SDL_DestroyTexture(sceneLayer_);
    sceneLayer_ = nullptr;
    sceneLayerW_ = sceneLayerH_ = 0;
    sceneLayerSignature_ = 0;
}

// Sweeps on every 60th frame, so an entry goes 121 to 180 frames after its last use: with lastUsed
// 30 it stays at frame 120, aged 90, and goes at 180, aged 150. A widget standing still may not be
// drawn anew, so its texture can go too; the lookup makes it again when next needed.
void SdlBackend::EvictTextures() {
    // Texts not drawn for two seconds' worth of frames give their textures back.
    if (frames_ % 60 != 0) return;
    for (auto it = textCache_.begin(); it != textCache_.end();) {
        if (frames_ - it->second.lastUsed > 120) {
            SDL_DestroyTexture(it->second.texture);
            it = textCache_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = imageCache_.begin(); it != imageCache_.end();) {
        if (frames_ - it->second.lastUsed > 120) {
            SDL_DestroyTexture(it->second.texture);
            it = imageCache_.erase(it);
        } else {
            ++it;
        }
    }
}

// Reads the current render target, so it has to run after Render, with the screen as target. It
// copies every pixel back from the renderer, which is too slow for each frame.
Image SdlBackend::Capture() const {
    Image img(width_, height_);
    if (img.Empty()) return img;
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, img.Data(), width_ * 4);
    img.Touch();
    return img;
}

}  // namespace engine::render
