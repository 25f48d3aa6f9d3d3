#pragma once
// The codes both ends of the game-server link agree on. VoxanClient derives from
// this, so the tables read as VoxanClient::OperationCode and so on.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/Point.h"
#include "engine/peer/Messages.h"
#include "engine/peer/Value.h"
#include "net/ObjectProperty.h"

struct VoxanProtocol {
    // Operations the client sends (one byte).
    enum class OperationCode : uint8_t {
        Leave = 101,
        CombatLoadComplete = 102,
        EndTurn = 103,
        SetMoveMarker = 104,
        SetShootMarker = 105,
        LeaveCombat = 106,
        BuyOperation = 107,
        Service = 108,  // defined, never sent
        GameVersion = 109,
        CreateAccount = 110,
        Auth = 111,
        LobbyLoadComplete = 112,
        FightRequest = 113,
        GoLobby = 114,
        TankTemplateInfo = 115,
        TanksPrices = 116,
        ConsumesShop = 117,
        ConsumeTemplateInfo = 118,
        TankCombatKit = 119,
        ShopBuyOperation = 120,
        ShopSellOperation = 121,
        ChatMessage = 122,
        UseConsume = 123,
        SkillsOperation = 125,
        MissionsOperation = 126,
        ProfileInfo = 127,
        LeaderboardsInfo = 128,
        LeaderboardPage = 129,
        AchievementsOperation = 130,
        BindAccount = 131,
        MailOperation = 132,
        FriendsOperation = 133,
        PartyOperation = 134,
        ProfileOperation = 135,
        TutorialOperation = 136,
        KarmaVote = 139,
    };

    // Events the server sends (one byte); NoCodeSet marks no event.
    enum class EventCode : uint8_t {
        NoCodeSet = 0,
        KarmaUpdate = 149,
        LobbyConstants = 150,
        PartyNotification = 151,
        PlayersInfo = 152,
        PartyList = 153,
        FriendsNotification = 154,
        FriendsPartyUpdate = 155,
        FriendsInfo = 156,
        FriendsList = 157,
        MailReward = 158,
        MailMessagesList = 159,
        MailMessagesCount = 160,
        BindedAccounts = 161,
        AchievementUpdate = 162,
        AchievementsList = 163,
        LeaderboardPage = 164,
        LeaderboardsInfo = 165,
        ProfileInfo = 166,
        MissionReward = 167,
        MissionsList = 168,
        PremiumInfo = 169,
        ChatMessage = 171,
        ConsumesInStock = 172,
        ConsumeTemplateInfo = 173,
        ConsumesShop = 174,
        TanksPrices = 175,
        HangarTanksList = 176,
        TankTemplateInfo = 177,
        CreateItem = 178,
        Notification = 179,
        LobbyCreateSelf = 180,
        EnterLobby = 181,
        DiamondsPrices = 182,
        TutorialInfo = 183,
        GameVersion = 184,
        ItemsList = 185,
        CombatConstants = 186,
        ShowReady = 187,
        ShowLightZone = 188,
        CombatResults = 189,
        ShootResult = 190,
        MoveResult = 191,
        ShowShootMarker = 192,
        ShowMoveMarker = 193,
        RoundEnd = 194,
        RoundStart = 195,
        Destroy = 196,
        Update = 197,
        CreateOther = 198,
        CreateSelf = 199,
        CombatLoad = 200,
    };

    // Parameter keys (one byte). 1 to 50 carry object properties; 51 ends them and
    // is never sent; 249 to 255 are generic payload slots.
    enum class ParameterKey : uint8_t {
        Guid = 1,
        Name = 2,
        ModelId = 3,
        AvatarId = 4,
        TemplateId = 5,
        OwnerGuid = 6,
        Flags = 7,
        TeamNumber = 8,
        Level = 9,
        Experience = 10,
        LevelExperience = 11,
        BaseHealth = 12,
        Health = 13,
        MaxHealth = 14,
        BaseMinDamage = 15,
        BaseMaxDamage = 16,
        MinDamage = 17,
        MaxDamage = 18,
        BaseSpeed = 19,
        Speed = 20,
        BaseTurnShots = 21,
        TurnShots = 22,
        BaseSightRange = 23,
        SightRange = 24,
        BaseShootRange = 25,
        ShootRange = 26,
        PositionX = 27,
        PositionY = 28,
        Money = 29,
        TargetGuid = 30,
        Silver = 31,
        Diamonds = 32,
        DamageShield = 33,
        Class = 34,
        LightShotRadius = 35,
        SplashShotRadius = 36,
        Damage = 37,
        DamagePct = 38,
        HealthPct = 39,
        RepairKit = 40,
        RepairKitPct = 41,
        CombatMoneyForRoundBonus = 42,
        SkillPoints = 43,
        State = 44,
        LightShotLifetime = 45,
        ObjectType = 46,
        DamageToNpcCoeff = 47,
        PassiveAbilityType = 48,
        PassiveAbilityParam = 49,
        DamageToHeavyCoeff = 50,
        MAX = 51,
        ParamObject = 249,
        ParamInt = 250,
        ParamIntArr = 251,
        ParamString = 252,
        ParamByteArr = 253,
        ParamObjectArr = 254,
        ParamObject2 = 255,
    };

    // The custom type code under which a map cell travels.
    static constexpr uint8_t PointTypeCode = 80;

    // Key to property; ObjectProperty::Max for the keys that carry no property.
    static ObjectProperty ConvertEnum(ParameterKey key);
    // An object event's parameters as rows of (property, value), in arrival order,
    // followed by the additional rows when given.
    static std::vector<engine::peer::Row> ConvertCreatePacketData(const engine::peer::ParameterMap& parameters,
                                                                   const std::vector<engine::peer::Row>* additional);
    // The map cell's wire form: X then Y, each a big-endian 32-bit integer.
    static void SerializePoint(const Point& point, engine::peer::Bytes& out);
    static std::optional<Point> DeserializePoint(std::span<const uint8_t> bytes);
};
