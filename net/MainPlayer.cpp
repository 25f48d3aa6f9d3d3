/*
 * Answers who the logged-in player is from one of two places: the battle's installed source when
 * there is one, otherwise the lobby object in Instance. An installed source takes full precedence,
 * so a null bag from it is passed on without falling back to Instance.
 */
#include "net/MainPlayer.h"

#include "core/SceneManager.h"
#include "engine/content/ComponentRegistry.h"

ENGINE_COMPONENT(MainPlayer)

engine::Ptr<MainPlayer> MainPlayer::Instance;
std::function<void(const std::string&)> MainPlayer::startChat;

namespace {
// A function-local static is built on first use, so the source can be set or read even during
// static initialisation.
MainPlayer::BattleSelfUnitSource& battleSource() {
    static MainPlayer::BattleSelfUnitSource source;
    return source;
}
}  // namespace

void MainPlayer::Awake() { Instance = this; }

void MainPlayer::SetObjectInfo(ObjectInfoRef info) {
    BaseObject::SetObjectInfo(std::move(info));
    // The base call comes first so that Info() already returns the new bag. Binding null starts
    // nothing.
    if (startChat && Info()) startChat(Info()->GetStringProperty(ObjectProperty::Name));
}

void MainPlayer::SetBattleSelfUnitSource(BattleSelfUnitSource source) { battleSource() = std::move(source); }

bool MainPlayer::InBattle() { return static_cast<bool>(battleSource()); }

ObjectInfoRef MainPlayer::MainPlayerInfo() {
    if (InBattle()) return battleSource()();
    MainPlayer* self = Instance.Get();
    return self ? self->Info() : nullptr;
}

int64_t MainPlayer::Guid() {
    // Without a scene framework there is no scene the player is in.
    if (!SceneManager::Instance) return 0;
    if (InBattle()) {
        // With a unit whose Guid is 12 and OwnerGuid is 7, the result is 7, the value that
        // identifies the player rather than the vehicle.
        ObjectInfoRef unit = battleSource()();
        return unit ? unit->GetLongProperty(ObjectProperty::OwnerGuid) : 0;
    }
    MainPlayer* self = Instance.Get();
    return self ? self->GUID() : 0;
}
