// A shop card's tank model stands inside its picture frame: drawn whole within the frame's
// rectangle (the view would cut off what reaches past it) and big enough to be seen, for every
// tank the class filters bring onto the visible cards.
#include <gtest/gtest.h>

#include <variant>

#include "engine/frame/CameraView.h"
#include "engine/frame/Frame.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Widget.h"
#include "tests/lobby/ShopFixture.h"

namespace {

using namespace shoptest;

class ShopCardModel : public ShopWorld {};

TEST_F(ShopCardModel, EveryVisibleCardsModelLiesWhollyInsideItsFrame) {
    PlayAsNewGuest();
    ASSERT_TRUE(OpenShop("TanksTabChk"));
    engine::GameObject* filters = Helper::FindChild(Shop()->GetGameObject(), "FilterPanel");
    int checked = 0;
    for (const char* filter : {"AllTanks", "LightTanks", "MediumTanks", "HeavyTanks", "TDs", "SPGs"}) {
        SCOPED_TRACE(filter);
        Click(filters, filter);
        tw->RunFrames(30);  // the cards' models made and shown
        const engine::render::DrawList list = engine::frame::Compose(tw->GetWorld(), 1280, 720);
        for (TanksShopItem* card : Shop()->GridCards()) {
            auto* view = Helper::FindChild(card->GetGameObject(), "ModelView")->GetComponent<engine::frame::CameraView>();
            ASSERT_NE(view, nullptr);
            const engine::ui::Rect frame = view->ScreenRect();  // y up
            const float top = 720.f - frame.yMax, bottom = 720.f - frame.yMin;
            float xMin = 1e9f, xMax = -1e9f, yMin = 1e9f, yMax = -1e9f;
            for (const auto& c : list.commands) {
                if (c.source != view->InstanceId()) continue;
                const auto* mesh = std::get_if<engine::render::MeshCommand>(&c.item);
                if (!mesh) continue;
                for (const auto& v : mesh->Vertices()) {
                    xMin = std::min(xMin, v.position.x), xMax = std::max(xMax, v.position.x);
                    yMin = std::min(yMin, v.position.y), yMax = std::max(yMax, v.position.y);
                }
            }
            if (xMax < xMin) continue;  // a card out of the list's view draws nothing
            ++checked;
            SCOPED_TRACE(card->GetGameObject()->Name() + " model " +
                         std::to_string(card->TankInfo()->GetIntProperty(ObjectProperty::ModelId)));
            EXPECT_GE(xMin, frame.xMin) << "past the left edge";
            EXPECT_LE(xMax, frame.xMax) << "past the right edge";
            EXPECT_GE(yMin, top) << "past the top";
            EXPECT_LE(yMax, bottom) << "past the bottom";
            EXPECT_GE(xMax - xMin, 0.5f * frame.Width()) << "too small to be seen";
        }
    }
    EXPECT_GE(checked, 6) << "the filters showed fewer drawn cards than expected";
}

}  // namespace
