#include "engine/scene3d/Light.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/render/Color.h"

namespace engine::scene3d {

ENGINE_COMPONENT(Light)

void Light::Deserialize(content::Fields& fields) {
    render::ReadColor(fields, "color", color);
    fields.Get("range", range);
    float value = intensity_;
    if (fields.Get("intensity", value)) SetIntensity(value);
}

}  // namespace engine::scene3d
