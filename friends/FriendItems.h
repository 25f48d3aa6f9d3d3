#pragma once
// The slots of the friends and party panel. FriendPartyBaseItem shows one known player (name,
// avatar or picture, the status lamp, the icon of the platform he plays on) and opens the menu of
// actions on him; FriendItem (the friends page) adds the favourite mark and the friend actions,
// PartyItem (the party page) the tank, its level, the leader mark and the party actions. A slot
// without a record shows an empty place. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "core/ContextMenuWindow.h"
#include "engine/scene/Component.h"
#include "friends/FriendsStorage.h"

namespace engine::ui {
class Label;
class Sprite;
class Texture;
}  // namespace engine::ui
namespace engine::render {
class Image;
}

class FriendPartyBaseItem : public engine::Component {
public:
    static constexpr size_t NameLength = 15;  // characters of the name the slot shows

    const GameFriendRef& Record() const { return friendInfo; }
    void SetPhoto(std::shared_ptr<engine::render::Image> pPhoto);
    virtual void UpdateInfo();
    void OnItemClick();
    void OnItemClickResult(const WindowInfoRef& pInfo);
    // The sprite of an account source's icon; "" (with a warning) for a source without one.
    static std::string socialNetworkIconName(AccountSource pSource);

    // For tests: whether the slot shows its lamp, and in which colour.
    bool LampShown() const;
    glm::vec4 LampColor() const;

protected:
    void Awake() override;
    void baseInit(const GameFriendRef& pRecord, std::shared_ptr<engine::render::Image> pPhoto);
    void UpdateAva();
    void UpdateSocNetworkIcon();
    void setStatusIconState(bool pState, const glm::vec4& pColor);
    virtual std::string contextMenuTopString(bool pOnline) const;
    virtual void initContextMenu(ContextMenuWindowInfo& pInfo, bool pOnline, bool pInIgnore);
    virtual void processContextMenuResult(const std::string& pResult);
    engine::GameObject* find(std::string_view name) const;

    GameFriendRef friendInfo;
    engine::Ptr<engine::GameObject> friendInfoGO, emptyItem;
    engine::Ptr<engine::ui::Sprite> avaIcon, statusIcon, socNetworkIcon;
    engine::Ptr<engine::ui::Label> nameLbl;
    engine::Ptr<engine::ui::Texture> photo;
};

class FriendItem : public FriendPartyBaseItem {
public:
    ENGINE_TYPE_NAME(FriendItem)
    void Init(const GameFriendRef& pRecord, std::shared_ptr<engine::render::Image> pPhoto);
    void UpdateInfo() override;

protected:
    void Awake() override;
    std::string contextMenuTopString(bool pOnline) const override;
    void initContextMenu(ContextMenuWindowInfo& pInfo, bool pOnline, bool pInIgnore) override;
    void processContextMenuResult(const std::string& pResult) override;

private:
    engine::Ptr<engine::GameObject> favoriteIcon;
};

class PartyItem : public FriendPartyBaseItem {
public:
    ENGINE_TYPE_NAME(PartyItem)
    void Init(const GameFriendRef& pRecord, std::shared_ptr<engine::render::Image> pPhoto, bool pLeader, int32_t pTankId,
              int32_t pTankLevel);
    void UpdateInfo() override;
    bool Leader() const;
    std::string TankText() const;

protected:
    void Awake() override;
    std::string contextMenuTopString(bool pOnline) const override;
    void initContextMenu(ContextMenuWindowInfo& pInfo, bool pOnline, bool pInIgnore) override;
    void processContextMenuResult(const std::string& pResult) override;

private:
    engine::Ptr<engine::ui::Label> levelLbl, tankName;
    engine::Ptr<engine::GameObject> lavrIconGO;
};
