#pragma once

#include <string>
#include <string_view>

namespace snow {

/// Replaces one file so that a crash or a power cut leaves either its old content or the new one, never a mix:
/// the bytes go to a fresh temporary file beside it (created exclusively, so a symlink planted there is never
/// followed, and unique, so two writers never share one), which is synced, renamed over the target, and the folder
/// is synced so that the rename itself survives. Buffers are kept, so a replacement after the first allocates
/// nothing.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /// What may stand at the target's name to be replaced: a file the player named (a picture) replaces only a
    /// regular file, never a link, a device, a FIFO or a folder; the game's own saves replace whatever is there.
    enum class Replaces { Anything, OnlyARegularFile };
    /// `Error` after a refusal to replace something that is not a regular file (no errno has that meaning).
    static constexpr int kNotARegularFile = -1;

    /// The file that `Begin`/`Commit` replace; opens its folder. False (see `Error`) when the folder cannot be opened.
    bool SetTarget(const std::string& path, Replaces replaces = Replaces::Anything);
    [[nodiscard]] const std::string& Target() const { return m_target; }

    /// Starts a replacement: creates the temporary file. False (see `Error`) when it cannot be created.
    bool Begin();
    bool Write(std::string_view bytes);
    /// The temporary file's descriptor between `Begin` and `Commit`, for writers that need one.
    [[nodiscard]] int Descriptor() const { return m_fd; }
    /// Syncs the temporary file, renames it over the target and syncs the folder. On failure the target is as it
    /// was and the temporary file is gone.
    bool Commit();
    /// Drops a replacement that was begun (nothing happens to the target).
    void Abort();

    /// Called with the target after every replacement that landed. Where the file system is only a copy in memory
    /// of a storage written later (the browser's), this is where that write is started, so that every save goes
    /// through at once instead of when the page is left. One observer at a time; null removes it.
    using CommitObserver = void (*)(const std::string& target, void* context);
    static void SetCommitObserver(CommitObserver observer, void* context);

    /// The errno of the last failure, 0 when the last step worked.
    [[nodiscard]] int Error() const { return m_error; }
    /// A player-facing reason for an errno: "the disk is full", "the disk is read-only", "permission denied", ...
    static std::string ReasonText(int error);
    /// Removes temporary files that a killed writer of `path` left beside it.
    static void RemoveLeftovers(const std::string& path);
    /// Moves an unreadable file out of the way without ever replacing an earlier copy: to `path.corrupt`, else
    /// `.corrupt.1` and on. `aside` gets the name used. False when it could not be moved.
    static bool KeepAside(const std::string& path, std::string& aside);

private:
    bool Fail(int error);

    std::string m_target;
    std::string m_name; ///< the target's name in its folder
    std::string m_temp;
    Replaces m_replaces = Replaces::Anything;
    int m_folder = -1;
    int m_fd = -1;
    int m_error = 0;
};

} // namespace snow
