#pragma once
// The combat results window: one results record with the result line, both sides' frags, both
// bases, experience, silver, time and rounds, and a row per player. In the battle scene the player
// may like or dislike allied players (each vote goes to the server) and sees everybody's like and
// dislike counts change as the server reports them; closing the window there takes the player
// back to the lobby. The battle makes a new window object for each result.
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "core/WindowBase.h"
#include "profile/CombatResultRecord.h"
#include "profile/CombatResultWindowInfo.h"

namespace engine::ui {
class Label;
}

class CombatResultWindow : public WindowBase {
public:
    ENGINE_TYPE_NAME(CombatResultWindow)

    static engine::Ptr<CombatResultWindow> Instance;
    // Karma updates received while no window showed them: guid -> (likes, dislikes), in the
    // order the guids were first stored; applied by the next window that is shown.
    static std::optional<std::vector<std::pair<int64_t, std::pair<int32_t, int32_t>>>> karmaUpdateInfo;

    // Asks for this window with the record.
    void Show(const CombatResultWindowInfoRef& pInfo);
    using WindowBase::Show;

    // Builds the results record, posts it to the chat and hands it to the running battle when it
    // is that battle's. In every scene.
    using Row = engine::peer::Row;
    using Rows = std::vector<Row>;
    static void OnCombatResults(const Row* commonPart, const Rows* team1, const Rows* team2);
    // The chat's combat line: its text reads the result and the kind of battle from the record it
    // carries, and its button shows this window with that record.
    static void ConnectChat();
    static void OnKarmaUpdate(int64_t pGuid, int32_t pLike, int32_t pDislike);
    // The answer to a vote: the controls come back whatever it says.
    static void OnKarmaVoteResult(int32_t code, int64_t pGuid, int32_t pVote);
    void karmaUpdate(int64_t pGuid, int32_t pLike, int32_t pDislike);
    CombatResultRecord* getRecord(int64_t pGuid) const;
    // Party numbers count from 1 in the order parties are met, for as long as the window lives.
    int32_t GetPartyNum(int64_t partyId);

    CombatResultWindowInfoRef wndInfo;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void initData(const WindowInfoRef& request) override;
    void applyData(const WindowInfoRef& request) override;
    void applyDataFinish(const WindowInfoRef& request) override;
    void clearDataPrev() override;
    void closeFinish() override;

private:
    void addRows(const std::vector<CombatPlayerResult>& rows, bool isEnemy);

    engine::Ptr<engine::GameObject> gridGO;
    std::map<int64_t, int32_t> partyIDs;
};
