// The lobby's tanks in 3D as a player meets them in a window: the selected tank's model turned by
// dragging over the centre panel, hidden while a window, the chat window or the tank's battle
// keeps it away, the cards' models kept through a rebuild and clipped by the strip as it
// scrolls, and a still lobby drawing no frame.
#include <gtest/gtest.h>

#include <variant>

#include "core/ClientEvents.h"
#include "core/GlobalSettings.h"
#include "engine/frame/CameraView.h"
#include "engine/frame/Frame.h"
#include "engine/scene3d/SceneRenderer.h"
#include "engine/render/DrawList.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Widget.h"
#include "lobby/HangarCamera.h"
#include "lobby/TankTypes.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using engine::GameObject;
using engine::peer::Value;

class TankModel : public lobbytest::LobbyWorld {
protected:
    void SetUp() override {
        window = engine::testing::TestWorld::Window{1280, 720};
        LobbyWorld::SetUp();
        // A player who closed the chat window last time: an open chat hides the tank model.
        GlobalSettings::SetBool("ShowChatWindow", false);
        PlayAsNewGuest();
        tw->RunFrames(30);  // the loading screen gone
    }
    GameObject* Holder() const { return Lobby::Instance->TankModel(); }
    float Yaw() const { return Holder()->GetTransform().LocalEulerAngles().y; }
    static engine::frame::CameraView* ViewOf(HangarItem* card) {
        return Helper::FindChild(card->GetGameObject(), "ModelView")->GetComponent<engine::frame::CameraView>();
    }
    engine::render::DrawList Frame() const { return engine::frame::Compose(tw->GetWorld(), 1280, 720); }
    // The mesh commands a view put into a frame.
    static std::vector<const engine::render::DrawCommand*> MeshesOf(const engine::render::DrawList& list, uint64_t view) {
        std::vector<const engine::render::DrawCommand*> out;
        for (const auto& c : list.commands)
            if (c.source == view && std::holds_alternative<engine::render::MeshCommand>(c.item)) out.push_back(&c);
        return out;
    }
    // Clicks reported to anything while `play` runs.
    int ClicksDuring(const std::function<void()>& play) {
        int clicks = 0;
        auto c = engine::ui::EventSystem::Events().Connect([&](GameObject*, engine::ui::UIEvent e) {
            clicks += e == engine::ui::UIEvent::Click ? 1 : 0;
        });
        play();
        engine::ui::EventSystem::Events().Disconnect(c);
        return clicks;
    }
};

