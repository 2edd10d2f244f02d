#include "platform/storage/preference_store.h"

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/diagnostics/json_writer.h"
#include "platform/diagnostics/log.h"
#include "platform/diagnostics/shown_text.h"
#include "platform/diagnostics/trace.h"
#include "platform/storage/bounded_read.h"

namespace snow {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLockName = "prefs.lock";
// Names in a warning are cut, and at most this many are listed: a hostile file must not make a huge log line.
constexpr size_t kNamesShown = 8;
constexpr size_t kNameShownBytes = 40;

std::string ShownName(const std::string& key) {
    return ShownText(key, kNameShownBytes);
}

std::string ListNames(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size() && i < kNamesShown; ++i) {
        out += (i == 0 ? "\"" : ", \"") + ShownName(names[i]) + "\"";
    }
    if (names.size() > kNamesShown) {
        out += " and " + std::to_string(names.size() - kNamesShown) + " more";
    }
    return out;
}

} // namespace

PreferenceStore::~PreferenceStore() {
    Close();
}

void PreferenceStore::Close() {
    if (m_lock >= 0) {
        ::close(m_lock); // releases the lock
        m_lock = -1;
    }
}

std::string PreferenceStore::Lock(const std::string& dataDir) {
    const std::string path = (fs::path(dataDir) / kLockName).string();
    // Never through a link, and never waiting on a FIFO: anything but a regular file at the name would let two
    // games run on one folder, so it refuses the start instead.
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    m_lock = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0600);
    if (m_lock < 0 && (errno == EACCES || errno == EROFS)) {
        // A folder the game may only read: a lock file already there still takes a lock when opened to read.
        m_lock = ::open(path.c_str(), O_RDONLY | kFlags);
        if (m_lock < 0 && (errno == ENOENT || errno == EACCES)) {
            // No lock file and no way to make one: nothing here can be written, so there is nothing to race on;
            // saving will say why it fails.
            return {};
        }
    }
    // Only what stands at the name refuses the start: a lock file that cannot be made (a full disk, no descriptors
    // left) leaves the folder as unguarded as before, and saving says why it fails.
    const bool planted =
        m_lock >= 0 || errno == ELOOP || errno == EISDIR || errno == ENXIO || errno == ENODEV || errno == ETXTBSY;
    if (!planted) {
        return {};
    }
    struct stat st {};
    if (m_lock < 0 || ::fstat(m_lock, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool link = m_lock < 0 && errno == ELOOP;
        Close();
        return "the lock file " + ShownText(path) + (link ? " is a symbolic link" : " is not a regular file") +
               ", so the data folder cannot be locked; remove it and start again";
    }
    // The kernel drops the lock with the process, so a game that was killed never blocks the next one.
    if (::flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        Close();
        if (busy) {
            return "the data folder " + ShownText(dataDir) +
                   " is in use by another Snowlane game; close that one first";
        }
    }
    return {};
}

bool PreferenceStore::Open(const std::string& dataDir) {
    Close();
    m_values.clear();
    m_openError.clear();
    m_lastSaveError = 0;
    m_path.clear();
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    m_openError = Lock(dataDir);
    if (!m_openError.empty()) {
        return false;
    }
    m_path = (fs::path(dataDir) / "prefs.json").string();
    m_file.SetTarget(m_path);
    AtomicFile::RemoveLeftovers(m_path);
    Read();
    return true;
}

bool PreferenceStore::SetAside(std::string& aside) {
    return AtomicFile::KeepAside(m_path, aside);
}

