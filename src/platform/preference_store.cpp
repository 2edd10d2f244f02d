/*
 * Holds integer preferences in a map and writes them to one JSON file on request. `Open` replaces
 * the map with the file's contents, `SetInt` changes memory only, and `Save` writes everything
 * out. An empty `m_path` means memory only, which is the state before `Open` and after a bad file
 * could not be moved aside. `SetInt` and `Save` also report to the trace when one is set and
 * enabled.
 */
#include "platform/preference_store.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "platform/log.h"
#include "platform/trace.h"

namespace snow {

namespace fs = std::filesystem;

namespace {

// Accepts a flat object of whole numbers. One value of another type rejects the whole text, and
// `out` may by then hold some entries, so callers must discard it on false.
bool ParseStore(const std::string& text, std::map<std::string, int32_t, std::less<>>& out) {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (!it.value().is_number_integer()) {
            return false;
        }
        auto v = it.value().get<int64_t>();
        // Checked in 64 bits before narrowing: 2147483648 is refused and does not wrap to a
        // negative number.
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
            return false;
        }
        out[it.key()] = static_cast<int32_t>(v);
    }
    return true;
}

bool WriteFileDurably(const std::string& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        return false;
    }
    size_t done = 0;
    // `write` may take only part of the data, so the loop goes on from `done` until all of it is
    // handed over.
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // The flush comes before the close, and the file is closed even when the flush failed. Either
    // failure makes the result false, which stops `Save` before its rename.
    bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

} // namespace

void PreferenceStore::Open(const std::string& dataDir) {
    m_values.clear();
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    m_path = (fs::path(dataDir) / "prefs.json").string();
    if (!fs::exists(m_path, ec)) {
        return;
    }
    std::ifstream in(m_path, std::ios::binary);
    std::ostringstream text;
    bool readOk = false;
    if (in) {
        text << in.rdbuf();
        readOk = !in.bad();
    }
    // Parsed into a separate map, so a file that fails halfway leaves no values in `m_values`.
    std::map<std::string, int32_t, std::less<>> parsed;
    if (readOk && ParseStore(text.str(), parsed)) {
        m_values = std::move(parsed);
        return;
    }
    // Never overwrite the only copy of the player's data: keep it aside (next to any copy kept before) and start
    // afresh.
    std::string aside = m_path + ".corrupt";
    // Looks for a free name: with `.corrupt` taken it tries `.corrupt.1`, then `.corrupt.2`.
    for (int n = 1; fs::exists(aside, ec) && n < 1000; ++n) {
        aside = m_path + ".corrupt." + std::to_string(n);
    }
    fs::rename(m_path, aside, ec);
    if (ec) {
        Log::Warning("PreferenceStore: " + m_path + " is unreadable and could not be moved aside (" + ec.message() +
                     "); starting with empty preferences that are kept in memory only");
        // Without a path `Save` writes nothing, so the file left in place is not replaced.
        m_path.clear();
        return;
    }
    Log::Warning("PreferenceStore: " + m_path + " is corrupt; kept it as " + aside +
                 " and started with empty preferences");
}

int32_t PreferenceStore::GetInt(std::string_view key) const {
    auto it = m_values.find(key);
    // An absent key reads as 0; `HasKey` tells it from a stored 0.
    return it == m_values.end() ? 0 : it->second;
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) {
    // The map's `std::less<>` allows a lookup by view, so a key string is built only for a new
    // entry.
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        m_values.emplace(std::string(key), value);
    } else {
        it->second = value;
    }
    if (m_trace && m_trace->Enabled()) {
        auto ev = m_trace->Begin("pref");
        ev.W().Field("key", key).Field("value", value);
    }
}

bool PreferenceStore::HasKey(std::string_view key) const { return m_values.find(key) != m_values.end(); }

bool PreferenceStore::Save() {
    // Counts calls, including memory-only and failed ones.
    ++m_saves;
    if (m_trace && m_trace->Enabled()) {
        auto ev = m_trace->Begin("save");
    }
    if (m_path.empty()) {
        return true;
    }
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : m_values) {
        doc[k] = v;
    }
    // The temporary file sits in the same directory, so the rename stays within one file system
    // and can replace the old file in one step.
    std::string tmp = m_path + ".tmp";
    if (!WriteFileDurably(tmp, doc.dump(2) + "\n")) {
        Log::Warning("PreferenceStore: could not write " + tmp);
        return false;
    }
    std::error_code ec;
    fs::rename(tmp, m_path, ec);
    if (ec) {
        Log::Warning("PreferenceStore: could not replace " + m_path + " (" + ec.message() + ")");
        return false;
    }
    return true;
}

} // namespace snow
