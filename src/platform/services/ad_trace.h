#pragma once

#include <string_view>

#include "platform/services/ad_network.h"
#include "platform/services/video_ad_service.h"

namespace snow {

class Trace;

/// Writes the `ads` events of the trace: each request with its identifier and request fields, each provider
/// event and each outcome, whichever provider (the house ads, a test's double) handled it. `ad` names the kind:
/// "network", "banner", "interstitial", "rewardedVideo" or "video" (the video-ad service).
class AdTrace {
public:
    explicit AdTrace(Trace& trace) : m_trace(trace) {}

    void Call(std::string_view ad, std::string_view call) const;
    /// A call with one identifying value: a unit, an application or game identifier, a placement.
    void Call(std::string_view ad, std::string_view call, std::string_view key, std::string_view value) const;
    void BannerCreated(std::string_view unit, AdSize size, AdPosition position) const;
    void Load(std::string_view ad, std::string_view unit, const AdRequest& request) const;
    void VideoInitialize(std::string_view gameId, bool testMode) const;
    /// "loaded", "opened", "started", "closed", "left"; failures carry the network's message.
    void Event(std::string_view ad, std::string_view event) const;
    void Failed(std::string_view ad, std::string_view message) const;
    void Rewarded(const AdReward& reward) const;
    void VideoResult(std::string_view placement, ShowResult result) const;

private:
    Trace& m_trace;
};

[[nodiscard]] std::string_view ShowResultName(ShowResult result);

} // namespace snow
