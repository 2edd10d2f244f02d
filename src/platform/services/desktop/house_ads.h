#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/ref.h"
#include "platform/services/ad_network.h"
#include "platform/services/ad_trace.h"
#include "platform/services/video_ad_service.h"

namespace snow {

class Engine;
class HouseAdLayer;
class HouseAds;

/// The house ads' banner: shown once it has loaded and been asked to show.
class HouseBanner final : public BannerView {
public:
    HouseBanner(HouseAds& ads, uint32_t id, AdPosition position) : m_ads(ads), m_id(id), m_position(position) {}
    void LoadAd(const AdRequest& request) override;
    void Show() override;
    void Hide() override;
    void Destroy() override;

    [[nodiscard]] uint32_t Id() const { return m_id; }
    [[nodiscard]] bool Destroyed() const { return m_destroyed; }
    [[nodiscard]] bool Visible() const { return m_loaded && m_wanted && !m_destroyed; }
    void SetLoaded(bool loaded);

    std::string unit;

private:
    void Refresh();
    HouseAds& m_ads;
    uint32_t m_id;
    AdPosition m_position;
    bool m_loaded = false;
    bool m_wanted = false;
    bool m_destroyed = false;
};

class HouseInterstitial final : public InterstitialAd {
public:
    HouseInterstitial(HouseAds& ads, uint32_t id) : m_ads(ads), m_id(id) {}
    void LoadAd(const AdRequest& request) override;
    [[nodiscard]] bool IsLoaded() const override { return loaded && !destroyed; }
    void Show() override;
    void Destroy() override;

    [[nodiscard]] uint32_t Id() const { return m_id; }
    std::string unit;
    bool loaded = false;
    bool destroyed = false;

private:
    HouseAds& m_ads;
    uint32_t m_id;
};

class HouseRewardedVideo final : public RewardBasedVideoAd {
public:
    explicit HouseRewardedVideo(HouseAds& ads) : m_ads(ads) {}
    void LoadAd(const AdRequest& request, std::string_view adUnitId) override;
    [[nodiscard]] bool IsLoaded() const override { return loaded; }
    void Show() override;

    bool loaded = false;

private:
    HouseAds& m_ads;
};

/// The desktop's ad network and video-ad service: the game's own promotions, drawn by the scene's
/// `HouseAdLayer`. Loads take the layer's `loadSeconds`; they fail with the network's message when the device is
/// offline, and with "No fill" when every load is set to fail or the scene has no layer. Every request, event and
/// outcome is traced, and every event arrives through the engine's mailbox. It must outlive the engine's use of it.
class HouseAds final : public AdNetwork, public VideoAdService {
public:
    explicit HouseAds(Engine& engine);
    ~HouseAds() override;
    HouseAds(const HouseAds&) = delete;
    HouseAds& operator=(const HouseAds&) = delete;

    /// For tests and for playing without ads: every load fails.
    void SetFailEveryLoad(bool fail) { m_failEveryLoad = fail; }

    // Ad network.
    void Initialize(std::string_view appId) override;
    [[nodiscard]] RewardBasedVideoAd& RewardBasedVideo() override { return m_rewarded; }
    [[nodiscard]] BannerView* CreateBanner(std::string_view adUnitId, AdSize size, AdPosition position) override;
    [[nodiscard]] InterstitialAd* CreateInterstitial(std::string_view adUnitId) override;

    // Video-ad service.
    void Initialize(std::string_view gameId, bool testMode) override;
    [[nodiscard]] bool IsReady(std::string_view placement) const override;
    void Show(std::string_view placement, ResultHandler onResult = {}) override;

    // Both: the interstitial and the videos share one layer.
    [[nodiscard]] bool FullScreenShowing() const override { return m_showing.kind != Showing::Kind::None; }

    /// The layer's close (skip = false) and skip buttons.
    void PanelClosed(bool skip);
    /// A tap on the interstitial's picture: the ad's click. As a network's ad leaves for the advertiser's page, it
    /// reports leaving the application and then closes.
    void InterstitialClicked();

    static constexpr std::string_view kOfflineMessage = "Network Error";
    static constexpr std::string_view kNoFillMessage = "No fill";

private:
    friend class HouseBanner;
    friend class HouseInterstitial;
    friend class HouseRewardedVideo;

    /// What is on screen full-size, and who hears how it ends.
    struct Showing {
        enum class Kind { None, Interstitial, RewardedVideo, Placement } kind = Kind::None;
        uint32_t id = 0; ///< counts showings, so that a timer of an earlier one finds it gone
        uint32_t interstitial = 0;
        std::string placement;
        ResultHandler onResult;
    };

    [[nodiscard]] HouseAdLayer* Layer() const;
    /// Why a load made now would fail, or empty when it would fill.
    [[nodiscard]] std::string_view LoadFailure() const;
    [[nodiscard]] float LoadSeconds() const;
    [[nodiscard]] HouseBanner* FindBanner(uint32_t id) const;
    [[nodiscard]] HouseInterstitial* FindInterstitial(uint32_t id) const;
    void LoadBanner(HouseBanner& banner);
    void LoadInterstitial(HouseInterstitial& ad);
    void LoadRewarded();
    void ShowInterstitial(HouseInterstitial& ad);
    void ShowRewarded();
    void UpdateBanner(const HouseBanner& banner, AdPosition position);
    /// Opens the video panel and times its skip button and its end.
    void OpenVideo(bool rewarded);
    void EndShowing(bool skipped, bool finished);
    /// Frees destroyed handles; posted, so that no handler of theirs is running then.
    void Sweep();
    void Post(double seconds, std::function<void()> fn);

    Engine& m_engine;
    AdTrace m_trace;
    HouseRewardedVideo m_rewarded;
    std::vector<std::unique_ptr<HouseBanner>> m_banners;
    std::vector<std::unique_ptr<HouseInterstitial>> m_interstitials;
    mutable Ref<HouseAdLayer> m_layer;
    Showing m_showing;
    std::map<std::string, double, std::less<>> m_placementReadyAt;
    double m_videoReadyAt = -1.0; ///< when initialized placements fill; negative: not initialized
    uint32_t m_nextId = 1;
    uint32_t m_showings = 0;
    bool m_failEveryLoad = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace snow
