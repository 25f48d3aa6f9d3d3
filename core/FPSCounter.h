#pragma once
// The frame counter the debug command shows: the frames per second over the last half second
// of real time, in the label on its object.
#include "engine/scene/Component.h"

class FPSCounter : public engine::Component {
public:
    ENGINE_TYPE_NAME(FPSCounter)
    float updateInterval = 0.5f;
    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Update() override;

private:
    double windowStart = -1;
    int frames = 0;
};
