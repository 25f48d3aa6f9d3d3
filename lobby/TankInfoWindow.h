#pragma once
// TankInfoWindow: a small popup card (content "GUI/TankInfoWindow") showing one tank of the
// tank cache: class, level and name, six combat values with their bonuses, the premium bonuses,
// the passive ability and, for an owned tank in the lobby, a sell button whose confirmation
// asks the player to type the sell price. Two cards can be open side by side to compare the
// selected hangar tank with another. Cards are shown at once, outside the window queue and
// without the fade; any tap closes a fully shown card.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/WindowBase.h"
#include "net/ObjectInfo.h"

class TankInfoWindowInfo : public WindowInfoParams {
public:
    TankInfoWindowInfo(ObjectInfoRef pTankInfo, int pPriority);

    ObjectInfoRef tankInfo;  // read live, never copied
    glm::vec3 localPos{0.f};
    engine::Ptr<engine::GameObject> parent;
};
using TankInfoWindowInfoRef = std::shared_ptr<TankInfoWindowInfo>;

class TankInfoWindow : public WindowBase {
public:
    ENGINE_TYPE_NAME(TankInfoWindow)
    static constexpr const char* kTemplate = "GUI/TankInfoWindow";
    static constexpr const char* kSellLineTemplate = "GUI/SellConfirmLine";
    static constexpr int maxTankInfoWnd = 2;
    static std::array<engine::Ptr<TankInfoWindow>, maxTankInfoWnd> Instance;

    // One card per record (at most two; slot i shows record i). Returns slot 0's request; the
    // caller places the cards (Place) right after the call.
    static TankInfoWindowInfoRef Show(const std::vector<ObjectInfoRef>& pTanksInfo);
    // Sets the parent and local position of the request slot i shows.
    static void Place(int slot, engine::GameObject* parent, glm::vec3 localPos);
    // Whether a shown card displays a tank of that template; with none, whether any card shows.
    static bool IsTankInfoShown(const ObjectInfoRef& pInfo = nullptr);
    // Refreshes the first shown card (in slot order) of that tank.
    static void UpdateInfo(const ObjectInfoRef& pTankInfo);
    // Closes every shown card (pTankTemplateId < 0) or those of that template.
    static void Close(int32_t pTankTemplateId, bool pImmediately);
    // The text of one stat line: the base value (a range for damage), followed in green by the
    // value with the tank's flat and percent bonuses when it has any.
    static std::string tankInfoLineStr(const ObjectInfo& pTankInfo, ObjectProperty pTankProp);

    // ---- per card ----
    void UpdateInfo();
    void OnSellBtnClick();
    bool Lock() const override;
    void OnClose(engine::GameObject* go) override;
    void Close(bool pImmediately) override;
    const TankInfoWindowInfoRef& WndInfo() const { return wndInfo; }
    bool SkipClose() const { return skipClose; }

protected:
    void Awake() override;
    void Update() override;
    void initData(const WindowInfoRef& request) override;
    void applyData(const WindowInfoRef& request) override;

private:
    int baseDepth = -1;  // the card's own panel depth, before it is raised over a window
    engine::GameObject* find(std::string_view name) const;
    void setText(std::string_view name, const std::string& text);
    void composeText(std::string_view name, std::function<std::string()> compose);

    TankInfoWindowInfoRef wndInfo;
    bool skipClose = false;
    int slot = 0;
};
