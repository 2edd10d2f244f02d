/*
 * Two ad placements are offered to scene controls, each shown only when the video service reports
 * it ready; otherwise the call does nothing.
 */
#include "services/ad_manager.h"

#include "core/preference_keys.h"
#include "platform/engine/engine.h"

namespace snow {

namespace {
// A static pointer outlives its object, so OnCreate registers this function to clear it.
void ResetController() { AdManager::Controller = nullptr; }
} // namespace

void AdManager::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.handler("ShowAd", &AdManager::ShowAd);
    r.handler("ShowRewardedAd", &AdManager::ShowRewardedAd);
}

void AdManager::OnCreate() {
    RegisterStaticReset(&ResetController);
    if (!Controller) {
        Object().KeepAcrossSceneLoads();
        Controller = this;
    } else if (Controller != this) {
        Engine::Get().GetScene().Destroy(&Object());
    }
}

void AdManager::OnDestroyed() {
    Singleton<AdManager>::OnDestroyed();
    // A duplicate is destroyed as well, and its end must not clear the pointer to the surviving
    // manager.
    if (Controller == this) {
        Controller = nullptr;
    }
}

void AdManager::ShowAd() {
    VideoAdService& video = Engine::Get().GetVideoAds();
    if (Prefs::GetInt(pref::kRemoveAd) != 1 && video.IsReady("video")) {
        video.Show("video");
    }
}

void AdManager::ShowRewardedAd() {
    VideoAdService& video = Engine::Get().GetVideoAds();
    if (video.IsReady("rewardedVideo")) {
        video.Show("rewardedVideo");
    }
}

} // namespace snow
