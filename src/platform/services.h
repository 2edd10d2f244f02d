#pragma once

#include <cstdint>
#include <string_view>

namespace snow {

class Trace;

/// The cloud leaderboard: submits a score to a board by its internal identifier.
class Leaderboard {
public:
    virtual ~Leaderboard() = default;
    virtual void SubmitScore(std::string_view board, int64_t score) = 0;
};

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
