#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace snow {

class Trace;

struct LeaderboardEntry {
    int64_t score = 0;
    std::string date; ///< when it was first submitted, "YYYY-MM-DD"
};

/// The cloud leaderboard: submits a score to a board by its internal identifier.
class Leaderboard {
public:
    virtual ~Leaderboard() = default;
    virtual void SubmitScore(std::string_view board, int64_t score) = 0;
    /// The board's best scores, best first, as far as this device knows them (none by default).
    virtual void TopScores(std::string_view /*board*/, std::vector<LeaderboardEntry>& out) const { out.clear(); }
};

/// The trace's "leaderboard" event of a submission.
void TraceScoreSubmission(Trace& trace, std::string_view board, int64_t score);

/// Headless stand-in: every submission is traced and counted, nothing is kept.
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
