#include "services/ads_caller_manager.h"

#include "core/preference_keys.h"
#include "platform/engine.h"

namespace snow {

namespace {
void ResetInstance() { AdsCallerManager::Instance = nullptr; }
} // namespace

void AdsCallerManager::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.handler("ShowBanner", &AdsCallerManager::ShowBanner);
    r.handler("HideBanner", &AdsCallerManager::HideBanner);
    r.handler("LevelCompleteAdCall", &AdsCallerManager::LevelCompleteAdCall);
}

void AdsCallerManager::OnCreate() {
    RegisterStaticReset(&ResetInstance);
    if (Instance && Instance != this) {
        Engine::Get().GetScene().Destroy(&Object());
        return;
    }
    Instance = this;
    Object().KeepAcrossSceneLoads();
}

void AdsCallerManager::OnDestroyed() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

bool AdsCallerManager::NoAdsPurchased() { return Prefs::GetInt(pref::kNoAdsPurchase) != 0; }

void AdsCallerManager::ShowBanner() {
    if (!NoAdsPurchased()) {
        Engine::Get().GetAds().ShowBanner();
    }
}

void AdsCallerManager::HideBanner() {
    if (!NoAdsPurchased()) {
        Engine::Get().GetAds().HideBanner();
    }
}

void AdsCallerManager::LevelCompleteAdCall() {
    if (!NoAdsPurchased()) {
        Engine::Get().GetAds().ShowInterstitial();
    }
}

} // namespace snow