TEST_F(TankModel, ADragOverTheCentrePanelTurnsTheModelAQuarterDegreeAUnitAndClicksNothing) {
    ASSERT_TRUE(Holder()->ActiveInHierarchy());
    ASSERT_EQ(Holder()->GetTransform().ChildCount(), 1u);
    EXPECT_NEAR(Yaw(), 35.f, 0.01f);
    struct Case {
        float dx;
        float turn;  // degrees about the vertical axis
    } cases[] = {{40.f, -10.f}, {-40.f, 10.f}, {120.f, -30.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        const float before = Yaw();
        int clicks = ClicksDuring([&] { ASSERT_TRUE(player->Drag("TankModelRotate", {c.dx, 0.f})); });
        EXPECT_NEAR(Yaw() - before, c.turn, 0.01f);
        EXPECT_EQ(clicks, 0) << "the release after a drag is no click";
    }
    // A press and release in place is a click, so the count above would have seen one.
    EXPECT_EQ(ClicksDuring([&] { player->ClickAt(glm::vec2(750.f, 300.f)); }), 1);
}

TEST_F(TankModel, WhileAWindowIsOpenTheModelIsHiddenAndADragTurnsNothing) {
    glm::vec2 centre;
    ASSERT_TRUE(player->Locate("TankModelRotate", &centre));
    ASSERT_TRUE(player->Click("Menu_settings"));
    ASSERT_TRUE(tw->RunUntil([] { return SceneManager::Instance->IsOpenWindow(); }, 120));
    tw->RunFrames(30);
    EXPECT_FALSE(Holder()->ActiveInHierarchy());
    const float before = Yaw();
    player->DragAt(centre, centre + glm::vec2(40.f, 0.f));
    EXPECT_FLOAT_EQ(Yaw(), before);
    // The hangar rebuilt meanwhile (a template or a purchase arrived) hides the strip.
    Lobby::Instance->needUpdateHangar = true;
    tw->RunFrames(2);
    GameObject* strip = Lobby::Instance->GetHangarCamera()->GetGameObject();
    EXPECT_FALSE(strip->ActiveSelf());
    // Closed, the model shows again where it stood, and so does the strip with its cards.
    player->PressKey(engine::KeyCode::Escape);
    ASSERT_TRUE(tw->RunUntil([] { return !SceneManager::Instance->IsOpenWindow(); }, 120));
    EXPECT_TRUE(Holder()->ActiveInHierarchy());
    EXPECT_FLOAT_EQ(Yaw(), before);
    EXPECT_TRUE(strip->ActiveSelf());
    EXPECT_TRUE(player->Locate(Cards()[1]->GetGameObject()));
}

TEST_F(TankModel, TheChatWindowAndTheTanksBattleHideTheModel) {
    ClientEvents::chatWindowShown.Emit(true);
    EXPECT_FALSE(Holder()->ActiveInHierarchy());
    // Selecting another tank while the chat is shown keeps it hidden.
    ASSERT_TRUE(player->Click(Cards()[1]->GetGameObject()));
    EXPECT_FALSE(Holder()->ActiveInHierarchy());
    ClientEvents::chatWindowShown.Emit(false);
    EXPECT_TRUE(Holder()->ActiveInHierarchy());

    // The selected tank goes into a battle: its model leaves the holder and the card, which
    // says so instead; back from it, both show again.
    HangarItem* card = Lobby::Instance->SelectedTank();
    auto setState = [&](TankState state) {
        Lobby::OnHangarTankPropertyUpdate(card->TemplateId(), {{Value::Int32(static_cast<int32_t>(ObjectProperty::State)),
                                                                Value::Int32(static_cast<int32_t>(state))}});
        tw->RunFrames(2);
    };
    setState(TankState::InCombat);
    EXPECT_FALSE(Holder()->ActiveInHierarchy());
    EXPECT_FALSE(card->unitGO->ActiveSelf());
    EXPECT_TRUE(MeshesOf(Frame(), ViewOf(card)->InstanceId()).empty());
    EXPECT_TRUE(Helper::FindChild(card->GetGameObject(), "tankStatusLbl")->ActiveSelf());
    EXPECT_EQ(Helper::FindChild(card->GetGameObject(), "tankStatusLbl")->GetComponent<engine::ui::Label>()->Text(),
              Helper::Localize("TankInCombat"));
    setState(TankState::Normal);
    EXPECT_TRUE(Holder()->ActiveInHierarchy());
    EXPECT_TRUE(card->unitGO->ActiveSelf());
    EXPECT_FALSE(MeshesOf(Frame(), ViewOf(card)->InstanceId()).empty());
}

TEST_F(TankModel, CardsKeepTheirModelsThroughARebuildAndTheStripClipsThem) {
    std::vector<HangarItem*> cards = Cards();
    ASSERT_EQ(cards.size(), 6u);
    std::vector<GameObject*> models;
    for (HangarItem* card : cards) models.push_back(card->unitGO.Get());
    Lobby::Instance->needUpdateHangar = true;
    tw->RunFrames(2);
    ASSERT_EQ(Cards(), cards);
    for (size_t i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i]->unitGO.Get(), models[i]) << i;
        EXPECT_EQ(ViewOf(cards[i])->Content(), models[i]) << i;
        EXPECT_TRUE(cards[i]->unitGO->GetTransform().IsChildOf(&ViewOf(cards[i])->GetTransform()));
    }

    // Where the strip shows cards, in window pixels (y down).
    auto* panel = Lobby::Instance->GetHangarCamera()->GetGameObject()->GetComponent<engine::ui::Panel>();
    ASSERT_NE(panel, nullptr);
    const engine::ui::Rect strip = panel->VisibleScreenRect();
    const float top = 720.f - strip.yMax, bottom = 720.f - strip.yMin;
    // At the top, then half a card down, then at the bottom: every model's drawing lies within
    // the strip, and a card wholly outside it draws nothing.
    const float h = Lobby::Instance->hangarItemHeight;
    for (float scrolled : {0.f, 0.5f * h, 2.f * h}) {
        SCOPED_TRACE(scrolled);
        Lobby::Instance->updateHangarCameraPos(Lobby::Instance->cameraTopLimit - scrolled);
        tw->RunFrames(1);
        const engine::render::DrawList list = Frame();
        int drawn = 0;
        for (HangarItem* card : cards) {
            const engine::ui::Rect r = ViewOf(card)->ScreenRect();
            const bool inside = r.yMin < strip.yMax && r.yMax > strip.yMin;
            const auto meshes = MeshesOf(list, ViewOf(card)->InstanceId());
            EXPECT_EQ(!meshes.empty(), inside) << card->ToString();
            for (const auto* m : meshes) {
                ASSERT_TRUE(m->clip.enabled);
                EXPECT_GE(m->clip.y, top - 0.01f);
                EXPECT_LE(m->clip.y + m->clip.h, bottom + 0.01f);
                for (const auto& v : std::get<engine::render::MeshCommand>(m->item).Vertices())
                    drawn += v.position.y > m->clip.y + m->clip.h || v.position.y < m->clip.y ? 1 : 0;
            }
        }
        if (scrolled == 0.5f * h) {
            EXPECT_GT(drawn, 0) << "half a card out, a model reaches past the strip and is cut";
        }
    }
}

TEST_F(TankModel, AStillLobbyDrawsNothingAndATurnDrawsOnlyWhileItTurns) {
    // The menu's attention blinks and the premium and offer clocks draw while they run; they are
    // not the models'.
    for (const char* b : {"Menu_daily", "Menu_profile", "Menu_messages", "Menu_talents"})
        Lobby::Instance->EnableBlinkingSprite(b, false);
    Helper::FindInScene("PremiumTimerPanel")->SetActive(false);
    Helper::FindInScene("SpecialOfferTimer")->GetTransform().Parent()->GetGameObject()->SetActive(false);
    tw->RunFrames(30);
    int drawn = 0;
    for (int i = 0; i < 60; ++i) {
        tw->RunFrames(1);
        drawn += tw->GetWorld().LastFrameDrawn() ? 1 : 0;
        EXPECT_EQ(engine::scene3d::SceneRenderer::LastFrame().projected, 0u);
    }
    EXPECT_EQ(drawn, 0);
    ASSERT_TRUE(player->Drag("TankModelRotate", {80.f, 0.f}, 8));
    tw->RunFrames(2);
    drawn = 0;
    for (int i = 0; i < 30; ++i) {
        tw->RunFrames(1);
        drawn += tw->GetWorld().LastFrameDrawn() ? 1 : 0;
    }
    EXPECT_EQ(drawn, 0) << "once turned, the model stands still again";
}

}  // namespace
