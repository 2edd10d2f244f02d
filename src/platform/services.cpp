#include "platform/services.h"

#include "platform/log.h"
#include "platform/trace.h"

namespace snow {

namespace {
void TraceAd(Trace& trace, std::string_view call) {
    auto ev = trace.Begin("ads");
    if (ev.Active()) {
        ev.W().Field("call", call);
    }
}
} // namespace

void RecordingAdNetwork::ShowBanner() {
    ++banners;
    TraceAd(m_trace, "ShowBanner");
}

void RecordingAdNetwork::HideBanner() { TraceAd(m_trace, "HideBanner"); }

void RecordingAdNetwork::ShowInterstitial() {
    ++interstitials;
    TraceAd(m_trace, "ShowInterstitial");
}

void RecordingLeaderboard::SubmitScore(std::string_view board, int64_t score) {
    ++submissions;
    lastScore = score;
    auto ev = m_trace.Begin("leaderboard");
    if (ev.Active()) {
        ev.W().Field("board", board).Field("score", score);
    }
}

} // namespace snow
