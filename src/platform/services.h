#pragma once

#include <cstdint>
#include <string_view>

namespace snow {

class Trace;

/// The ad network: banner, interstitial and rewarded video. Requests only; outcomes arrive as events later.
class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void ShowInterstitial() = 0;
};

/// The cloud leaderboard: submits a score to a board by its internal identifier.
class Leaderboard {
public:
    virtual ~Leaderboard() = default;
    virtual void SubmitScore(std::string_view board, int64_t score) = 0;
};

/// Headless stand-ins: every request is traced and counted, nothing is shown or sent.
class RecordingAdNetwork final : public AdNetwork {
public:
    explicit RecordingAdNetwork(Trace& trace) : m_trace(trace) {}
    void ShowBanner() override;
    void HideBanner() override;
    void ShowInterstitial() override;
    int banners = 0;
    int interstitials = 0;

private:
    Trace& m_trace;
};

class RecordingLeaderboard final : public Leaderboard {
public:
    explicit RecordingLeaderboard(Trace& trace) : m_trace(trace) {}
    void SubmitScore(std::string_view board, int64_t score) override;
    int submissions = 0;
    int64_t lastScore = 0;

private:
    Trace& m_trace;
};

} // namespace snow
