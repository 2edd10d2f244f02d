#pragma once

#include <string>
#include <string_view>

#include "platform/scene/behaviour.h"
#include "platform/services/ad_network.h"
#include "platform/services/video_ad_service.h"

namespace snow {

/// The game's ad controller: the one place screens ask for banner and full-screen advertisements. The first one
/// created registers itself and survives scene loads; a later copy destroys its own object. The providers' events
/// reach it through the handlers below, which only log and keep `BannerLoadedBool` and "RewardWacthed".
class AdsCallerManager final : public Behaviour {
    SNOW_COMPONENT(AdsCallerManager)
public:
    static inline AdsCallerManager* Instance = nullptr;

    void reflect(Reflector& r) override;
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;
    [[nodiscard]] bool WantsContacts() const override { return false; }

    /// The full-screen advertisement after a run: the interstitial, else the "video" placement.
    void LevelCompleteAdCall();
    void LevelFailedAdCall();
    /// Whether a full-screen advertisement (an interstitial or a video) covers the game now.
    [[nodiscard]] static bool FullScreenAdShowing();
    void PauseAdCall();
    void IntestritialAdCall();
    void LoadAdCall();
    void ShowBanner();
    void HideBanner();
    void RewardedAdShowMultiple();
    /// Shows a video placement and records how the viewer left it in "RewardWacthed".
    void ShowAd(std::string_view zone);
    void RequestBanner();
    void AdCallbackhandler(ShowResult result);

    void HandleAdLoaded();
    void HandleAdFailedToLoad(std::string_view message);
    void HandleAdOpened();
    void HandleAdClosed();
    void HandleAdLeftApplication();
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(std::string_view message);
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleInterstitialLeftApplication();
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(std::string_view message);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoRewarded(const AdReward& reward);
    void HandleRewardBasedVideoLeftApplication();

    /// Owned by the ad network; none until created.
    BannerView* bannerView = nullptr;
    InterstitialAd* interstitial = nullptr;
    RewardBasedVideoAd* rewardBasedVideo = nullptr;
    bool BannerLoadedBool = false;

    // The identifiers in use: the running platform's set, or empty elsewhere.
    std::string AdNetworkAppId;
    std::string AdNetworkBannerId;
    std::string AdNetworkInterstitialId;
    std::string AdNetworkRewardedId;
    std::string VideoServiceGameId;

    // Account settings, filled in by the scene.
    std::string Android_AdNetworkAppId;
    std::string Android_AdNetworkBannerId;
    std::string Android_AdNetworkInterstitialId;
    std::string Android_AdNetworkRewardedId;
    std::string Android_VideoServiceGameId;
    std::string ios_AdNetworkAppId;
    std::string ios_AdNetworkBannerId;
    std::string ios_AdNetworkInterstitialId;
    std::string ios_AdNetworkRewardedId;
    std::string ios_VideoServiceGameId;

    static constexpr std::string_view kVideoPlacement = "video";
    static constexpr std::string_view kRewardedPlacement = "rewardedVideo";

private:
    [[nodiscard]] static bool NoAdsPurchased();
    [[nodiscard]] static bool NetworkReachable();
    void RequestRewardBasedVideo();
    void RequestInterstitial();
    void ShowInterstitialIfLoaded();
    void ShowInterstitialElseVideo();
    [[nodiscard]] bool ShowVideoIfReady();

    /// Whether the banner was last asked to show; lets the per-frame step take it down once ads are removed.
    bool m_bannerWanted = false;
};

} // namespace snow
