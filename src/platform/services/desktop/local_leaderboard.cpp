#include "platform/services/desktop/local_leaderboard.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <limits>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/diagnostics/log.h"
#include "platform/diagnostics/shown_text.h"
#include "platform/storage/bounded_read.h"

namespace snow {

namespace fs = std::filesystem;

namespace {

/// A score this class could have written: a whole number from 1 up to the largest 64-bit signed one. The parser
/// reads 2^63 and above as unsigned, which a signed read would turn negative.
bool IsScore(const nlohmann::json& v) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<uint64_t>();
        return u >= 1 && u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    }
    return v.is_number_integer() && v.get<int64_t>() >= 1;
}

bool IsDate(const std::string& s) {
    return s.size() == 10 && s[4] == '-' && s[7] == '-' &&
           std::all_of(s.begin(), s.end(), [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
}

/// A board as the file holds it, or false when any part of it is not what this class writes.
bool ParseBoard(const nlohmann::json& list, std::vector<LeaderboardEntry>& out) {
    if (!list.is_array() || list.size() > LocalLeaderboard::kMaxEntries) {
        return false;
    }
    for (const auto& e : list) {
        if (!e.is_object() || e.size() != 2 || !e.contains("score") || !IsScore(e.at("score")) ||
            !e.contains("date") || !e.at("date").is_string() || !IsDate(e.at("date").get<std::string>())) {
            return false;
        }
        out.push_back({e.at("score").get<int64_t>(), e.at("date").get<std::string>()});
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
    return true;
}

/// The file's boards as they stand in it, a name given twice included (a JSON object keeps only the last of
/// them, which would drop the other without a word).
struct FileBoards {
    std::vector<std::pair<std::string, nlohmann::json>> boards;
    std::vector<std::string> twice;      ///< board names given more than once
    std::vector<std::string> unreadable; ///< boards that are not what this class writes
    bool whole = false;                  ///< a JSON object of at most kMaxBoards names
};

FileBoards ParseFile(const std::string& text) {
    FileBoards file;
    std::vector<std::set<std::string>> keys; // of each object being read, innermost last
    std::string member;
    bool memberTwice = false; // a key inside the board being read is given twice
    const auto callback = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        if (event == Event::object_start) {
            keys.emplace_back();
        } else if (event == Event::key) {
            const std::string& name = parsed.get_ref<const std::string&>();
            const bool fresh = keys.back().insert(name).second;
            if (depth == 1) {
                member = name;
                memberTwice = false;
                if (!fresh) {
                    file.twice.push_back(name);
                }
            } else if (!fresh) {
                memberTwice = true;
            }
        } else if (depth == 1 && (event == Event::value || event == Event::array_end || event == Event::object_end)) {
            file.boards.emplace_back(member, memberTwice ? nlohmann::json() : parsed);
        }
        if (event == Event::object_end) {
            keys.pop_back();
        }
        return true;
    };
    const nlohmann::json doc = nlohmann::json::parse(text, callback, false);
    file.whole = !doc.is_discarded() && doc.is_object() && file.boards.size() <= LocalLeaderboard::kMaxBoards;
    return file;
}

/// One board made of two copies of it: the best distinct scores of both, each with the earlier day.
void Merge(std::vector<LeaderboardEntry>& into, const std::vector<LeaderboardEntry>& more) {
    for (const LeaderboardEntry& e : more) {
        const auto same = std::find_if(into.begin(), into.end(), [&](const auto& had) { return had.score == e.score; });
        if (same == into.end()) {
            into.push_back(e);
        } else if (e.date < same->date) {
            same->date = e.date;
        }
    }
    std::stable_sort(into.begin(), into.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
    if (into.size() > LocalLeaderboard::kMaxEntries) {
        into.resize(LocalLeaderboard::kMaxEntries);
    }
}

// Names in a warning are cut, and at most a few are listed: a hostile file must not make a huge log line.
std::string ListNames(const std::vector<std::string>& names) {
    constexpr size_t kShown = 4;
    std::string out;
    for (size_t i = 0; i < names.size() && i < kShown; ++i) {
        out += (i == 0 ? "\"" : ", \"") + ShownText(names[i], 40) + "\"";
    }
    if (names.size() > kShown) {
        out += " and " + std::to_string(names.size() - kShown) + " more";
    }
    return out;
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

LocalLeaderboard::LocalLeaderboard(Trace& trace, std::function<std::string()> today)
    : m_trace(trace), m_today(today ? std::move(today) : std::function<std::string()>(&LocalDate)) {}

void LocalLeaderboard::Open(const std::string& dataDir) {
    m_boards.clear();
    m_lastSaveError = 0;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    m_path = (fs::path(dataDir) / "leaderboard.json").string();
    if (!m_file.SetTarget(m_path)) {
        Log::Warning("LocalLeaderboard: cannot write in " + dataDir + " (" + AtomicFile::ReasonText(m_file.Error()) +
                     "); the scores are kept in memory only");
        m_path.clear();
        return;
    }
    AtomicFile::RemoveLeftovers(m_path);
    Read();
}

void LocalLeaderboard::Read() {
    std::string text;
    // As the preferences: never through a link, never waiting on a FIFO, regular files only.
    const ReadStatus status = ReadRegularFile(m_path, kMaxFileBytes, text, Links::Refuse);
    if (status == ReadStatus::Missing) {
        return;
    }
    FileBoards file;
    if (status == ReadStatus::Ok) {
        file = ParseFile(text);
    }
    if (file.whole) {
        for (auto& [name, list] : file.boards) {
            std::vector<LeaderboardEntry> entries;
            if (name.size() > kMaxNameBytes || !ParseBoard(list, entries)) {
                file.unreadable.push_back(name);
                continue;
            }
            Merge(m_boards[name], entries);
        }
        if (file.twice.empty() && file.unreadable.empty()) {
            return;
        }
    }
    if (!file.whole) {
        m_boards.clear();
    }
    // As the preferences do: the player's file is never lost, and what can be kept of it is kept.
    std::string kept;
    if (file.whole) {
        kept = (file.twice.empty() ? "" : "; it names " + ListNames(file.twice) + " more than once") +
               (file.unreadable.empty() ? "" : "; " + ListNames(file.unreadable) + " cannot be read");
    }
    const std::string why = status != ReadStatus::Ok ? ReadStatusText(status, kMaxFileBytes)
                            : file.whole             ? "is not as the game writes it" + kept
                                                     : "is corrupt";
    std::string aside;
    if (!AtomicFile::KeepAside(m_path, aside)) {
        Log::Warning("LocalLeaderboard: " + m_path + " " + why +
                     " and could not be moved aside; the scores are kept in memory only");
        m_path.clear();
        return;
    }
    Log::Warning(
        "LocalLeaderboard: " + m_path + " " + why + "; kept it as " + aside +
        (file.whole ? " and kept the boards that could be read, the best of every copy" : " and started afresh"));
}

void LocalLeaderboard::SubmitScore(std::string_view board, int64_t score) {
    TraceScoreSubmission(m_trace, board, score);
    if (board.size() > kMaxNameBytes || (!m_boards.contains(board) && m_boards.size() >= kMaxBoards)) {
        Log::Warning("LocalLeaderboard: no room for a board named '" + std::string(board) + "'");
        return;
    }
    auto& entries = m_boards[std::string(board)];
    const bool listed = std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.score == score; });
    const bool fits = entries.size() < kMaxEntries || score > entries.back().score;
    // A fresh install submits its empty high score of 0: that is no ride worth a line on the board.
    if (listed || !fits || score <= 0) {
        return;
    }
    auto at = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.score < score; });
    entries.insert(at, LeaderboardEntry{score, m_today()});
    if (entries.size() > kMaxEntries) {
        entries.pop_back();
    }
    Save();
}

void LocalLeaderboard::TopScores(std::string_view board, std::vector<LeaderboardEntry>& out) const {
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
    bool saved = m_file.Begin();
    if (saved && !m_file.Write(doc.dump(2) + "\n")) {
        m_file.Abort();
        saved = false;
    }
    if (!saved || !m_file.Commit()) {
        // Once per reason, as the preferences do: a full disk must not add a warning to every finished run.
        const int error = m_file.Error();
        if (error != m_lastSaveError) {
            m_lastSaveError = error;
            Log::Warning("LocalLeaderboard: could not save " + m_path + " (" + AtomicFile::ReasonText(error) + ")");
        }
        return;
    }
    if (m_lastSaveError != 0) {
        m_lastSaveError = 0;
        Log::Info("LocalLeaderboard: saving to " + m_path + " works again");
    }
}

} // namespace snow