void PreferenceStore::Read() {
    // Never through a link: the save replaces whatever stands at the name, so a link there would be read as the
    // player's and then dropped for a file that no longer holds what it led to.
    ReadStatus status = ReadRegularFile(m_path, kMaxFileBytes, m_text, Links::Refuse);
    if (status == ReadStatus::Missing) {
        return;
    }
    nlohmann::json doc;
    if (status == ReadStatus::Ok) {
        doc = nlohmann::json::parse(m_text, nullptr, false);
    }
    const bool whole = status == ReadStatus::Ok && !doc.is_discarded() && doc.is_object();
    std::vector<std::string> dropped;
    size_t beyondBound = 0;
    std::map<std::string, int32_t, std::less<>> parsed;
    if (whole) {
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            // The bound a save keeps to as well, so the game reads back every file it writes.
            if (parsed.size() >= kMaxKeys) {
                ++beyondBound;
                continue;
            }
            const nlohmann::json& v = it.value();
            bool usable = v.is_number_integer() && it.key().size() <= kMaxKeyBytes;
            if (usable && v.is_number_unsigned()) {
                usable = v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
            } else if (usable) {
                const auto n = v.get<int64_t>();
                usable = n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max();
            }
            if (usable) {
                parsed[it.key()] = v.get<int32_t>();
            } else {
                dropped.push_back(it.key());
            }
        }
        if (dropped.empty() && beyondBound == 0) {
            m_values = std::move(parsed);
            return;
        }
    }
    // Never overwrite the only copy of the player's data: keep it aside (next to any copy kept before).
    std::string aside;
    const std::string why = status == ReadStatus::Ok ? "is corrupt" : ReadStatusText(status, kMaxFileBytes);
    if (!SetAside(aside)) {
        Log::Warning("PreferenceStore: " + m_path + (whole ? " holds unusable values" : " " + why) +
                     " and could not be moved aside; starting with the readable preferences kept in memory only");
        m_values = std::move(parsed);
        m_path.clear();
        return;
    }
    if (whole) {
        std::string what;
        if (!dropped.empty()) {
            what = "values that are not 32-bit integers (" + ListNames(dropped) + ")";
        }
        if (beyondBound > 0) {
            what += std::string(what.empty() ? "" : " and ") + "more than " + std::to_string(kMaxKeys) +
                    " keys (" + std::to_string(beyondBound) + " more)";
        }
        Log::Warning("PreferenceStore: " + m_path + " holds " + what + "; kept the file as " + aside +
                     (beyondBound > 0 ? " and read the first " + std::to_string(kMaxKeys) + " keys"
                                      : " and dropped only those"));
        m_values = std::move(parsed);
        return;
    }
    Log::Warning("PreferenceStore: " + m_path + " " + why + "; kept it as " + aside +
                 " and started with empty preferences");
}

int32_t PreferenceStore::GetInt(std::string_view key) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? 0 : it->second;
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) {
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        if (m_values.size() >= kMaxKeys) {
            // A file of more keys would be refused on the next start: a new key past the bound is not kept.
            if (!m_toldFull) {
                m_toldFull = true;
                Log::Warning("PreferenceStore: " + (m_path.empty() ? std::string("the store") : m_path) +
                             " holds " + std::to_string(kMaxKeys) + " keys, the most it keeps; \"" +
                             std::string(key) + "\" and any later new key are not kept");
            }
            return;
        }
        m_values.emplace(std::string(key), value);
    } else {
        it->second = value;
    }
    if (m_trace && m_trace->Enabled()) {
        auto ev = m_trace->Begin("pref");
        ev.W().Field("key", key).Field("value", value);
    }
}

void PreferenceStore::AddInt(std::string_view key, int32_t amount) {
    const int64_t sum = static_cast<int64_t>(GetInt(key)) + amount;
    const int64_t lo = std::numeric_limits<int32_t>::min();
    const int64_t hi = std::numeric_limits<int32_t>::max();
    SetInt(key, static_cast<int32_t>(sum < lo ? lo : sum > hi ? hi : sum));
}

void PreferenceStore::Replace(std::map<std::string, int32_t, std::less<>> values) {
    if (values.size() > kMaxKeys) {
        Log::Warning("PreferenceStore: " + std::to_string(values.size()) + " preferences given, more than the " +
                     std::to_string(kMaxKeys) + " a store keeps; kept the first " + std::to_string(kMaxKeys));
        values.erase(std::next(values.begin(), static_cast<std::ptrdiff_t>(kMaxKeys)), values.end());
    }
    m_values = std::move(values);
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return m_values.find(key) != m_values.end();
}

bool PreferenceStore::Save() {
    ++m_saves;
    if (m_trace && m_trace->Enabled()) {
        auto ev = m_trace->Begin("save");
    }
    if (m_path.empty()) {
        return true;
    }
    m_text.clear();
    m_text += '{';
    bool first = true;
    for (const auto& [k, v] : m_values) {
        m_text += first ? "\n  " : ",\n  ";
        first = false;
        JsonWriter(m_text).String(k);
        m_text += ": ";
        char digits[16];
        m_text.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
    }
    m_text += first ? "}\n" : "\n}\n";
    if (!m_file.Begin() || !m_file.Write(m_text) || !m_file.Commit()) {
        const int error = m_file.Error();
        if (error != m_lastSaveError) {
            m_lastSaveError = error;
            Log::Warning("PreferenceStore: cannot save " + m_path + ": " + AtomicFile::ReasonText(error));
        }
        return false;
    }
    if (m_lastSaveError != 0) {
        m_lastSaveError = 0;
        Log::Info("PreferenceStore: saving to " + m_path + " works again");
    }
    return true;
}

} // namespace snow
