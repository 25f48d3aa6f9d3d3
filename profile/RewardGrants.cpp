/*
 * Passes what the reward windows need on to the classes that own the consumables, tanks, shop and
 * lobby, and adds the checks each window would otherwise repeat: empty id lists are not sent, gift
 * counts below 1 are refused, absent sprites and panels are passed over. Nothing is stored here;
 * the stock, the records and the hangar belong to the classes called. A tooltip that lacks its
 * template takes three steps: the window collects it in a TooltipMap, a Request call sends the
 * map's ids, and a Refresh call writes the full texts and drops the map.
 */
#include "profile/RewardGrants.h"

#include "battle/Unit.h"
#include "core/ClientEvents.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TextThemeController.h"
#include "core/TooltipController.h"
#include "core/WindowBase.h"
#include "engine/scene/World.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Widget.h"
#include "lobby/ConsumesWindow.h"
#include "lobby/Lobby.h"
#include "lobby/ShopWindow.h"
#include "net/ClientManager.h"

namespace {

// Looked up by name on each call, so no pointer outlives a scene change. Null when the scene has
// no money panel.
engine::ui::Panel* MoneyPanel() {
    engine::GameObject* go = Helper::FindChild(SceneManager::sceneSpecificRoot.Get(), "MoneyPanel");
    if (!go) return nullptr;
    auto* panel = go->GetComponent<engine::ui::Panel>();
    if (!panel) {
        // The counters get a panel of their own on first use, at the depth they are drawn with.
        panel = go->AddComponent<engine::ui::Panel>();
        panel->SetDepth(5);
    }
    return panel;
}

}  // namespace

// The view is a copy of two fields: changing it does not reach the catalogue. MarkConsumeRequested
// is the way to change the model id from a window.
std::optional<ConsumeView> RewardGrants::Consume(int32_t pTemplId) {
    const ConsumeInfoRef info = ConsumesWindow::GetConsumeInfo(pTemplId);
    if (!info) return std::nullopt;
    return ConsumeView{info->modelId, info->Param};
}
bool RewardGrants::ExistConsume(int32_t pTemplId) { return ConsumesWindow::ExistConsumeInfo(pTemplId); }
bool RewardGrants::MarkConsumeRequested(int32_t pTemplId) {
    const ConsumeInfoRef info = ConsumesWindow::GetConsumeInfo(pTemplId);
    // Only a record still at -1 may change. One at -2 has been asked for already, and one at 0 or
    // more would lose its description state if it were overwritten.
    if (!info || info->modelId != ConsumeInfo::ModelUnknown) return false;
    info->modelId = ConsumeInfo::ModelRequested;
    return true;
}
std::string RewardGrants::ConsumeIconName(int32_t pTemplId) {
    const ConsumeInfoRef info = ConsumesWindow::GetConsumeInfo(pTemplId);
    // Without a record the name is worked out from the id alone, so an item gets an icon name
    // either way.
    return info ? info->ConsumeIconName() : ConsumeInfo::GetConsumeIconName(pTemplId);
}
std::string RewardGrants::ConsumeTooltip(int32_t pTemplId) {
    const std::string id = std::to_string(pTemplId);
    // With no record the default view supplies 0 as the strength, so the text can still be
    // formatted.
    const int32_t param = Consume(pTemplId).value_or(ConsumeView{}).param;
    return Log::FormatArgs("[D3832C]{0}[-]\n{1}", Helper::Localize("ConsumeName_" + id),
                           Log::FormatArgs(Helper::Localize("ConsumeDescription_" + id), param));
}
void RewardGrants::AddConsumeToStock(int32_t pTemplId, int32_t pCount) {
    // A gift only ever adds: a count below 1 from the server is refused.
    if (pCount < 1) {
        Log::warning("RewardGrants.AddConsumeToStock - a gift of {0} of consumable {1} is refused", pCount, pTemplId);
        return;
    }
    ConsumesWindow::AddConsumeToStock(pTemplId, pCount);
}
void RewardGrants::RequestConsumeTemplates(const std::vector<int32_t>& ids) {
    // An empty list means nothing is missing, so no message goes out. The TooltipMap overload
    // relies on this check for its own empty case.
    if (!ids.empty()) ClientManager::SendConsumeTemplateInfo(ids);
}

