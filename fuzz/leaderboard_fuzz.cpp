// Any bytes as leaderboard.json: opening never crashes, what is kept is a board as the game writes it (at most ten
// distinct scores, best first), and a save of it opens again unchanged and silently.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/diagnostics/log.h"
#include "platform/diagnostics/trace.h"
#include "platform/services/desktop/local_leaderboard.h"

namespace {

using Boards = std::vector<std::vector<snow::LeaderboardEntry>>;

Boards Read(const snow::LocalLeaderboard& board, const std::vector<std::string>& names) {
    Boards out;
    for (const std::string& name : names) {
        out.emplace_back();
        board.TopScores(name, out.back());
    }
    return out;
}

bool Same(const Boards& a, const Boards& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) {
            return false;
        }
        for (size_t j = 0; j < a[i].size(); ++j) {
            if (a[i][j].score != b[i][j].score || a[i][j].date != b[i][j].date) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace snow;
    static const std::string dir = [] {
        // Memory-backed where there is one: every save syncs, which a disk makes slow.
        char name[] = "/dev/shm/snowlane-board-fuzz-XXXXXX";
        char fallback[] = "/tmp/snowlane-board-fuzz-XXXXXX";
        const char* made = ::mkdtemp(name);
        made = made ? made : ::mkdtemp(fallback);
        return std::string(made ? made : ".");
    }();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir + "/leaderboard.json", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // The names a fuzzed file is likely to hold: the game's board and a few short ones.
    const std::vector<std::string> names{"highscore", "", "a", "b", "weekly"};
    Trace trace;
    Boards kept;
    {
        LocalLeaderboard board(trace, [] { return std::string("2026-01-01"); });
        board.Open(dir);
        kept = Read(board, names);
        for (const auto& entries : kept) {
            if (entries.size() > LocalLeaderboard::kMaxEntries) {
                __builtin_trap();
            }
            for (size_t i = 1; i < entries.size(); ++i) {
                if (entries[i - 1].score <= entries[i].score) {
                    __builtin_trap(); // best first, each score once
                }
            }
        }
        // A score below every kept one on a board of its own: a save that changes nothing the others hold.
        board.SubmitScore("fuzz-saved", 1);
    }
    LogCapture log;
    LocalLeaderboard again(trace);
    again.Open(dir);
    if (!Same(Read(again, names), kept) || !log.lines.empty()) {
        __builtin_trap(); // what was readable survives a save, and the saved file is never corrupt
    }
    return 0;
}
