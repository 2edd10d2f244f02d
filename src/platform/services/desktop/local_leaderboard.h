#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/services/services.h"
#include "platform/storage/atomic_file.h"

namespace snow {

class Trace;

/// The desktop's leaderboard: the best scores of each board with the date each was first reached, kept in
/// `<data dir>/leaderboard.json` and saved after every change with the same atomic replacement as the
/// preferences. A file that cannot be read is kept aside (`leaderboard.json.corrupt`) with one warning and the
/// boards start empty; one that is partly readable (a board that is not as this class writes it, a name given
/// twice) is kept aside the same way, keeping the boards that can be read and the best of every copy of one. A
/// symlink, FIFO, device or folder at the name is never read through: it is kept aside as a bad file is. Without a
/// data dir the boards live in memory only.
///
/// The title screen submits the stored high score every time it shows, so a score already on a board is not
/// listed twice: the board lists the distinct best scores, each with the day it was first reached. Scores of 0 and
/// below are submitted (and traced) but not listed.
class LocalLeaderboard final : public Leaderboard {
public:
    /// `today` gives the date of a new entry; the local calendar by default.
    explicit LocalLeaderboard(Trace& trace, std::function<std::string()> today = {});

    void Open(const std::string& dataDir);
    void SubmitScore(std::string_view board, int64_t score) override;
    void TopScores(std::string_view board, std::vector<LeaderboardEntry>& out) const override;
    [[nodiscard]] const std::string& FilePath() const { return m_path; }

    /// Entries kept per board: what the board panel shows.
    static constexpr size_t kMaxEntries = 10;
    /// Boards in one file; the game has one, and a file naming more was not written by it.
    static constexpr size_t kMaxBoards = 16;
    /// Ten entries of a few boards take a few KiB; anything much larger is not ours.
    static constexpr size_t kMaxFileBytes = 64 * 1024;
    static constexpr size_t kMaxNameBytes = 64;

private:
    void Read();
    void Save();

    Trace& m_trace;
    std::function<std::string()> m_today;
    std::map<std::string, std::vector<LeaderboardEntry>, std::less<>> m_boards;
    std::string m_path;
    AtomicFile m_file;
    int m_lastSaveError = 0; ///< the errno of the last failed save, 0 while saves work
};

/// Today's date in the local calendar, "YYYY-MM-DD".
[[nodiscard]] std::string LocalDate();

} // namespace snow
