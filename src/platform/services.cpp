/*
 * Counts score submissions and traces those whose event is active.
 */
#include "platform/services.h"

#include "platform/log.h"
#include "platform/trace.h"

namespace snow {

void RecordingLeaderboard::SubmitScore(std::string_view board, int64_t score) {
    ++submissions;
    // The latest, not the best: 50 then 20 leaves 20.
    lastScore = score;
    auto ev = m_trace.Begin("leaderboard");
    if (ev.Active()) {
        ev.W().Field("board", board).Field("score", score);
    }
}

} // namespace snow
