/*
 * Default behaviour of the network controllers, nearly all of it routed through whichever platform
 * the engine holds as active when a call arrives. Two small helpers look that platform's user up
 * anew each time instead of keeping a pointer, so a change of platform takes effect at the next
 * call. Login records its outcome in lastLoginError, and the friends and user queries give real
 * data only while the active user is authenticated.
 */
#include "platform/SocialNetwork.h"

#include "core/Log.h"
#include "engine/system/Application.h"

namespace Orvan::PlatformServices {

namespace {

engine::social::LocalUser* ActiveUser() {
    engine::social::SocialPlatform* p = engine::social::Active();
    return p ? p->localUser() : nullptr;
}

bool ActiveUserAuthenticated() {
    engine::social::LocalUser* u = ActiveUser();
    return u && u->authenticated();
}

}  // namespace

// The cast goes sideways, since PlatformBase itself is not a SocialPlatform. Comparing with the
// active platform first keeps a dying component from clearing one that has since replaced it.
void PlatformBase::OnDestroy() {
    if (auto* self = dynamic_cast<engine::social::SocialPlatform*>(this); self && engine::social::Active() == self)
        engine::social::SetActive(nullptr);
}

std::string SocialNetworkBase::DescriptionText() const {
    const engine::GameObject* go = GetGameObject();
    return (go ? go->Name() : std::string()) + " (" + QualifiedClassName() + ")";
}

void SocialNetworkBase::Login(std::function<void(const LoginResultEventArgs&)> callback) {
    if (ActiveUserAuthenticated()) {
        lastLoginError.clear();
        if (callback) callback(LoginResultEventArgs());
        return;
    }
    engine::social::SocialPlatform* platform = engine::social::Active();
    if (!platform) {
        lastLoginError = DescriptionText();
        if (callback) callback(LoginResultEventArgs("no active social platform"));
        return;
    }
    // The answer may come after this component is gone, so the lambda holds an engine pointer and
    // checks it; the callback runs either way, only the stored error is skipped.
    engine::Ptr<SocialNetworkBase> self(this);
    platform->Authenticate(nullptr, [self, callback](bool ok, std::string message) {
        if (SocialNetworkBase* me = self.Get()) me->lastLoginError = ok ? std::string() : me->DescriptionText();
        if (!callback) return;
        if (ok) callback(LoginResultEventArgs());
        else callback(LoginResultEventArgs(std::move(message)));
    });
}

void SocialNetworkBase::GetAppUsers(std::function<void(const GetAppUsersEventArgs&)> callback) {
    engine::social::LocalUser* user = ActiveUser();
    const std::string name = QualifiedClassName();
    if (!user || !user->authenticated()) {
        if (callback) callback(GetAppUsersEventArgs(name + ".GetAppUsers: localUser is not authenticated"));
        return;
    }
    user->LoadFriends([callback, name](bool ok) {
        if (!callback) return;
        // Looked up again because the active platform can change while friends load; with no user
        // left, even a successful load is answered as an error.
        engine::social::LocalUser* u = ActiveUser();
        if (ok && u) callback(GetAppUsersEventArgs(u->friends()));
        else callback(GetAppUsersEventArgs(name + ".LoadFriends: Error loading friends"));
    });
}

std::string SocialNetworkBase::UserName() const {
    return ActiveUserAuthenticated() ? ActiveUser()->userName() : std::string();
}

std::string SocialNetworkBase::UserId() const { return ActiveUserAuthenticated() ? ActiveUser()->id() : std::string(); }

// Never null: a logged-in user without a picture also gets the white pixel, but without the error
// log.
std::shared_ptr<engine::render::Image> SocialNetworkBase::UserPhoto() const {
    if (ActiveUserAuthenticated())
        if (auto image = ActiveUser()->image()) return image;
    if (!ActiveUserAuthenticated()) Log::error("{0}: User is null or non-authenticated", DescriptionText());
    auto white = std::make_shared<engine::render::Image>(1, 1);
    white->SetPixel(0, 0, 0xFFFFFFFFu);
    return white;
}

std::string SocialNetworkBase::Language() const { return engine::Application::SystemLanguage(); }

}  // namespace Orvan::PlatformServices
