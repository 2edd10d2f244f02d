#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace snow {

class Trace;

/// Integers under case-sensitive keys, kept in `<data dir>/prefs.json`. Saving writes a temporary file, flushes it and
/// renames it over the old one, so a crash leaves the old or the new store, never half of one. A store without a
/// data dir lives in memory only.
class PreferenceStore {
public:
    PreferenceStore() = default;

    /// Opens `<dir>/prefs.json`. A missing file is an empty store. An unreadable or corrupt one is moved aside to
    /// `prefs.json.corrupt` (`.corrupt.1` and on when that is taken), reported with one warning, and the store
    /// starts empty. A file that cannot be moved aside is left alone and the store then lives in memory only.
    void Open(const std::string& dataDir);
    void SetTrace(Trace* trace) { m_trace = trace; }

    [[nodiscard]] int32_t GetInt(std::string_view key) const;
    void SetInt(std::string_view key, int32_t value);
    [[nodiscard]] bool HasKey(std::string_view key) const;
    /// Makes every write so far persistent. Returns false (after one warning) when the file cannot be written.
    bool Save();
    [[nodiscard]] const std::map<std::string, int32_t, std::less<>>& All() const { return m_values; }
    [[nodiscard]] const std::string& FilePath() const { return m_path; }
    [[nodiscard]] int SaveCount() const { return m_saves; }

private:
    std::map<std::string, int32_t, std::less<>> m_values;
    std::string m_path;
    Trace* m_trace = nullptr;
    int m_saves = 0;
};

} // namespace snow