ObjectInfoRef RewardGrants::TankInfo(int32_t pTemplId) { return Lobby::GetTankInfo(pTemplId); }
std::string RewardGrants::TankShortName(int32_t pTemplId) { return Unit::GetUnitShortName(pTemplId); }
std::string RewardGrants::TankTooltip(const ObjectInfo& tank) {
    // The class number is part of the text key: a tank of class 2 takes its class name from
    // "TankClass_2".
    return Log::FormatArgs("{0} {1}", Helper::Localize("TankClass_" + std::to_string(tank.GetIntProperty(ObjectProperty::Class))),
                           tank.GetStringProperty(ObjectProperty::Name));
}
void RewardGrants::RequestTankTemplates(const std::vector<int32_t>& ids) {
    if (!ids.empty()) ClientManager::SendTankTemplateInfo(ids);
}
void RewardGrants::AddTank(int32_t pTemplId) {
    // The hangar exists in the lobby only; in any other game mode the call leaves everything as it
    // is.
    if (SceneManager::gameMode != GameMode::Lobby) return;
    const ObjectInfoRef tank = Lobby::GetTankInfo(pTemplId);
    if (!tank) return;
    // A tank the player owns already is not added again; a new one joins the hangar list at
    // once, so the rebuild shows its card before the server's next hangar list.
    if (Lobby::IsTankInHangar(tank)) return;
    // The list may not be there yet; then the tank is passed to the lobby alone.
    if (Lobby::hangarTanksInfo) {
        Lobby::hangarTanksInfo->push_back(tank);
    }
    Lobby::AddTank(pTemplId);
}
void RewardGrants::AddPremium(int32_t pSeconds) { Lobby::AddPremium(pSeconds); }

void RewardGrants::ShowShop(std::string_view tabKey) { ShopWindow::Show(std::string(tabKey)); }
// The line is created without a parent, so the caller has to place it in its dialog and owns it
// from then on. Null when there is no current world.
engine::GameObject* RewardGrants::PriceLine(bool haveMoney, int32_t price) {
    engine::World* world = engine::World::Current();
    if (!world) return nullptr;
    engine::GameObject* line = world->CreateGameObject("BuyForMsgLine");
    Helper::SetLayer(line, "UI");
    engine::GameObject* icon = world->CreateGameObject("moneyIcon");
    // KeepLocal makes the positions relative to the line: the icon stays 150 to the left of the
    // line's origin wherever the dialog puts it.
    icon->GetTransform().SetParent(&line->GetTransform(), engine::Placement::KeepLocal);
    icon->GetTransform().SetLocalPosition({-150.f, 0.f, 0.f});
    auto* sprite = icon->AddComponent<engine::ui::Sprite>();
    sprite->SetAtlas("Rewards");
    sprite->SetSpriteName("icon_gold");
    sprite->SetSize(48, 48);
    sprite->SetDepth(30);
    engine::GameObject* text = world->CreateGameObject("text");
    text->GetTransform().SetParent(&line->GetTransform(), engine::Placement::KeepLocal);
    auto* label = text->AddComponent<engine::ui::Label>();
    label->SetSize(260, 50);
    label->SetFontSize(40);
    label->SetDepth(30);
    // For a price of 500 that the player cannot pay, the text ends in "[ff0000]500[-]"; the
    // closing tag keeps the colour to the number.
    label->SetText(Log::FormatArgs("{0} [{1}]{2}[-]", Helper::Localize("ShopBuyWindow_Text2"), haveMoney ? "ffffff" : "ff0000", price));
    // Set again because the icon and the text were attached after the first call.
    Helper::SetLayer(line, "UI");
    return line;
}

bool RewardGrants::IsTutorial() { return ClientQueries::IsTutorial(); }

int RewardGrants::MoneyPanelDepth() {
    engine::ui::Panel* panel = MoneyPanel();
    // The fallback equals the depth MoneyPanel gives a panel it adds, so a caller that saves and
    // restores the depth gets a usable number in a scene without the panel.
    return panel ? panel->Depth() : 5;
}
void RewardGrants::SetMoneyPanelDepth(int depth) {
    if (engine::ui::Panel* panel = MoneyPanel()) panel->SetDepth(depth);
}

