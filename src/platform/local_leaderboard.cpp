/*
 * Keeps named boards of distinct positive scores, highest first, and mirrors them to one JSON
 * file. `Open` settles the path and loads the file; after that each score that earns a place is
 * inserted and the whole set is saved at once. An empty `m_path` is the mark for memory-only
 * operation, set when the directory cannot be written or a bad file cannot be moved aside. The
 * limits enforced on submission are the ones the reader checks, so that a saved file is accepted
 * when it is loaded again.
 */
#include "platform/local_leaderboard.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/bounded_read.h"
#include "platform/log.h"

namespace snow {

namespace fs = std::filesystem;

namespace {

/// A score this class could have written: a whole number from 1 up to the largest 64-bit signed one. The parser
/// reads 2^63 and above as unsigned, which a signed read would turn negative.
bool IsScore(const nlohmann::json& v) {
    // Tested first because `is_number_integer` is also true for unsigned values. The comparison is
    // made in unsigned arithmetic, before `ParseBoard` reads the score as signed.
    if (v.is_number_unsigned()) {
        const auto u = v.get<uint64_t>();
        return u >= 1 && u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    }
    return v.is_number_integer() && v.get<int64_t>() >= 1;
}

// Checks the shape and not the calendar: 2024-13-45 passes, 2024-1-5 does not.
bool IsDate(const std::string& s) {
    return s.size() == 10 && s[4] == '-' && s[7] == '-' &&
           std::all_of(s.begin(), s.end(), [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
}

/// A board as the file holds it, or false when any part of it is not what this class writes.
bool ParseBoard(const nlohmann::json& list, std::vector<LeaderboardEntry>& out) {
    // A list that is too long is refused, not cut, which makes `Read` treat the whole file as
    // corrupt.
    if (!list.is_array() || list.size() > LocalLeaderboard::kMaxEntries) {
        return false;
    }
    for (const auto& e : list) {
        // The size test comes with the two `contains` tests, so an entry with any extra member is
        // refused too. The order matters: `at` is reached only once the member is known to exist.
        if (!e.is_object() || e.size() != 2 || !e.contains("score") || !IsScore(e.at("score")) ||
            !e.contains("date") || !e.at("date").is_string() || !IsDate(e.at("date").get<std::string>())) {
            return false;
        }
        out.push_back({e.at("score").get<int64_t>(), e.at("date").get<std::string>()});
    }
    // `SubmitScore` relies on descending order, both to find the insertion point and to take the
    // last entry as the lowest, so the order in the file is not relied on.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
    return true;
}

} // namespace

std::string LocalDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
    return buf;
}

// An empty `today` falls back to the system's local date; passing a function lets the caller fix
// the date that new entries get.
LocalLeaderboard::LocalLeaderboard(Trace& trace, std::function<std::string()> today)
    : m_trace(trace), m_today(today ? std::move(today) : std::function<std::string()>(&LocalDate)) {}

void LocalLeaderboard::Open(const std::string& dataDir) {
    m_boards.clear();
    std::error_code ec;
    // The error code is not examined here because `SetTarget` below reports a directory that
    // cannot be used.
    fs::create_directories(dataDir, ec);
    m_path = (fs::path(dataDir) / "leaderboard.json").string();
    if (!m_file.SetTarget(m_path)) {
        Log::Warning("LocalLeaderboard: cannot write in " + dataDir + " (" + AtomicFile::ReasonText(m_file.Error()) +
                     "); the scores are kept in memory only");
        // With no path, `Save` returns early and the boards live on in memory.
        m_path.clear();
        return;
    }
    AtomicFile::RemoveLeftovers(m_path);
    Read();
}

void LocalLeaderboard::Read() {
    std::string text;
    const ReadStatus status = ReadRegularFile(m_path, kMaxFileBytes, text);
    // No file yet is the normal first start: the boards stay empty and the path stays set, so the
    // first listed score creates the file.
    if (status == ReadStatus::Missing) {
        return;
    }
    bool ok = false;
    if (status == ReadStatus::Ok) {
        // The `false` turns exceptions off; a syntax error yields a discarded value, tested on the
        // next line.
        const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
        ok = !doc.is_discarded() && doc.is_object() && doc.size() <= kMaxBoards;
        for (auto it = ok ? doc.begin() : doc.end(); ok && it != doc.end(); ++it) {
            // `m_boards[...]` creates the board before it is parsed, so a failure can leave boards
            // half filled. The `clear` after the loop removes them: one bad board rejects the
            // whole file.
            ok = it.key().size() <= kMaxNameBytes && ParseBoard(it.value(), m_boards[it.key()]);
        }
    }
    if (ok) {
        return;
    }
    m_boards.clear();
    const std::string why = status == ReadStatus::Ok ? "is corrupt" : ReadStatusText(status, kMaxFileBytes);
    std::string aside;
    if (!AtomicFile::KeepAside(m_path, aside)) {
        Log::Warning("LocalLeaderboard: " + m_path + " " + why +
                     " and could not be moved aside; the scores are kept in memory only");
        // Forgetting the path keeps a later `Save` from overwriting the file that could not be
        // moved.
        m_path.clear();
        return;
    }
    Log::Warning("LocalLeaderboard: " + m_path + " " + why + "; kept it as " + aside + " and started afresh");
}

void LocalLeaderboard::SubmitScore(std::string_view board, int64_t score) {
    // Traced before any check, so refused scores appear in the trace as well.
    TraceScoreSubmission(m_trace, board, score);
    // The board limit applies to new names only; a board that already exists still takes scores
    // when the table is full.
    if (board.size() > kMaxNameBytes || (!m_boards.contains(board) && m_boards.size() >= kMaxBoards)) {
        Log::Warning("LocalLeaderboard: no room for a board named '" + std::string(board) + "'");
        return;
    }
    auto& entries = m_boards[std::string(board)];
    // A score already on the board is not added again, so the entry keeps its first date.
    const bool listed = std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.score == score; });
    // A full board takes only a score above its lowest. The size test comes first, so `back` is
    // not called on a board that still has room, an empty one included.
    const bool fits = entries.size() < kMaxEntries || score > entries.back().score;
    // A fresh install submits its empty high score of 0: that is no ride worth a line on the board.
    if (listed || !fits || score <= 0) {
        return;
    }
    // Inserting before the first lower score keeps the order: 80 into 90, 70, 50 goes before 70.
    auto at = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.score < score; });
    entries.insert(at, LeaderboardEntry{score, m_today()});
    if (entries.size() > kMaxEntries) {
        entries.pop_back();
    }
    Save();
}

void LocalLeaderboard::TopScores(std::string_view board, std::vector<LeaderboardEntry>& out) const {
    // Cleared first, so an unknown board gives an empty list and not the caller's old contents.
    out.clear();
    if (auto it = m_boards.find(board); it != m_boards.end()) {
        out = it->second;
    }
}

void LocalLeaderboard::Save() {
    if (m_path.empty()) {
        return;
    }
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [name, entries] : m_boards) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& e : entries) {
            list.push_back({{"score", e.score}, {"date", e.date}});
        }
        doc[name] = std::move(list);
    }
    // The order is `Begin`, `Write`, `Commit`. A failed write is aborted and clears `saved`, which
    // skips the commit below. A failure is only logged: the scores stay in memory, and the next
    // listed score writes the full set again.
    bool saved = m_file.Begin();
    if (saved && !m_file.Write(doc.dump(2) + "\n")) {
        m_file.Abort();
        saved = false;
    }
    if (!saved || !m_file.Commit()) {
        Log::Warning("LocalLeaderboard: could not save " + m_path + " (" + AtomicFile::ReasonText(m_file.Error()) +
                     ")");
    }
}

} // namespace snow
