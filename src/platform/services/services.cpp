/*
 * Turns a score submission into a trace event, and has the recording leaderboard count it first.
 */
#include "platform/services/services.h"

#include "platform/diagnostics/log.h"
#include "platform/diagnostics/trace.h"

namespace snow {

void TraceScoreSubmission(Trace& trace, std::string_view board, int64_t score) {
    auto ev = trace.Begin("leaderboard");
    if (ev.Active()) {
        ev.W().Field("board", board).Field("score", score);
    }
}

void RecordingLeaderboard::SubmitScore(std::string_view board, int64_t score) {
    // Counted before tracing, so the count holds even when the event is inactive.
    ++submissions;
    lastScore = score;
    TraceScoreSubmission(m_trace, board, score);
}

} // namespace snow