void RewardGrants::SetSprite(engine::ui::Sprite* sprite, size_t atlasIndex, const std::string& name) {
    if (!sprite) return;
    if (SceneManager* m = SceneManager::Instance.Get(); m && atlasIndex < m->guiAtlases.size())
        sprite->SetAtlas(m->guiAtlases[atlasIndex]);
    sprite->SetSpriteName(name);
    // Must follow the atlas and the name, since the size is taken from the sprite they select. A
    // caller that wants another size sets it after this call.
    sprite->MakePixelPerfect();
}

void RewardGrants::RefreshConsumeTooltips(TooltipMap& map) {
    if (!map) return;
    for (const auto& [id, tooltip] : *map) {
        const std::optional<ConsumeView> c = Consume(id);
        // A record at -1 or -2 is still without its description, so its tooltip keeps the short
        // text. The tooltip itself is tested too, as its item may be gone by the time the answer
        // arrives.
        if (c && c->modelId >= 0 && tooltip) tooltip->SetTipString(ConsumeTooltip(id));
    }
    // If the map held ids 5 and 8 and only 5 was described, 5 has its text now and 8 keeps the
    // short one; later calls return at the top until the window makes a new map.
    map.reset();
}

void RewardGrants::RefreshTankTooltips(TooltipMap& map, int32_t minTankModel) {
    if (!map) return;
    for (const auto& [id, tooltip] : *map) {
        ObjectInfoRef tank = TankInfo(id);
        if (tank && tank->GetIntProperty(ObjectProperty::ModelId) >= minTankModel && tooltip) tooltip->SetTipString(TankTooltip(*tank));
    }
    map.reset();
}

namespace {
// The ids come out in ascending order and without duplicates, as they are the keys of a std::map.
// An unset map gives an empty list.
std::vector<int32_t> Ids(const RewardGrants::TooltipMap& map) {
    std::vector<int32_t> ids;
    if (map)
        for (const auto& [id, _] : *map) ids.push_back(id);
    return ids;
}
}  // namespace

void RewardGrants::RequestConsumeTemplates(const TooltipMap& map) { RequestConsumeTemplates(Ids(map)); }
void RewardGrants::RequestTankTemplates(const TooltipMap& map) { RequestTankTemplates(Ids(map)); }

bool RewardGrants::ShowLobbyWindow(std::string_view path, WindowType type) {
    engine::GameObject* go = Helper::CreateChild(SceneManager::sceneSpecificRoot.Get(), path, true);
    // The lookup is by the base type, so one function serves every window class. Both a missing
    // object and an object without a window end in the error below.
    WindowBase* window = go ? go->GetComponent<WindowBase>() : nullptr;
    if (!window) {
        Log::error("RewardGrants.ShowLobbyWindow - there is no window '{0}' in this scene", path);
        return false;
    }
    window->Show(std::make_shared<WindowInfoParams>(type, SceneTypeFlags::Lobby, WindowInfoFlags::RemoveAfterChangeScene, 0));
    return true;
}

bool RewardGrants::JoinLobbyMenu(const LobbyMenuEntry& entry) {
    // The entry is captured by value, so the caller's copy may go away, but its button and newsTab
    // pointers must stay valid for the whole run. hasNews is asked each time the menu is built,
    // not at connection. A second call with the same entry would show its window twice.
    ClientEvents::lobbyMenuBuilt.Connect([entry] {
        Lobby* lobby = Lobby::Instance.Get();
        if (lobby && entry.hasNews()) lobby->EnableBlinkingSprite(entry.button, true, entry.newsTab);
    });
    ClientEvents::windowAsked.Connect([entry](WindowType type, const std::string& tab) {
        if (type == entry.type) entry.show(tab);
    });
    return true;
}

void RewardGrants::SetTheme(engine::ui::Label* label, TextColorTheme theme) {
    if (!label) return;
    auto* controller = label->GetGameObject()->GetComponent<TextThemeController>();
    if (!controller) controller = label->GetGameObject()->AddComponent<TextThemeController>();
    controller->SetTextColorTheme(theme);
    // Applied at once, so the label does not keep its former colour after the theme is changed.
    controller->UpdateTextColor();
}
