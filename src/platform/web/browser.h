#pragma once

#include <string>
#include <string_view>

namespace snow {

/// What the game asks of the page it runs in. The page's own script answers (web/page.js, through `PageBrowser`);
/// tests stand in a fake. Every call returns at once: what the browser does later (a share sheet, a write to its
/// storage) is not waited for.
class Browser {
public:
    virtual ~Browser() = default;
    /// Whether the browser says it is online (navigator.onLine, followed by its online and offline events).
    [[nodiscard]] virtual bool Online() const = 0;
    /// Whether the browser's share sheet takes a picture file.
    [[nodiscard]] virtual bool CanShareFiles() const = 0;
    /// Opens the share sheet with the file at `path` (in the game's file system), a title and a text.
    virtual void ShareFile(const std::string& path, std::string_view title, std::string_view text) = 0;
    /// Hands the file at `path` to the browser as a download under its own name.
    virtual void DownloadFile(const std::string& path) = 0;
    /// Puts text on the clipboard.
    virtual void CopyText(std::string_view text) = 0;
    /// Opens a link in a new tab, leaving the game's page as it is.
    virtual void OpenTab(std::string_view url) = 0;
    /// Keeps the file at `path`, just replaced, in the browser's lasting storage: at once in a small journal the
    /// browser writes before the call returns, and in its database, whose write this starts.
    virtual void PersistFile(const std::string& path) = 0;
};

/// The page's script, when built for the browser; null elsewhere.
[[nodiscard]] Browser* PageBrowser();

} // namespace snow
