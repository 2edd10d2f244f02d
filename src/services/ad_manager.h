#pragma once

#include "core/singleton.h"

namespace snow {

/// The video-ad service's two placements for the scene's controls; nothing in the game's code calls it. The first
/// one created registers itself in `Controller` and survives scene loads; another one destroys its own object.
class AdManager final : public Singleton<AdManager> {
    SNOW_COMPONENT(AdManager)
public:
    static inline AdManager* Controller = nullptr;

    void reflect(Reflector& r) override;
    void OnCreate() override;
    void OnDestroyed() override;
    [[nodiscard]] bool WantsContacts() const override { return false; }

    /// The "video" placement, unless the player has removed the ads.
    void ShowAd();
    /// The "rewardedVideo" placement, whatever the player bought.
    void ShowRewardedAd();
};

} // namespace snow
