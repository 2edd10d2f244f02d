/*
 * Records ad calls in place of making them: counters and last arguments stay on the objects, and a
 * shared trace gets the calls in order. The network creates banners and interstitials, keeps them
 * in its own lists and hands out plain pointers. A video show works in two steps, as its handler
 * waits until Finish supplies a result.
 */
#include "platform/services/recording_ads.h"

namespace snow {

void RecordingBanner::LoadAd(const AdRequest& request) {
    ++loads;
    lastRequest = request;
    m_trace.Load("banner", unit, request);
}

void RecordingBanner::Show() {
    ++shows;
    m_trace.Call("banner", "show");
}

void RecordingBanner::Hide() {
    ++hides;
    m_trace.Call("banner", "hide");
}

void RecordingBanner::Destroy() {
    // Only a mark: nothing is freed here, so the counts can still be read afterwards.
    destroyed = true;
    m_trace.Call("banner", "destroy");
}

void RecordingInterstitial::LoadAd(const AdRequest& request) {
    ++loads;
    lastRequest = request;
    m_trace.Load("interstitial", unit, request);
}

void RecordingInterstitial::Show() {
    ++shows;
    m_trace.Call("interstitial", "show");
}

void RecordingInterstitial::Destroy() {
    destroyed = true;
    m_trace.Call("interstitial", "destroy");
}

void RecordingRewardedVideo::LoadAd(const AdRequest& request, std::string_view adUnitId) {
    ++loads;
    lastRequest = request;
    // The unit arrives with each load here, while banners and interstitials get theirs once, at
    // creation.
    lastUnit.assign(adUnitId);
    m_trace.Load("rewardedVideo", adUnitId, request);
}

void RecordingRewardedVideo::Show() {
    ++shows;
    m_trace.Call("rewardedVideo", "show");
}

void RecordingAdNetwork::Initialize(std::string_view appId) {
    ++initializations;
    lastAppId.assign(appId);
    m_trace.Call("network", "initialize", "appId", appId);
}

BannerView* RecordingAdNetwork::CreateBanner(std::string_view adUnitId, AdSize size, AdPosition position) {
    auto banner = std::make_unique<RecordingBanner>(m_trace);
    banner->unit.assign(adUnitId);
    banner->position = position;
    m_trace.BannerCreated(adUnitId, size, position);
    m_banners.push_back(std::move(banner));
    // The caller borrows this pointer. It leads to the banner itself and not to a slot in the
    // list, so later additions do not move it.
    return m_banners.back().get();
}

InterstitialAd* RecordingAdNetwork::CreateInterstitial(std::string_view adUnitId) {
    auto ad = std::make_unique<RecordingInterstitial>(m_trace);
    ad->unit.assign(adUnitId);
    m_trace.Call("interstitial", "create", "unit", adUnitId);
    m_interstitials.push_back(std::move(ad));
    return m_interstitials.back().get();
}

void RecordingVideoAdService::Initialize(std::string_view gameId, bool testMode) {
    initializations.push_back({std::string(gameId), testMode});
    m_trace.VideoInitialize(gameId, testMode);
}

bool RecordingVideoAdService::IsReady(std::string_view placement) const { return ready.contains(placement); }

void RecordingVideoAdService::Show(std::string_view placement, ResultHandler onResult) {
    shown.emplace_back(placement);
    // Noted before the move below, after which onResult can no longer tell whether a handler was
    // given.
    lastShowHadHandler = static_cast<bool>(onResult);
    // One handler waits at a time: a second show before Finish replaces the first one's.
    m_pending = std::move(onResult);
    m_trace.Call("video", "show", "placement", placement);
}

void RecordingVideoAdService::Finish(ShowResult result) {
    // Taken out before it is called, so a handler that starts another show can leave a new one
    // pending, and a repeated Finish calls nothing.
    ResultHandler handler = std::move(m_pending);
    m_pending = nullptr;
    // The result is traced under the latest placement shown; before any show there is none to
    // name.
    if (!shown.empty()) {
        m_trace.VideoResult(shown.back(), result);
    }
    if (handler) {
        handler(result);
    }
}

} // namespace snow
