#pragma once
// What the reward, mail, missions and video reward windows need of the rest of the lobby: the
// consumables catalogue and its stock, the tank cache and hangar, premium time, the shop, the
// money panel's depth, the interface's atlases and the tutorial. One place, so that each window
// reads as its own rules and the neighbours' calls stay in one file. Main thread only.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/TextColorTheme.h"
#include "core/WindowTypes.h"
#include "engine/scene/Object.h"
#include "net/ObjectInfo.h"

class TooltipController;
class WindowBase;

namespace engine {
class GameObject;
namespace ui {
class Label;
class Sprite;
}
}  // namespace engine

// A consumable as the windows read it: the model id (-1 unknown, -2 requested, 0 or more
// described) and the strength that its description formats.
struct ConsumeView {
    int32_t modelId = -1;
    int32_t param = 0;
};

class RewardGrants {
public:
    // Tooltips that wait for templates, by template id.
    using TooltipMap = std::optional<std::map<int32_t, engine::Ptr<TooltipController>>>;
    // Every tooltip whose template has arrived gets its full text; then the map is dropped,
    // the ids still missing included. A tank counts as arrived from minTankModel on.
    static void RefreshConsumeTooltips(TooltipMap& map);
    static void RefreshTankTooltips(TooltipMap& map, int32_t minTankModel);
    // One request for every template id of the map (nothing for none or an empty map).
    static void RequestConsumeTemplates(const TooltipMap& map);
    static void RequestTankTemplates(const TooltipMap& map);

    // The window of the scene created from its content under the scene's root unless it is
    // there, shown with a request of the type for the lobby; false (logged) without one.
    static bool ShowLobbyWindow(std::string_view path, WindowType type);
    // A window's button in the lobby's menu: it blinks from the menu's start while hasNews holds
    // (keeping newsTab, the tab to open on), and the lobby's asking for the type shows the window
    // on the tab asked for. Connected once, when the process starts.
    struct LobbyMenuEntry {
        WindowType type;
        const char* button;
        bool (*hasNews)();
        const char* newsTab;
        void (*show)(const std::string& tab);
    };
    static bool JoinLobbyMenu(const LobbyMenuEntry& entry);

    // ---- Consumables ----
    // The catalogue's record (made on first use); none for an id of 0 or less.
    static std::optional<ConsumeView> Consume(int32_t pTemplId);
    static bool ExistConsume(int32_t pTemplId);
    // A record at -1 becomes -2 (requested): true when it did, so the caller asks for it once.
    static bool MarkConsumeRequested(int32_t pTemplId);
    static std::string ConsumeIconName(int32_t pTemplId);
    // "[D3832C]{name}[-]\n{description}", the description formatted with the record's Param.
    static std::string ConsumeTooltip(int32_t pTemplId);
    static void AddConsumeToStock(int32_t pTemplId, int32_t pCount);
    static void RequestConsumeTemplates(const std::vector<int32_t>& ids);

    // ---- Tanks and premium ----
    static ObjectInfoRef TankInfo(int32_t pTemplId);
    static std::string TankShortName(int32_t pTemplId);
    // "{class} {name}".
    static std::string TankTooltip(const ObjectInfo& tank);
    static void RequestTankTemplates(const std::vector<int32_t>& ids);
    static void AddTank(int32_t pTemplId);
    static void AddPremium(int32_t pSeconds);

    // ---- Screens ----
    static void ShowShop(std::string_view tabKey);
    // The price line of a purchase dialog: the gold icon and "{price text} [colour]{price}[-]",
    // white when the player's gold covers it, red when not. Not yet in any dialog.
    static engine::GameObject* PriceLine(bool haveMoney, int32_t price);
    static bool IsTutorial();
    static int MoneyPanelDepth();
    static void SetMoneyPanelDepth(int depth);
    // The sprite from the scene's interface atlas of that index (the atlas stays when the scene
    // names none), at its own pixel size.
    // Gives the label the colour theme (the controller is added when it has none).
    static void SetTheme(engine::ui::Label* label, TextColorTheme theme);
    static void SetSprite(engine::ui::Sprite* sprite, size_t atlasIndex, const std::string& name);
};
