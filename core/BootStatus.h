#pragma once
// The component of the boot scene: reports that the frame loop runs, until the
// start-up scenes replace it.
#include "engine/scene/Component.h"

class BootStatus : public engine::Component {
public:
    ENGINE_TYPE_NAME(BootStatus)
    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Start() override;

private:
    engine::Routine report();
    float reportEverySeconds = 1.f;
};
