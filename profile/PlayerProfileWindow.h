#pragma once
// PlayerProfileWindow: another player's profile in the lobby, the same statistics block as the
// own profile, filled from that player's record. It opens by GUID (from the chat, the friends
// panel, the combat results), shows a loading mark until the record arrives and keeps every
// record it received, by GUID, while the lobby scene lives, so that a second look asks nothing.
// A click on the avatar opens a menu with the chat and friends actions.
//
// A record fills the window only when it is the one the window asked for; any other record is
// kept in the cache alone. A record that arrives while its request still waits in the window
// queue goes into that request, so one request shows one window.
//
// Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "core/AnswerDeadline.h"
#include "core/WindowBase.h"
#include "chat/ChatPlayer.h"
#include "profile/ProfileInfoRecord.h"

class PlayerProfileWindow : public WindowBase {
public:
    ENGINE_TYPE_NAME(PlayerProfileWindow)
    static constexpr const char* kTemplate = "GUI/Lobby/PlayerProfileWindow";
    // The request's data: the record shown, null while it is awaited.
    using RecordRef = std::shared_ptr<const ProfileInfoRecord>;

    static engine::Ptr<PlayerProfileWindow> Instance;

    static void Show(int64_t pPlayerGuid);
    // Queues the window with a record, or with none for the loading state.
    static void Show(RecordRef pProfileInfo);
    static void OnProfileInfo(const ProfileInfoRecord& info);
    static void OnProfileInfoResult(int32_t code, int64_t guid);
    static void SetPlatformType(int64_t pGuid, PlatformType pType);
    static void RemoveInfo(int64_t pGuid);
    // Installs the profile's answers to the friends model (drop, correct, show a profile).
    static void ConnectFriends();

    void OnShowContextMenu(engine::GameObject* go);
    void OnContextMenuClickResult(const WindowInfoRef& pWndInfo);

    // What the window holds (read by tests).
    const ProfileInfoRecord* CachedRecord(int64_t guid) const;
    int64_t AskedGuid() const { return askedGuid; }
    RecordRef ShownRecord() const;

protected:
    void Awake() override;
    void OnDestroy() override;
    void initData(const WindowInfoRef& request) override;

private:
    static PlayerProfileWindow* create();
    void fill(const RecordRef& record);
    void confirmIgnore(const ChatPlayerRef& player, bool add);

    std::map<int64_t, RecordRef> profileInfoData;
    engine::Ptr<engine::GameObject> InfoTab;
    engine::Ptr<engine::GameObject> loadingLbl;
    // The request that waits for its record (queued or shown) and the player it is for.
    WindowInfoRef waitingRequest;
    int64_t askedGuid = 0;
    AnswerDeadline::Ticket infoWait = 0;
};
