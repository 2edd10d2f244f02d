/*
 * Stands in for ad providers in tests, keeping what was asked of them in public fields that a test
 * can read and set. The network object owns one rewarded video plus the banners and interstitials
 * it holds; game code reaches them through the provider interfaces, a test through accessors that
 * return the concrete types. The rewarded video borrows the network's own trace object by
 * reference, so it cannot be used once the network is gone. The video-ad service is independent of
 * the network and has a trace object of its own.
 */
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/services/ad_network.h"
#include "platform/services/ad_trace.h"
#include "platform/services/video_ad_service.h"

namespace snow {

class Trace;

/// Test doubles of the ad providers: every request is traced and counted, nothing is shown, and no event fires by
/// itself; a test fires the handles' events and sets what is loaded or ready.
class RecordingBanner final : public BannerView {
public:
    explicit RecordingBanner(const AdTrace& trace) : m_trace(trace) {}
    void LoadAd(const AdRequest& request) override;
    void Show() override;
    void Hide() override;
    void Destroy() override;

    std::string unit;
    AdPosition position = AdPosition::Top;
    AdRequest lastRequest;
    int loads = 0;
    int shows = 0;
    int hides = 0;
    bool destroyed = false;

private:
    // Borrowed, not owned: the AdTrace given to the constructor must outlive this banner.
    const AdTrace& m_trace;
};

class RecordingInterstitial final : public InterstitialAd {
public:
    explicit RecordingInterstitial(const AdTrace& trace) : m_trace(trace) {}
    void LoadAd(const AdRequest& request) override;
    // Destruction outweighs the flag: with `loaded` and `destroyed` both true the answer is false,
    // so a test need not clear `loaded` first.
    [[nodiscard]] bool IsLoaded() const override { return loaded && !destroyed; }
    void Show() override;
    void Destroy() override;

    std::string unit;
    AdRequest lastRequest;
    bool loaded = false;
    int loads = 0;
    int shows = 0;
    bool destroyed = false;

private:
    const AdTrace& m_trace;
};

class RecordingRewardedVideo final : public RewardBasedVideoAd {
public:
    explicit RecordingRewardedVideo(const AdTrace& trace) : m_trace(trace) {}
    void LoadAd(const AdRequest& request, std::string_view adUnitId) override;
    [[nodiscard]] bool IsLoaded() const override { return loaded; }
    void Show() override;

    std::string lastUnit;
    AdRequest lastRequest;
    bool loaded = false;
    int loads = 0;
    int shows = 0;

private:
    const AdTrace& m_trace;
};

class RecordingAdNetwork final : public AdNetwork {
public:
    explicit RecordingAdNetwork(Trace& trace) : m_trace(trace), m_rewarded(m_trace) {}
    void Initialize(std::string_view appId) override;
    [[nodiscard]] RewardBasedVideoAd& RewardBasedVideo() override { return m_rewarded; }
    [[nodiscard]] BannerView* CreateBanner(std::string_view adUnitId, AdSize size, AdPosition position) override;
    [[nodiscard]] InterstitialAd* CreateInterstitial(std::string_view adUnitId) override;

    // The same object that RewardBasedVideo() hands out, so setting `loaded` here changes what the
    // caller of that interface sees.
    [[nodiscard]] RecordingRewardedVideo& Rewarded() { return m_rewarded; }
    /// Every banner and interstitial made, destroyed ones too, oldest first.
    [[nodiscard]] const std::vector<std::unique_ptr<RecordingBanner>>& Banners() const { return m_banners; }
    [[nodiscard]] const std::vector<std::unique_ptr<RecordingInterstitial>>& Interstitials() const {
        return m_interstitials;
    }
    /// The newest banner or interstitial, or none.
    [[nodiscard]] RecordingBanner* Banner() const { return m_banners.empty() ? nullptr : m_banners.back().get(); }
    [[nodiscard]] RecordingInterstitial* Interstitial() const {
        return m_interstitials.empty() ? nullptr : m_interstitials.back().get();
    }

    int initializations = 0;
    std::string lastAppId;

private:
    // Must stay declared before m_rewarded: members are built in declaration order, and m_rewarded
    // binds a reference to this one.
    AdTrace m_trace;
    RecordingRewardedVideo m_rewarded;
    // Held by pointer so that growth of the vector moves only the pointers; a pointer taken from
    // Banner() stays valid as later banners are added.
    std::vector<std::unique_ptr<RecordingBanner>> m_banners;
    std::vector<std::unique_ptr<RecordingInterstitial>> m_interstitials;
};

class RecordingVideoAdService final : public VideoAdService {
public:
    explicit RecordingVideoAdService(Trace& trace) : m_trace(trace) {}
    void Initialize(std::string_view gameId, bool testMode) override;
    [[nodiscard]] bool IsReady(std::string_view placement) const override;
    void Show(std::string_view placement, ResultHandler onResult = {}) override;

    /// Ends the last showing with that result, as the service would once the viewer is done.
    void Finish(ShowResult result);

    struct Init {
        // An owned copy, because the id arrives as a view whose characters may not outlive the
        // call.
        std::string gameId;
        bool testMode;
    };
    std::vector<Init> initializations;
    // The transparent comparator lets a string_view placement be looked up without building a
    // std::string.
    std::set<std::string, std::less<>> ready;
    std::vector<std::string> shown;
    bool lastShowHadHandler = false;

private:
    AdTrace m_trace;
    ResultHandler m_pending;
};

} // namespace snow
