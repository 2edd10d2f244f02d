/*
 * Acts as ad network and video-ad service, with the scene's layer as the screen. A load settles
 * its outcome at once and reports it by a posted callback after the load time. A showing opens a
 * panel, posts timers for its button or end, and finishes in EndShowing, which posts the closing
 * events. Callbacks look up ads and showings by id, so one that has gone in the meantime is
 * skipped. Interstitials, the rewarded video and placements share m_showing, which admits one at a
 * time. Placements become ready only after the two-argument Initialize.
 */
#include "platform/services/desktop/house_ads.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/services/desktop/house_ad_layer.h"

namespace snow {

namespace {
// Used before the scene's layer says otherwise: long enough to be seen as a load, short enough not to matter.
constexpr float kDefaultLoadSeconds = 0.5f;
} // namespace

void HouseBanner::LoadAd(const AdRequest& request) {
    m_ads.m_trace.Load("banner", unit, request);
    m_ads.LoadBanner(*this);
}

void HouseBanner::Show() {
    m_ads.m_trace.Call("banner", "show");
    // Remembered apart from the loaded state, so a banner asked to show before its load ends
    // appears when SetLoaded refreshes it.
    m_wanted = true;
    Refresh();
}

void HouseBanner::Hide() {
    m_ads.m_trace.Call("banner", "hide");
    m_wanted = false;
    Refresh();
}

void HouseBanner::Destroy() {
    m_ads.m_trace.Call("banner", "destroy");
    m_wanted = false;
    // Must come before the flag is set: Refresh ignores a destroyed banner, and the strip would
    // stay on screen.
    Refresh();
    m_destroyed = true;
    // Captures the owner and not this banner, since a sweep posted earlier by another ad may
    // already have freed it.
    m_ads.Post(0.0, [&ads = m_ads] { ads.Sweep(); });
}

void HouseBanner::SetLoaded(bool loaded) {
    m_loaded = loaded;
    Refresh();
}

void HouseBanner::Refresh() {
    if (!m_destroyed) {
        m_ads.UpdateBanner(*this, m_position);
    }
}

void HouseInterstitial::LoadAd(const AdRequest& request) {
    m_ads.m_trace.Load("interstitial", unit, request);
    m_ads.LoadInterstitial(*this);
}

void HouseInterstitial::Show() {
    m_ads.m_trace.Call("interstitial", "show");
    m_ads.ShowInterstitial(*this);
}

void HouseInterstitial::Destroy() {
    m_ads.m_trace.Call("interstitial", "destroy");
    // Takes effect at once: IsLoaded turns false and FindInterstitial passes over this ad,
    // although its memory stays until the sweep.
    destroyed = true;
    m_ads.Post(0.0, [&ads = m_ads] { ads.Sweep(); });
}

void HouseRewardedVideo::LoadAd(const AdRequest& request, std::string_view adUnitId) {
    m_ads.m_trace.Load("rewardedVideo", adUnitId, request);
    m_ads.LoadRewarded();
}

void HouseRewardedVideo::Show() {
    m_ads.m_trace.Call("rewardedVideo", "show");
    m_ads.ShowRewarded();
}

// The rewarded ad's constructor only stores the reference, so it uses nothing of this object
// before it is complete.
HouseAds::HouseAds(Engine& engine) : m_engine(engine), m_trace(engine.GetTrace()), m_rewarded(*this) {}

HouseAds::~HouseAds() = default;

void HouseAds::Post(double seconds, std::function<void()> fn) {
    // A callback can wait in the mailbox longer than this object lives. m_alive is the sole owner
    // of its flag, so the weak pointer expires with the object and the callback is dropped; this
    // is what allows the callbacks to capture a plain `this`.
    m_engine.GetMailbox().Post(seconds, [alive = std::weak_ptr<bool>(m_alive), fn = std::move(fn)] {
        if (!alive.expired()) {
            fn();
        }
    });
}

HouseAdLayer* HouseAds::Layer() const {
    // The search is repeated whenever the cached reference is empty. Delayed callbacks therefore
    // ask for the layer again instead of holding a pointer from when they were posted.
    if (!m_layer.Get()) {
        m_layer = m_engine.GetScene().FindFirst<HouseAdLayer>();
    }
    return m_layer.Get();
}

float HouseAds::LoadSeconds() const {
    const HouseAdLayer* layer = Layer();
    return layer ? layer->loadSeconds : kDefaultLoadSeconds;
}

std::string_view HouseAds::LoadFailure() const {
    // Checked first, so an offline device reports the network error even when every load is set to
    // fail.
    if (!m_engine.GetDevice().IsNetworkReachable()) {
        return kOfflineMessage;
    }
    if (m_failEveryLoad || !Layer()) {
        return kNoFillMessage;
    }
    return {};
}

HouseBanner* HouseAds::FindBanner(uint32_t id) const {
    for (const auto& b : m_banners) {
        if (b->Id() == id && !b->Destroyed()) {
            return b.get();
        }
    }
    return nullptr;
}

HouseInterstitial* HouseAds::FindInterstitial(uint32_t id) const {
    for (const auto& a : m_interstitials) {
        if (a->Id() == id && !a->destroyed) {
            return a.get();
        }
    }
    return nullptr;
}

void HouseAds::Sweep() {
    // Pointers handed out by the create methods dangle once their entry is erased, so a caller
    // must drop a handle after destroying it.
    std::erase_if(m_banners, [](const auto& b) { return b->Destroyed(); });
    std::erase_if(m_interstitials, [](const auto& a) { return a->destroyed; });
}

void HouseAds::Initialize(std::string_view appId) { m_trace.Call("network", "initialize", "appId", appId); }

BannerView* HouseAds::CreateBanner(std::string_view adUnitId, AdSize size, AdPosition position) {
    m_trace.BannerCreated(adUnitId, size, position);
    // Banners and interstitials draw ids from one counter, so no two of them share one.
    m_banners.push_back(std::make_unique<HouseBanner>(*this, m_nextId++, position));
    m_banners.back()->unit.assign(adUnitId);
    // The vector owns pointers, not objects, so this address stays valid when later banners make
    // the vector grow.
    return m_banners.back().get();
}

InterstitialAd* HouseAds::CreateInterstitial(std::string_view adUnitId) {
    m_trace.Call("interstitial", "create", "unit", adUnitId);
    m_interstitials.push_back(std::make_unique<HouseInterstitial>(*this, m_nextId++));
    m_interstitials.back()->unit.assign(adUnitId);
    return m_interstitials.back().get();
}

void HouseAds::LoadBanner(HouseBanner& banner) {
    // Decided when the load is asked for: losing the network during the wait does not change the
    // outcome.
    const std::string failure(LoadFailure());
    Post(LoadSeconds(), [this, id = banner.Id(), failure] {
        HouseBanner* b = FindBanner(id);
        if (!b) {
            return;
        }
        // A failed reload also clears an earlier success, which hides a banner that was showing.
        b->SetLoaded(failure.empty());
        if (failure.empty()) {
            m_trace.Event("banner", "loaded");
            b->OnAdLoaded.Invoke();
        } else {
            m_trace.Failed("banner", failure);
            b->OnAdFailedToLoad.Invoke(failure);
        }
    });
}

void HouseAds::LoadInterstitial(HouseInterstitial& ad) {
    const std::string failure(LoadFailure());
    Post(LoadSeconds(), [this, id = ad.Id(), failure] {
        HouseInterstitial* a = FindInterstitial(id);
        if (!a) {
            return;
        }
        // Set before the handlers run, so that one which calls Show on loading finds the ad ready.
        a->loaded = failure.empty();
        if (failure.empty()) {
            m_trace.Event("interstitial", "loaded");
            a->OnAdLoaded.Invoke();
        } else {
            m_trace.Failed("interstitial", failure);
            a->OnAdFailedToLoad.Invoke(failure);
        }
    });
}

void HouseAds::LoadRewarded() {
    const std::string failure(LoadFailure());
    // No lookup by id is needed here, because the rewarded ad is a member and lives as long as
    // this object.
    Post(LoadSeconds(), [this, failure] {
        m_rewarded.loaded = failure.empty();
        if (failure.empty()) {
            m_trace.Event("rewardedVideo", "loaded");
            m_rewarded.OnAdLoaded.Invoke();
        } else {
            m_trace.Failed("rewardedVideo", failure);
            m_rewarded.OnAdFailedToLoad.Invoke(failure);
        }
    });
}

void HouseAds::UpdateBanner(const HouseBanner& banner, AdPosition position) {
    // Only the newest live banner is on screen; an older one that is still asked to show waits behind it.
    if (HouseAdLayer* layer = Layer(); layer && !m_banners.empty() && m_banners.back().get() == &banner) {
        layer->ShowBanner(banner.Visible(), position == AdPosition::Top);
    }
}

void HouseAds::ShowInterstitial(HouseInterstitial& ad) {
    HouseAdLayer* layer = Layer();
    if (!ad.IsLoaded() || !layer || m_showing.kind != Showing::Kind::None) {
        return; // nothing to show, or a full-screen ad is up: the request goes unanswered, as the networks do
    }
    // One load pays for one showing; the ad must be loaded again before the next.
    ad.loaded = false;
    m_showing = {};
    m_showing.kind = Showing::Kind::Interstitial;
    m_showing.id = ++m_showings;
    m_showing.interstitial = ad.Id();
    layer->OpenInterstitial();
    // The timer compares this copy with the showing that is current when it fires. If showing 4 is
    // closed and 5 opens before the delay ends, the timer of 4 finds 5 and leaves its button
    // hidden. Ids start at 1, so a timer never matches the empty state's 0.
    const uint32_t showing = m_showing.id;
    Post(0.0, [this, id = ad.Id()] {
        if (HouseInterstitial* a = FindInterstitial(id)) {
            m_trace.Event("interstitial", "opened");
            a->OnAdOpening.Invoke();
        }
    });
    Post(layer->closeDelay, [this, showing] {
        if (m_showing.id == showing) {
            if (HouseAdLayer* l = Layer()) {
                l->ShowCloseButton();
            }
        }
    });
}

void HouseAds::ShowRewarded() {
    // The layer is tested here because OpenVideo uses it without a check.
    if (!m_rewarded.loaded || !Layer() || m_showing.kind != Showing::Kind::None) {
        return;
    }
    m_rewarded.loaded = false;
    m_showing = {};
    m_showing.kind = Showing::Kind::RewardedVideo;
    m_showing.id = ++m_showings;
    OpenVideo(true);
    Post(0.0, [this] {
        m_trace.Event("rewardedVideo", "opened");
        m_rewarded.OnAdOpening.Invoke();
        m_trace.Event("rewardedVideo", "started");
        m_rewarded.OnAdStarted.Invoke();
    });
}

void HouseAds::Initialize(std::string_view gameId, bool testMode) {
    m_trace.VideoInitialize(gameId, testMode);
    // Placements fill together after one load time: initialized at 10.0 with a load of 0.5
    // seconds, they can be ready from 10.5.
    m_videoReadyAt = m_engine.GetClock().unscaledNow + LoadSeconds();
}

bool HouseAds::IsReady(std::string_view placement) const {
    // The failure is asked for at each query, so a filled placement stops being ready while the
    // device is offline.
    if (m_videoReadyAt < 0.0 || !LoadFailure().empty() || m_showing.kind != Showing::Kind::None) {
        return false;
    }
    // The small allowance lets a frame that lands on the ready time count, even if rounding puts
    // it a hair early.
    const double now = m_engine.GetClock().unscaledNow + 1e-9;
    auto it = m_placementReadyAt.find(placement);
    // A placement not yet shown has no entry, and only the common time holds it back.
    return now >= m_videoReadyAt && (it == m_placementReadyAt.end() || now >= it->second);
}

void HouseAds::Show(std::string_view placement, ResultHandler onResult) {
    m_trace.Call("video", "show", "placement", placement);
    if (!IsReady(placement)) {
        // The failure is posted so that the handler does not run inside this call. The name is
        // copied because the view may not outlast the call, and m_showing is left alone since
        // another ad may be using it.
        Post(0.0, [this, p = std::string(placement), onResult = std::move(onResult)] {
            m_trace.VideoResult(p, ShowResult::Failed);
            if (onResult) {
                onResult(ShowResult::Failed);
            }
        });
        return;
    }
    m_showing = {};
    m_showing.kind = Showing::Kind::Placement;
    m_showing.id = ++m_showings;
    m_showing.placement.assign(placement);
    m_showing.onResult = std::move(onResult);
    // The name only decides whether the reward line shows. OnAdRewarded is not raised for a
    // placement; its caller learns the outcome from onResult.
    OpenVideo(placement == "rewardedVideo");
}

void HouseAds::OpenVideo(bool rewarded) {
    // Both callers have made sure of a layer: ShowRewarded tests it, and Show relies on IsReady,
    // which is false when LoadFailure finds none.
    HouseAdLayer* layer = Layer();
    layer->OpenVideo(rewarded);
    const uint32_t showing = m_showing.id;
    Post(layer->skipDelay, [this, showing] {
        if (m_showing.id == showing) {
            if (HouseAdLayer* l = Layer()) {
                l->ShowSkipButton();
            }
        }
    });
    Post(layer->videoSeconds, [this, showing] {
        if (m_showing.id == showing) {
            // Reached only if the video was not skipped, as an ended showing no longer has this
            // id.
            EndShowing(false, true);
        }
    });
}

void HouseAds::PanelClosed(bool skip) {
    if (m_showing.kind == Showing::Kind::None) {
        return;
    }
    // The close button belongs to the interstitial, the skip button to the videos.
    if ((m_showing.kind == Showing::Kind::Interstitial) == skip) {
        // A close press during a video compares false with false, and a skip press during an
        // interstitial true with true; both are ignored.
        return;
    }
    EndShowing(skip, false);
}

void HouseAds::InterstitialClicked() {
    if (m_showing.kind != Showing::Kind::Interstitial) {
        return;
    }
    // The id is copied before EndShowing clears m_showing, and this is posted ahead of the closing
    // event.
    Post(0.0, [this, id = m_showing.interstitial] {
        if (HouseInterstitial* a = FindInterstitial(id)) {
            m_trace.Event("interstitial", "left");
            a->OnAdLeavingApplication.Invoke();
        }
    });
    EndShowing(false, false);
}

void HouseAds::EndShowing(bool skipped, bool finished) {
    Showing ended = std::move(m_showing);
    // Moving leaves the kind and id in place, so the reset is what marks the screen free and
    // disarms the remaining timers. It comes before the closing events are posted, so their
    // handlers can already start another ad.
    m_showing = {};
    if (HouseAdLayer* layer = Layer()) {
        layer->ClosePanels();
    }
    switch (ended.kind) {
    case Showing::Kind::Interstitial:
        Post(0.0, [this, id = ended.interstitial] {
            if (HouseInterstitial* a = FindInterstitial(id)) {
                m_trace.Event("interstitial", "closed");
                a->OnAdClosed.Invoke();
            }
        });
        break;
    case Showing::Kind::RewardedVideo:
        Post(0.0, [this, finished] {
            // The reward is reported before the closing; a skipped video reports the closing
            // alone. The reward's values are read from the layer at delivery, and without a layer
            // they are an empty type and zero.
            if (finished) {
                const HouseAdLayer* layer = Layer();
                AdReward reward{layer ? layer->rewardType : std::string(), layer ? layer->rewardAmount : 0.0};
                m_trace.Rewarded(reward);
                m_rewarded.OnAdRewarded.Invoke(reward);
            }
            m_trace.Event("rewardedVideo", "closed");
            m_rewarded.OnAdClosed.Invoke();
        });
        break;
    case Showing::Kind::Placement: {
        // A placement fills again a load's time after it was shown.
        m_placementReadyAt[ended.placement] = m_engine.GetClock().unscaledNow + LoadSeconds();
        // The end timer passes finished and gives Finished; the skip button passes skipped and
        // gives Skipped.
        const ShowResult result = finished ? ShowResult::Finished : skipped ? ShowResult::Skipped : ShowResult::Failed;
        // The name can be moved away now that it has served as the key of the ready time.
        Post(0.0, [this, placement = std::move(ended.placement), onResult = std::move(ended.onResult), result] {
            m_trace.VideoResult(placement, result);
            if (onResult) {
                onResult(result);
            }
        });
        break;
    }
    case Showing::Kind::None:
        break;
    }
}

} // namespace snow
