#pragma once

#include <string>

namespace snow {

class Browser;

/// Keeps the saves of a game in a browser: every file replaced in the game's file system (the preferences, the
/// leaderboard) is handed to the browser's lasting storage at once (see `Browser::PersistFile`), so that a reload
/// or a closed tab right after a purchase keeps it. The page's script mounts that storage before the game starts
/// and tells the player once when the browser refuses it (saves then last until the page closes).
class SavedFiles {
public:
    explicit SavedFiles(Browser& browser);
    ~SavedFiles();
    SavedFiles(const SavedFiles&) = delete;
    SavedFiles& operator=(const SavedFiles&) = delete;

    /// How many writes were started.
    [[nodiscard]] int Writes() const { return m_writes; }

private:
    static void OnCommit(const std::string& target, void* self);

    Browser& m_browser;
    int m_writes = 0;
};

} // namespace snow
