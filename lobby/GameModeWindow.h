#pragma once
// The game-mode window: the choice between a battle against the computer's tanks, five against
// five and a battle royale, opened by the lobby's play button. Its OK sends the fight request with
// the chosen mode and the selected tank. One instance per lobby scene, made with the lobby screen;
// within one stay in the lobby it opens on the mode chosen last.
#include <array>
#include <cstdint>

#include "core/WindowBase.h"

namespace engine::ui {
class Label;
class Toggle;
}  // namespace engine::ui

class GameModeWindow : public WindowBase {
public:
    ENGINE_TYPE_NAME(GameModeWindow)

    static constexpr int32_t PVE_MODE_BASE_ID = 100;
    static constexpr int32_t PVP_5x5_MODE_ID = 5;
    static constexpr int32_t PVP_BR_MODE_BASE_ID = 200;
    static constexpr int32_t PVP_BR_10_MODE_ID = 210;

    static engine::Ptr<GameModeWindow> Instance;

    // Asks for the window; nothing without an instance.
    static void Show();

    static bool IsPvE(int32_t mode) { return mode > PVE_MODE_BASE_ID && mode < PVP_BR_MODE_BASE_ID; }
    static bool IsPvP(int32_t mode) { return mode > 0 && mode < PVE_MODE_BASE_ID; }
    static bool IsBattleRoyal(int32_t mode) { return mode > PVP_BR_MODE_BASE_ID; }
    bool isPvE() const { return IsPvE(fightMode); }
    bool isPvP() const { return IsPvP(fightMode); }
    bool isBattleRoyal() const { return IsBattleRoyal(fightMode); }

    void OnOkClick();
    void OnClose(engine::GameObject* go) override;
    void OnGameModeChanged(bool on);

    int32_t fightMode = PVP_5x5_MODE_ID;
    int32_t fightScene = -1;
    bool needUpdateGameMode = false;
    // [0] PvE, [1] PvP, [2] battle royale.
    std::array<engine::Ptr<engine::ui::Toggle>, 3> gameModesChk;
    std::array<engine::Ptr<engine::ui::Label>, 3> descriptionLbl;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void applyData(const WindowInfoRef& request) override;

private:
    void updateGameMode();
};
