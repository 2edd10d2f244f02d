#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/storage/atomic_file.h"

namespace snow {

class Trace;

/// Integers under case-sensitive keys, kept in `<data dir>/prefs.json`. Saving replaces the file atomically and
/// durably (see `AtomicFile`), so a crash or a power cut leaves the old or the new store, never half of one. A store
/// without a data dir lives in memory only.
class PreferenceStore {
public:
    /// The largest preference file read; the game's own holds a few dozen keys.
    static constexpr size_t kMaxFileBytes = 1024 * 1024;
    /// The most keys a store holds, read from a file or set: a file of more is read up to it and kept aside, and
    /// a new key past it is not kept (with one warning), so a saved file always reads back whole.
    static constexpr size_t kMaxKeys = 4096;
    static constexpr size_t kMaxKeyBytes = 256;

    PreferenceStore() = default;
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// Opens `<dir>/prefs.json`, holding the folder's lock file while the store lives. A missing file is an empty
    /// store. A file that is not a JSON object (or too large, or not a regular file: a symlink, which is never
    /// followed, a FIFO, a device or a folder) is moved aside to `prefs.json.corrupt` (`.corrupt.1`
    /// and on when that is taken), reported with one warning, and the store starts empty. An object with some
    /// unusable values keeps every readable key; the original is kept aside the same way and one warning names the
    /// dropped keys. A file that cannot be moved aside is left alone and the store lives in memory only.
    /// Returns false (see `OpenError`), having read or written nothing in the folder, when another game holds it
    /// or its lock file is not a regular file (a link, a folder, a FIFO): the store then lives in memory only.
    bool Open(const std::string& dataDir);
    [[nodiscard]] const std::string& OpenError() const { return m_openError; }
    void SetTrace(Trace* trace) { m_trace = trace; }

    [[nodiscard]] int32_t GetInt(std::string_view key) const;
    void SetInt(std::string_view key, int32_t value);
    /// Adds to a value, stopping at the int32 limits instead of wrapping.
    void AddInt(std::string_view key, int32_t amount);
    [[nodiscard]] bool HasKey(std::string_view key) const;
    /// Makes every write so far persistent. Returns false when the file cannot be written; the reason is logged
    /// once, and again only when it changes.
    bool Save();
    [[nodiscard]] const std::map<std::string, int32_t, std::less<>>& All() const { return m_values; }
    /// Holds exactly these values from now on (the first `kMaxKeys` of them), written to the file at the next save.
    void Replace(std::map<std::string, int32_t, std::less<>> values);
    [[nodiscard]] const std::string& FilePath() const { return m_path; }
    [[nodiscard]] int SaveCount() const { return m_saves; }

private:
    void Close();
    /// Takes the folder's lock; the reason the start must be refused, or empty.
    std::string Lock(const std::string& dataDir);
    void Read();
    bool SetAside(std::string& aside);

    std::map<std::string, int32_t, std::less<>> m_values;
    std::string m_path;
    std::string m_openError;
    std::string m_text; ///< the file's text, kept across saves
    AtomicFile m_file;
    Trace* m_trace = nullptr;
    int m_lock = -1;
    int m_saves = 0;
    int m_lastSaveError = 0;
    bool m_toldFull = false;
};

} // namespace snow
