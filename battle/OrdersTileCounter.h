#pragma once
// TileAttackInfoView: shows a cell's shot counters on screen. The counter widget
// ("GUI/Battlefield/TileAttackInfo") sits on the cell's tile in the 3D map and keeps its two
// labels ("SelfAttackCountLbl", "OtherAttackCountLbl") switched off; this component draws
// their texts in the interface at the cell's projected position, own shots in gold, the
// allies' in blue, and hides them while the widget is back in its pool. The widget's half turn
// for the second side makes it read upright from that side's camera, which looks from the other
// end of the map; the screen text always stands upright to the camera, so it takes no turn.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine::ui {
class Label;
}

class TileAttackInfoView : public engine::Component {
public:
    ENGINE_TYPE_NAME(TileAttackInfoView)
    // The text the interface shows now (empty while hidden).
    std::string ShownText() const;

protected:
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Ptr<engine::ui::Label> screenLabel_;
};
