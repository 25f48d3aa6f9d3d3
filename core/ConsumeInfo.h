#pragma once
// ConsumeInfo: one consumable template as the client knows it. Every holder of a template id
// shares the one record of the catalogue (ConsumeInfo::Get), so a description or a stock change
// is seen at once by the lobby panel, the kit window, the battle panel and the reward windows.
//
// The catalogue is process-wide state made on first use and never cleared: it survives scene
// changes and a new log-in, and the server's later events overwrite what it holds. Main thread
// only.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

// The kind of a consumable's effect; the client uses it for ordering and for the rule that a kit
// holds at most one consumable of each kind.
enum class ConsumeType : int32_t {
    None = 0,
    TurnShots = 1,
    Speed = 2,
    RestoreHP = 3,
    DamageBonus = 4,
    SightRange = 5,
    ShootRange = 6,
    LightShotRadius = 7,
    DamageShield = 8,
};

class ConsumeInfo;
using ConsumeInfoRef = std::shared_ptr<ConsumeInfo>;

class ConsumeInfo {
public:
    // modelId: -1 nothing known and not requested, -2 requested, 0 or more described.
    static constexpr int32_t ModelUnknown = -1, ModelRequested = -2;

    explicit ConsumeInfo(int32_t pTemplId) : templateId(pTemplId) {}

    const int32_t templateId;
    int32_t modelId = ModelUnknown;
    ConsumeType consumeType = ConsumeType::None;
    int32_t Param = 0;
    int32_t silverPrice = -1;  // -1: not sold for silver
    int32_t goldPrice = -1;    // -1: not sold for gold
    int32_t inStockCount = 0;  // units that sit in no kit slot

    bool IsDescribed() const { return modelId >= 0; }

    // ---- The catalogue ----
    // The record of a template id, made on first use; null for an id of 0 or less.
    static ConsumeInfoRef Get(int32_t templateId);
    static bool Exists(int32_t templateId);
    static std::unordered_map<int32_t, ConsumeInfoRef>& Catalogue();

    // The sprite of an icon number; numbers outside 1..16 give the armour icon.
    static std::string GetConsumeIconName(int32_t id);
    // This record's icon: by its model id once it is requested or described; before that a
    // template id below 15 stands in for the model, and a higher one has no icon (empty name).
    std::string ConsumeIconName() const;
    // The shop order: absent first, then by kind, then by template id; 0 for the same record.
    static int CompareConsume(const ConsumeInfo* left, const ConsumeInfo* right);
};
