#pragma once

#include <string>
#include <string_view>

#include "platform/services/ad_event.h"
#include "platform/services/ad_request.h"

namespace snow {

/// What a rewarded video pays out.
struct AdReward {
    std::string type;
    double amount = 0.0;
};

/// The smart banner takes the full screen width and a height of the network's choosing.
enum class AdSize : int32_t { SmartBanner };
enum class AdPosition : int32_t { Top, Bottom };

/// A banner made by the network. The network owns it; it stays valid until Destroy.
class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    /// Shows the banner once it has loaded (at once when it already has).
    virtual void Show() = 0;
    virtual void Hide() = 0;
    /// Removes the banner; its pending events are dropped and the handle must not be used again.
    virtual void Destroy() = 0;

    AdEvent<> OnAdLoaded;
    AdEvent<std::string_view> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;
    AdEvent<> OnAdClosed;
    AdEvent<> OnAdLeavingApplication;
};

/// A full-screen advertisement made by the network, shown at most once per load. Owned by the network until Destroy.
class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    [[nodiscard]] virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;

    AdEvent<> OnAdLoaded;
    AdEvent<std::string_view> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;
    AdEvent<> OnAdClosed;
    AdEvent<> OnAdLeavingApplication;
};

/// The network's one shared rewarded video: loaded with a unit identifier, shown at most once per load.
class RewardBasedVideoAd {
public:
    virtual ~RewardBasedVideoAd() = default;
    virtual void LoadAd(const AdRequest& request, std::string_view adUnitId) = 0;
    [[nodiscard]] virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;

    AdEvent<> OnAdLoaded;
    AdEvent<std::string_view> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;
    AdEvent<> OnAdStarted;
    AdEvent<const AdReward&> OnAdRewarded;
    AdEvent<> OnAdClosed;
    AdEvent<> OnAdLeavingApplication;
};

/// The ad network: banners, interstitials and the shared rewarded video. Identifiers are passed on as they are;
/// an empty one (a platform the account has no units for) is the network's concern.
class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    virtual void Initialize(std::string_view appId) = 0;
    [[nodiscard]] virtual RewardBasedVideoAd& RewardBasedVideo() = 0;
    [[nodiscard]] virtual BannerView* CreateBanner(std::string_view adUnitId, AdSize size, AdPosition position) = 0;
    [[nodiscard]] virtual InterstitialAd* CreateInterstitial(std::string_view adUnitId) = 0;
    /// Whether one of its full-screen advertisements covers the game now; nothing of the game may come above it.
    [[nodiscard]] virtual bool FullScreenShowing() const { return false; }
};

} // namespace snow
