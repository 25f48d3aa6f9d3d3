/*
 * Draws 3D models as a widget by appending projected mesh commands to the interface's draw list.
 * Deserialize only stores the camera's name, UpdateLayout turns it into camera_ once the object
 * exists, and Fill computes the visible rectangle, picks a projection and has SceneRenderer append
 * the commands.
 */
#include "engine/frame/CameraView.h"

#include <algorithm>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/SceneRenderer.h"

namespace engine::frame {

ENGINE_COMPONENT_NAMED(engine::frame::CameraView, "CameraView", CameraView)

void CameraView::SetCamera(scene3d::Camera* camera) {
    camera_ = camera;
    // Dropping the name stops UpdateLayout from looking it up again, so SetCamera(nullptr) really
    // switches to the interface's projection.
    cameraName_.clear();
}
scene3d::Camera* CameraView::GetCamera() const { return camera_.Get(); }
void CameraView::SetContent(GameObject* content) { content_ = content; }
GameObject* CameraView::Content() const { return content_ ? content_.Get() : GetGameObject(); }

void CameraView::UpdateLayout() {
    // A camera named in content may be made after the view.
    if (camera_ || cameraName_.empty()) return;
    if (GameObject* go = GetGameObject()->GetWorld().Find(cameraName_)) camera_ = go->GetComponent<scene3d::Camera>();
}

void CameraView::Fill(const ui::DrawContext& ctx) const {
    const int width = ctx.list.width, height = ctx.list.height;
    if (width <= 0 || height <= 0) return;
    // A view that names a camera draws nothing while the camera is missing or switched off.
    scene3d::Camera* camera = camera_.Get();
    if ((camera_ || !cameraName_.empty()) && (!camera || !camera->IsActiveAndEnabled())) return;
    const ui::Rect screen = ScreenRect();
    // Window pixels, y down.
    float x0 = screen.xMin, y0 = static_cast<float>(height) - screen.yMax;
    // The flip swaps the edges: with height 1080, yMax 1000 and yMin 800 give y0 = 80 and y1 =
    // 280.
    float x1 = screen.xMax, y1 = static_cast<float>(height) - screen.yMin;
    if (ctx.clip.enabled) {
        x0 = std::max(x0, ctx.clip.x), y0 = std::max(y0, ctx.clip.y);
        x1 = std::min(x1, ctx.clip.x + ctx.clip.w), y1 = std::min(y1, ctx.clip.y + ctx.clip.h);
    }
    if (x1 <= x0 || y1 <= y0) return;
    const render::ClipRect clip{true, x0, y0, x1 - x0, y1 - y0};
    glm::mat4 viewProjection;
    bool orthographic = true;
    unsigned mask = ~0u;
    if (camera) {
        // The full rectangle, not the clipped one: a view half scrolled out shows half its picture
        // instead of a squeezed whole.
        const glm::vec4 rect{screen.xMin, static_cast<float>(height) - screen.yMax, screen.Width(), screen.Height()};
        // Rounded to the nearest pixel and at least 1, so a width of 0.3 gives 1 and the camera
        // never gets a zero size.
        const int pictureW = std::max(1, static_cast<int>(rect.z + 0.5f));
        const int pictureH = std::max(1, static_cast<int>(rect.w + 0.5f));
        viewProjection = scene3d::SceneRenderer::InRect(camera->ViewProjection(pictureW, pictureH), rect, width, height);
        orthographic = camera->orthographic;
        mask = camera->cullingMask;
    } else {
        viewProjection = scene3d::SceneRenderer::InterfaceProjection(width, height);
    }
    const size_t first = ctx.list.commands.size();
    scene3d::SceneRenderer::ProjectView(InstanceId(), viewProjection, orthographic, width, height, Content(), mask, clip,
                                        ctx.list);
    // Stamps only the commands appended since first was taken; earlier ones belong to other
    // drawing.
    for (size_t i = first; i < ctx.list.commands.size(); ++i) ctx.list.commands[i].source = ctx.source;
}

void CameraView::Deserialize(content::Fields& fields) {
    Widget::Deserialize(fields);
    fields.Get("camera", cameraName_);
}

}  // namespace engine::frame
