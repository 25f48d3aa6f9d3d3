#include "engine/frame/Frame.h"

#include "engine/scene/World.h"
#include "engine/scene3d/SceneRenderer.h"
#include "engine/ui/Canvas.h"

namespace engine::frame {

render::DrawList Compose(World& world, int width, int height) {
    render::DrawList list;
    list.width = width;
    list.height = height;
    scene3d::SceneRenderer::Project(width, height, list);
    ui::Canvas::AppendWidgets(world, list);
    return list;
}

void DrawFrame(World& world, render::Backend& backend) {
    if (!backend.ShowsFrames()) {
        backend.Draw(render::DrawList{});
        return;
    }
    backend.Draw(Compose(world, backend.Width(), backend.Height()));
}

}  // namespace engine::frame
