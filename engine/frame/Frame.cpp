#include "engine/frame/Frame.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/scene3d/SceneRenderer.h"
#include "engine/ui/Canvas.h"

namespace engine::frame {

render::DrawList Compose(World& world, int width, int height) {
    render::DrawList list;
    Compose(world, width, height, list);
    return list;
}

void Compose(World& world, int width, int height, render::DrawList& list) {
    list.Recycle();
    list.width = width;
    list.height = height;
    scene3d::SceneRenderer::Project(width, height, list);
    list.sceneCommands = list.commands.size();
    ui::Canvas::AppendWidgets(world, list);
}

namespace {

// A digest of the bytes of plain values, eight at a time: the list of a battle carries tens of
// thousands of vertices, and a digest byte by byte took most of the frame. Every step is a
// bijection of the state for a given word, so two inputs that differ in one word never meet.
struct Digest {
    uint64_t h = 1469598103934665603ull;
    static uint64_t Mix(uint64_t s, uint64_t w) { return (std::rotl(s, 5) ^ w) * 0x9E3779B97F4A7C15ull; }
    void Word(uint64_t w) { h = Mix(h, w); }
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        // Long runs (vertices) in four lanes, whose steps do not wait for one another; folding
        // them in is again a bijection of each.
        if (n >= 64) {
            uint64_t lane[4] = {h, h ^ 1, h ^ 2, h ^ 3};
            for (; n >= 32; b += 32, n -= 32) {
                uint64_t w[4];
                std::memcpy(w, b, 32);
                for (int k = 0; k < 4; ++k) lane[k] = Mix(lane[k], w[k]);
            }
            for (uint64_t l : lane) Word(l);
        }
        for (; n >= 8; b += 8, n -= 8) {
            uint64_t w;
            std::memcpy(&w, b, 8);
            Word(w);
        }
        if (n > 0) {
            uint64_t w = 0;
            std::memcpy(&w, b, n);
            Word(w ^ (static_cast<uint64_t>(n) << 56));
        }
    }
    template <typename T>
    void Add(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&v, sizeof v);
    }
    void Add(const std::string& s) {
        Add(s.size());
        Bytes(s.data(), s.size());
    }
    void Add(const std::shared_ptr<const render::Image>& image) {
        Add(image ? image->Id() : 0);
        Add(image ? image->Version() : 0);
    }
};

void AddCommand(Digest& d, const render::ShapeCommand& c) {
    d.Add(c.x), d.Add(c.y), d.Add(c.w), d.Add(c.h), d.Add(c.atlas), d.Add(c.sprite), d.Add(c.tint);
    d.Add(c.type), d.Add(c.fill), d.Add(c.fillAmount), d.Add(c.invertFill), d.Add(c.scale);
}
void AddCommand(Digest& d, const render::TextCommand& c) {
    d.Add(c.runs.size());
    for (const render::TextRunCommand& r : c.runs) {
        d.Add(r.text), d.Add(r.x), d.Add(r.y), d.Add(r.size), d.Add(r.color);
        d.Add(r.bold), d.Add(r.italic), d.Add(r.underline), d.Add(r.strike);
    }
    d.Add(c.effect), d.Add(c.effectColor), d.Add(c.effectDistance);
}
void AddCommand(Digest& d, const render::ImageCommand& c) {
    d.Add(c.image), d.Add(c.x), d.Add(c.y), d.Add(c.w), d.Add(c.h), d.Add(c.tint);
}
void AddCommand(Digest& d, const render::RectCommand& c) {
    d.Add(c.x), d.Add(c.y), d.Add(c.w), d.Add(c.h), d.Add(c.color);
}
void AddCommand(Digest& d, const render::MeshCommand& c) {
    // Floats only, so no padding whose bytes would be undefined.
    static_assert(sizeof(render::MeshVertex) == 8 * sizeof(float));
    const std::vector<render::MeshVertex>& vertices = c.Vertices();
    const std::vector<int>& indices = c.Indices();
    d.Add(vertices.size());
    d.Add(indices.size());
    d.Add(c.contentKey);
    if (c.contentKey == 0) {
        if (!vertices.empty()) d.Bytes(vertices.data(), vertices.size() * sizeof(render::MeshVertex));
        if (!indices.empty()) d.Bytes(indices.data(), indices.size() * sizeof(int));
    }
    d.Add(c.texture);
}

}  // namespace

namespace {

void AddCommand(Digest& d, const render::DrawCommand& command) {
    d.Add(command.item.index());
    std::visit([&](const auto& c) { AddCommand(d, c); }, command.item);
    d.Add(command.clip.enabled), d.Add(command.clip.x), d.Add(command.clip.y), d.Add(command.clip.w);
    d.Add(command.clip.h);
    d.Add(command.rotation.angle), d.Add(command.rotation.pivot.x), d.Add(command.rotation.pivot.y);
}

void AddCommands(Digest& d, const render::DrawList& list, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) AddCommand(d, list.commands[i]);
}

// 0 stands for "nothing on screen yet" (and for an unknown layer).
uint64_t NonZero(uint64_t h) { return h == 0 ? 1 : h; }

// The whole list's digest and, on the way, that of its 3D layer (the size and the first
// sceneCommands commands) and each later command's own digest, which the whole one folds in (a
// backend that keeps the last picture redraws only where one of those changed).
uint64_t Signatures(const render::DrawList& list, uint64_t* scene, std::vector<uint64_t>* digests) {
    Digest d;
    const size_t layer = std::min(list.sceneCommands, list.commands.size());
    d.Add(list.width), d.Add(list.height), d.Add(layer);
    AddCommands(d, list, 0, layer);
    if (scene) *scene = NonZero(d.h);
    d.Add(list.commands.size());
    if (digests) digests->clear();
    for (size_t i = layer; i < list.commands.size(); ++i) {
        Digest one;
        AddCommand(one, list.commands[i]);
        if (digests) digests->push_back(one.h);
        d.Word(one.h);
    }
    return NonZero(d.h);
}

}  // namespace

uint64_t Signature(const render::DrawList& list) { return Signatures(list, nullptr, nullptr); }

uint64_t Digests(render::DrawList& list) { return Signatures(list, &list.sceneSignature, &list.overlayDigests); }

uint64_t SceneSignature(const render::DrawList& list) {
    uint64_t scene = 0;
    Signatures(list, &scene, nullptr);
    return scene;
}

bool DrawFrame(World& world, render::Backend& backend, uint64_t& lastSignature, render::DrawList& list) {
    if (!backend.ShowsFrames()) {
        backend.Draw(render::DrawList{});
        return true;
    }
    Compose(world, backend.Width(), backend.Height(), list);
    const uint64_t signature = Digests(list);
    if (signature == lastSignature && !Input::AnyEventThisFrame() && !backend.WantsFrame()) return false;
    backend.Draw(list);
    lastSignature = signature;
    return true;
}

}  // namespace engine::frame
