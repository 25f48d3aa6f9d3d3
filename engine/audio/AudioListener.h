#pragma once
// The ear of the scene: its object's position is where battle sounds are measured
// from. One listener is in effect: the one enabled last; enabling a second one
// while another is enabled warns and moves the ear to the new one.
#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine::audio {

class AudioListener : public Component {
public:
    ENGINE_TYPE_NAME(AudioListener)
    ~AudioListener() override;

    // The listener in effect, or null.
    static AudioListener* Current();
    glm::vec3 Position() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine::audio
